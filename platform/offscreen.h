// The offscreen platform backend's own controls (tests and paperlantern-tool).
//
// openDisplay makes a 1024 × 768 EGL pbuffer current on Mesa's software rasteriser; clockMs is a
// virtual clock that swapBuffers advances by one frame of the chosen rate; swapBuffers reads the
// finished frame back and hands it to the sink, if one is set.
#pragma once

#include <cstdint>

// Called with the presented frame: RGBA, 1024 × 768, bottom row first (as glReadPixels gives it).
typedef void (*frameSink)(const uint8_t* rgba, int width, int height, int frameIndex, void* user);

void setFrameSink(frameSink sink, void* user);
void setFrameRate(int framesPerSecond);  // default 60
void setClockMs(double ms);              // moves the virtual clock; frames then advance from there
double virtualClockMs();                 // exact virtual time, before rounding down to whole ms
int framesPresented();
