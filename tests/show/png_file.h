// PNG files of frames for the golden-frame test: RGB, top row first in the file, bottom row first
// in memory (as glReadPixels gives it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes an RGBA frame as an RGB PNG; false when the file cannot be written.
bool writeFramePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
// Reads an RGB or RGBA PNG into RGBA, bottom row first; false when it cannot be read.
bool readFramePng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);
