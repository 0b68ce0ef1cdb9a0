// PNG files of frames, sheets and golden pictures: 8-bit RGB in the file, read and written with
// libpng. In memory the rows run top first, or bottom first (bottomUp) as glReadPixels gives them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// libpng's own zlib level, which pictures written once take; a run of frames asks for 1 (fast).
const int pngDefaultLevel = -1;

// Writes an RGB (channels 3) or RGBA (channels 4, alpha dropped) picture as an RGB PNG at zlib
// level 1 to 9 or pngDefaultLevel. False when the file cannot be written.
bool writePng(const char* path, const uint8_t* pixels, int channels, int width, int height, bool bottomUp,
              int level = pngDefaultLevel);
// The same into an open stream, which stays open (its caller checks its flush and close).
bool writePng(FILE* file, const uint8_t* pixels, int channels, int width, int height, bool bottomUp,
              int level = pngDefaultLevel);

// Reads a PNG of any colour type as 8-bit RGB (channels 3) or RGBA (channels 4, opaque where the
// file has no alpha). False (pixels empty) when it cannot be read.
bool readPng(const char* path, std::vector<uint8_t>& pixels, int channels, int& width, int& height,
             bool bottomUp);
