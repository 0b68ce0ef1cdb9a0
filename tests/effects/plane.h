// Test support for the effects: a flat view of the plane z = 0 and pixel probes in its units.
#pragma once

#include "tests/support/offscreen_gl.h"

#include <GL/gl.h>
#include <array>
#include <cmath>

// The plane z = 0 seen square: x from -4/3 to 4/3 and y from -1 to 1, 384 pixels per unit.
inline void viewFlatPlane() {
    useOffscreenGl();
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4.0 / 3.0, 4.0 / 3.0, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);
    glClearColor(0.7f, 0.7f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0, 0, 0);
}

// Red of the pixel at (x, y) of the flat plane.
inline int greyAt(float x, float y) {
    return pixelAt(int(std::lround(512 + x * 384)), int(std::lround(384 + y * 384)))[0];
}

// Red of the pixel at radius r and angle a (radians from +x towards +y).
inline int greyAtPolar(float r, float a) { return greyAt(r * std::cos(a), r * std::sin(a)); }

const int backgroundGrey = 178;  // the clear grey 0.7 as llvmpipe stores it
