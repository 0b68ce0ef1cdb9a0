// The application shell: start-up, the main loop and the globals the show reads.
#pragma once

#include "anim/keyframedfloat.h"

// The whole program: start-up, the loop until an end is asked for, teardown; returns 0.
// Platform and music come from the backends it is linked with.
int runShow();
// Start-up steps after the display is open and "jojojo!" is out, up to (not with) the music:
// projection, hints, feedback texture, depth test, line width, worlds, effects window,
// first-time flags, background key.
void prepareShow();

extern int exitRequested;               // ends the main loop; set by Escape, mouse, order 15
extern float musicStartMs;              // clockMs() right after playback started
extern unsigned feedbackTexture;        // the texture the feedback scene copies the frame into
extern int* onceFlags;                  // 100 first-time flags, zero at start-up, never cleared
extern keyframedfloat backgroundTrack;  // grey of the clear colour; one key, 0.7
const int onceFlagCount = 100;
