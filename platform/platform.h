// The platform layer: everything the show needs from the machine it runs on.
//
// Two implementations, chosen when linking: the live one (platform/sdl.cpp: SDL2, a fullscreen
// window, a real clock, input from events) and the offscreen one (platform/offscreen.cpp: EGL
// surfaceless on Mesa, a virtual clock advanced per presented frame, no input). Called on the main
// thread only. Nothing here prints or ends the process: failures are returned to the caller.
#pragma once

#include <string>

// A double-buffered GL drawable with depth, stencil and alpha, current on this thread: the show's
// 1024 × 768 picture at a render scale s, (1024 s) × (768 s) pixels, with room for a square texture
// as wide as it. Each backend picks s its own way (platform/live.h, platform/offscreen.h).
// Returns null, or why no display or GL context can be had (one line, no line end).
const char* openDisplay();
// The exact inverse: the context is gone, the cursor is back, the desktop is as it was found.
void closeDisplay();
// Presents the finished frame; paces the main loop to the display.
void swapBuffers();
// Whole milliseconds since an origin near program start; never decreases.
int clockMs();
// The display's refresh period in milliseconds (the offscreen backend's: one frame of its rate).
double refreshPeriodMs();
// The same clock with its fraction: clockMs() is its floor.
double exactClockMs();
// 1 when the key was down at the call or pressed since the previous poll; 53 is Escape.
int keyDown(int code);
// Nonzero when a mouse button was down at the call or pressed since the previous poll.
int mouseButtonDown();
// Nonzero once an end signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) or the window's close asked the show
// to end; polls the window's events. Start-up asks between its steps and while the sound device opens.
int endRequested();
// The end signal that arrived, or 0: after SIGQUIT the program ends by that signal once the desktop
// is back, as a quit signal's convention has it.
int endSignal();
// The folder of the running executable: the bundle that holds Contents/Resources/.
const char* bundlePath();
// The show's own module, Contents/Resources/TUNDRAS.XM below bundlePath().
std::string bundleModulePath();
// Milliseconds since the process was started (its exec), to the kernel's clock tick (10 ms where it
// counts 100 a second); -1 where the kernel does not say.
double msSinceExec();

// The drawable openDisplay made: its render scale s and its sides, 1024 s and 768 s to the nearest
// whole pixel (platform/scale.h). Scale 1, 1024 × 768, while no display is open.
float drawableScale();
int drawableWidth();
int drawableHeight();
// Samples per pixel of the drawable: 0 without multisampling (never at scale 1).
int drawableSamples();
// Null, or one line on why the drawable is smaller than the display called for (a software renderer,
// a GL limit) and which scale it uses instead: the program prints it.
const char* drawableNote();
// The show's warm-up draws into a small drawable of the same kind as the show's own (the same
// formats and samples, so the GL makes for its frames what it makes for the show's), cheap to fill:
// true when it is current; false where the platform has none, or none could be had (the show then
// does not warm up). endRehearsal gives it back and makes the show's own drawable current again. The
// GL state and objects stay as the warm-up leaves them; the viewport is not changed.
bool beginRehearsal();
void endRehearsal();
// Makes what the show drew so far readable by glCopyTexImage2D and glReadPixels; nothing where the
// drawable is not multisampled (its samples are resolved into a plain framebuffer that reads read,
// until the next present).
void readyForCopy();

const int displayWidth = 1024;  // the picture every scene's numbers are written for
const int displayHeight = 768;
const int escapeKey = 53;
