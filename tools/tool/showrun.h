// A deterministic run of the show on the headless backends: frame n is drawn at n / fps seconds of
// the virtual clock, with the music rendered in lockstep up to that moment, so the same run twice
// gives the same frames and the same audio.
//
//   beginRun(path, 60);
//   while (showGoesOn()) runFrame();   // the frame sink and audio sink see every frame and sample
//
// A run happens once per process: the show's start-up state is global.
#pragma once

#include <vector>

#include "app/offscreen.h"
#include "music/offline.h"

// Opens the offscreen display and starts the show on the module at path, as the program's
// start-up does, without its greeting on standard output.
void beginRun(const char* modulePath, int fps);
// False once a presented frame has asked for the end (order 15 heard, or the module over).
bool showGoesOn();
// Draws the next frame and presents it to the frame sink, if one is set.
void runFrame();

// When the show ends, in seconds of playback: the first row of order 15, or the module's end.
double showEndSeconds(const std::vector<rowstart>& timeline);
// The frames of a run at fps before the one that hears the end: the show as a viewer sees it.
int showFrames(const std::vector<rowstart>& timeline, int fps);

// Runs the show (after beginRun) up to the last of the wanted frames, sorted, handing each of them
// to the sink; stops early at the show's end. Returns how many were handed over.
int runToFrames(const std::vector<int>& wanted, frameSink sink, void* user);
