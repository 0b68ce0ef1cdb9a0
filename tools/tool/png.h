// PNG files of frames and sheets: 8-bit RGB, written with libpng.
#pragma once

#include <cstdint>

// Writes an RGBA (channels 4, alpha dropped) or RGB (channels 3) picture as an RGB PNG; bottomUp for
// rows as glReadPixels gives them. level is the zlib level, 1 (fast, for runs of frames) to 9.
// False when the file cannot be written.
bool writePng(const char* path, const uint8_t* pixels, int channels, int width, int height, bool bottomUp,
              int level);
