// A deterministic run of the show on the headless backends: frame n is drawn at n / fps seconds of
// the virtual clock, with the music rendered in lockstep up to that moment, so the same run twice
// gives the same frames and the same audio.
//
//   if (int status = beginRun(command, given, path, 60)) return status;
//   while (showGoesOn()) runFrame();   // the frame sink and audio sink see every frame and sample
//   endRun();
#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "music/offline.h"
#include "platform/offscreen.h"

// Opens the offscreen display at the size's scale and starts the show on the module at path, as the
// program does, without its greeting; the frame sink then sees frames of the size. Returns 0, or
// the command's status after its one line on standard error (refuseModule's for a module that
// cannot be played; 1 when there is no offscreen GL, or none of that size).
int beginRun(const command& c, const char* givenModule, const std::string& path, int fps,
             const framesize& size = framesize());
// The show's end and the display closed, back at scale 1: the next beginRun starts afresh.
void endRun();
// False once a presented frame has asked for the end (order 15 heard, or the module over).
bool showGoesOn();
// Draws the next frame and presents it to the frame sink, if one is set; the frame that hears the end
// is drawn (it ends the show) but not presented.
void runFrame();

// When the show ends, in seconds of playback: the first row of order 15, or the module's end.
double showEndSeconds(const std::vector<rowstart>& timeline);
// The frames of a run at fps before the one that hears the end: the show as a viewer sees it.
int showFrames(const std::vector<rowstart>& timeline, int fps);

// Runs the show (after beginRun) up to the last of the wanted frames, sorted, handing each of them
// to the sink; stops early at the show's end. Returns how many were handed over.
int runToFrames(const std::vector<int>& wanted, frameSink sink, void* user);
