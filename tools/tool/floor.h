// The floor of a frame on this renderer: what the frame draws (its triangles and lines, as GL's
// feedback mode reports them after transform, clipping and culling, with their colours) drawn again
// from vertex buffers in one call per kind, with the depth test and the show's wide smooth lines.
// What a frame costs above its floor is the price of the way it is drawn; the floor itself is the
// price of the geometry on this renderer.
//
// The lean floor is the floor without what draws nothing: triangles without area, lines of no length
// and every repeat of a line (the same ends, either way round, the same colours), and whatever lies
// wholly outside the drawable. What the floor costs above it is geometry that makes no pixel.
#pragma once

#include <vector>

struct floorcost {
    int triangles = 0, lines = 0;
    int leanTriangles = 0, leanLines = 0;
    double ms = -1;      // the redraw, from its clear to glFinish; -1: the frame did not fit the buffer
    double leanMs = -1;  // the lean floor's redraw, timed the same way
};

// Runs directFrame once more in feedback mode (the same virtual time: it draws what it drew, and
// sets nothing up twice), then times the redraw of what it reported and of its lean part. Leaves
// the frame buffer holding a redraw and the projection and matrix mode as it found them.
floorcost measureFloor();
void releaseFloor();  // the buffers, before the display closes

// A frame's geometry as GL's feedback mode reports it in GL_3D_COLOR: x, y, z (window coordinates),
// r, g, b, a per vertex, polygons fanned into triangles.
const int vertexFloats = 7;
class floorgeometry {
public:
    std::vector<float> triangles, lines;          // the floor: everything reported
    std::vector<float> leanTriangles, leanLines;  // the lean floor, each kept primitive in the order drawn
    virtual ~floorgeometry() {}
};
// Sorts count floats of feedback records into g, for a drawable of width × height pixels.
void sortFeedback(const float* records, int count, int width, int height, floorgeometry& g);
