// The two halves of loadWorld, for callers that bring their own camera table or need to know
// where a blob ends.
#pragma once

#include "world/world.h"

// Reads the bodies of a blob and sets their width and depthBias; returns the byte after the last record.
const signed char* loadBodies(world& w, const signed char* blob, const float* scales, const float* palette,
                              const float* positions);

// Builds the cameras from a camera table; returns the float after the last key read.
const float* loadCameras(world& w, const float* table);
