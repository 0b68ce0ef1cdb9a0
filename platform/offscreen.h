// The offscreen platform backend's own controls (tests and paperlantern-tool).
//
// openDisplay makes an EGL pbuffer current on Mesa's software rasteriser, 1024 × 768 at the render
// scale set here (default 1); clockMs is a virtual clock that swapBuffers advances by one frame of the
// chosen rate; swapBuffers reads the finished frame back and hands it to the sink, if one is set.
#pragma once

#include <cstdint>

// Called with the presented frame: RGBA, bottom row first (as glReadPixels gives it), the drawable's
// size or the frame size set below.
typedef void (*frameSink)(const uint8_t* rgba, int width, int height, int frameIndex, void* user);

void setFrameSink(frameSink sink, void* user);
// With a lag, swapBuffers starts the frame's read-back into a pixel buffer object and hands the
// sink the frame before it: the GL finishes frame n while the show issues frame n + 1, and the
// read-back waits only for what is left. Each frame goes to the sink that was set when it was
// presented. flushFrames hands over the frame still in flight (closeDisplay does, and switching the
// lag off). Without a lag (the default) the sink sees each frame inside its own swapBuffers.
void setReadbackLag(bool lagged);
void flushFrames();
void setFrameRate(int framesPerSecond);  // default 60
void setClockMs(double ms);              // moves the virtual clock; frames then advance from there
int framesPresented();
// The render scale of the displays opened from now on: a pbuffer of (1024 s) × (768 s). openDisplay
// refuses a scale the GL cannot draw, naming the largest it can.
void setDrawableScale(float s);
// The largest render scale this machine's GL draws offscreen (up to 16), for arguments read before
// any display opens; limitedBy names the limit it keeps to ("" when 16 fits). 0 without offscreen GL.
float largestDrawableScale(const char** limitedBy);
// Whether displays opened from now on at scale 1.5 or more draw with 4 samples per pixel, where the
// GL offers them (default yes). Below 1.5 they never do.
void setMultisampling(int on);
// The size of the frames handed to the sink: the drawable centred in it on black (letterboxed). 0 × 0,
// the default, and any size smaller than the drawable: the drawable's own.
void setFrameSize(int width, int height);
