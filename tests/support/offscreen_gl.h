// Test support: the offscreen GL context, opened once per test process, and pixel reads.
#pragma once

#include "platform/platform.h"

#include <GL/gl.h>
#include <array>
#include <cstdint>

// Opens the offscreen display once; later calls only make sure it is current.
inline void useOffscreenGl() {
    static bool open = false;
    if (!open) openDisplay();
    open = true;
}

// The colour at window pixel (x, y), y counted from the bottom as GL does.
inline std::array<int, 3> pixelAt(int x, int y) {
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}
