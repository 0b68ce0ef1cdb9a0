// What the show asks of GL per frame, counted where it asks (bench --count); and the drawing skipped
// while the state goes on (a segment of the show reached without drawing the frames before it).
//
// The tool defines the GL entry points the show calls (its own definitions come before libGL's
// when the program is linked) and forwards each to the real one, counting on the way while
// counting is on; off, a call costs one test more. Display lists are counted as they replay: what
// a list holds is tallied when it is compiled and added at every glCallList. Blended pixels are
// the samples that pass while blending is on, and fragments all samples of the frame, from GL's
// own queries (which wait for the frame to finish: timings of a counted run mean nothing).
#pragma once

#include <cstdint>

struct glcounts {
    int64_t calls = 0;            // GL entry points called by the show (and by GLU on its behalf)
    int64_t listReplays = 0;      // glCallList
    int64_t vertices = 0;         // sent in immediate mode or replayed from lists
    int64_t triangles = 0;        // GL_TRIANGLES, and GL_QUADS as two each
    int64_t lines = 0;            // GL_LINES
    int64_t wideSmoothLines = 0;  // lines drawn wider than a pixel with GL_LINE_SMOOTH on
    int64_t blendedPixels = 0;    // samples that passed while GL_BLEND was on
    int64_t fragments = 0;        // samples that passed, all of the frame's drawing
    int64_t textureCopies = 0;    // glCopyTexImage2D and glCopyTexSubImage2D
    int64_t clears = 0;           // glClear
};

// Starts counting (the GL context must be current); the counts run from zero.
void startCounting();
// The counts since the last call (or startCounting), the queries' results waited for.
glcounts takeCounts();
void stopCounting();

// While on, the show's drawing is dropped and its state kept: primitives (glBegin … glEnd), clears
// and texture copies are dropped, a display list replays only the state changes it holds (recorded
// as it was compiled: colours, texture coordinates, capabilities switched; a list holding other
// calls replays whole, with nothing rasterised), and every call that sets state goes through, as
// does the compiling of lists. A run so reaches a later frame's state, GL's as well as the show's,
// without drawing the frames before it.
void skipDrawing(bool on);
