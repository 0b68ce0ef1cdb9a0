// The floor of a frame on this renderer: what the frame draws (its triangles and lines, as GL's
// feedback mode reports them after transform, clipping and culling, with their colours) drawn again
// from vertex buffers in one call per kind, with the depth test and the show's wide smooth lines.
// What a frame costs above its floor is the price of the way it is drawn; the floor itself is the
// price of the geometry on this renderer.
#pragma once

struct floorcost {
    int triangles = 0, lines = 0;
    double ms = -1;  // the redraw, from its clear to glFinish; -1: the frame did not fit the buffer
};

// Runs directFrame once more in feedback mode (the same virtual time: it draws what it drew, and
// sets nothing up twice), then times the redraw of what it reported. Leaves the frame buffer
// holding the redraw and the projection and matrix mode as it found them.
floorcost measureFloor();
void releaseFloor();  // the buffers, before the display closes
