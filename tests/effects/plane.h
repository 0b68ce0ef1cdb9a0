// Test support for the effects: a flat view of the plane z = 0, the show's view of the effects'
// plane, and pixel probes in their units.
#pragma once

#include "tests/support/offscreen_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <array>
#include <cmath>
#include <vector>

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

// The show's projection (90° vertical, 4:3) and the effects' frame: the identity translated to the
// plane 1.21 in front of the eye, which shows x ±1.613 and y ±1.21. Depth test off, as the frame's
// closing steps leave it; background the clear grey.
inline void viewEffectPlane() {
    viewFlatPlane();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, double(1.3333334f), double(0.0099999998f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -1.21f);
}

const double effectPixelsPerUnit = 384.0 / 1.21;

inline int effectColumn(double x) { return int(std::lround(511.5 + x * effectPixelsPerUnit)); }
inline int effectRow(double y) { return int(std::lround(383.5 + y * effectPixelsPerUnit)); }

// Red of the pixel showing the point (x, y) of the effects' plane.
inline int greyInView(double x, double y) { return pixelAt(effectColumn(x), effectRow(y))[0]; }
inline int greyInViewPolar(double r, double a) { return greyInView(r * std::cos(a), r * std::sin(a)); }

// The whole frame, RGBA, bottom row first.
inline std::vector<uint8_t> wholeFrame() {
    std::vector<uint8_t> frame(1024 * 768 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

// Pixels of the frame whose colour differs from the clear grey.
inline int pixelsChanged() {
    std::vector<uint8_t> frame = wholeFrame();
    int changed = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        if (frame[i] != backgroundGrey || frame[i + 1] != backgroundGrey || frame[i + 2] != backgroundGrey)
            changed++;
    return changed;
}
