// Writes the current frame buffer to a PNG, top row first, for looking at by eye.
#pragma once

#include "platform/platform.h"
#include "tools/png/pngfile.h"

#include <GL/gl.h>
#include <vector>

inline bool writePicture(const char* path) {
    std::vector<uint8_t> rgb(size_t(displayWidth) * displayHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb.data());  // no alpha: smooth lines leave coverage there
    return writePng(path, rgb.data(), 3, displayWidth, displayHeight, true);
}
