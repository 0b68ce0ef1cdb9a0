// circle: point arrays, the segment count of a fraction, plain and feathered drawing.
#include "primitives/circle.h"

#include <GL/gl.h>
#include <cmath>

const float sweep = 6.3f;         // radians of the full ring: about 0.0168 more than 2π
const float fringeWidth = 0.02f;  // the feathered bands reach this far beyond both edges
const int spareRoom = 11;         // each point array holds segments + 11 points

static std::unique_ptr<vertex[]> points(int segments) {
    return std::unique_ptr<vertex[]>(new vertex[size_t(segments + spareRoom)]);
}

circle::circle()
    : outerRadius(0),
      innerRadius(0),
      segments(14),
      outerRing(points(14)),
      innerRing(points(14)),
      outerFringe(points(14)),
      innerFringe(points(14)) {
    setRadii(*this, 0.1f, 0.0f);
}

void setSegments(circle& ring, int n) {
    // The old list is deleted: the next full draw records the ring anew. Arrays of the size the ring
    // already has are kept: setRadii rewrites every point it draws, so a fresh set would look the
    // same, and the arc flash sets 35 segments on every frame it is drawn.
    releaseList(ring.displayList);
    if (n != ring.segments) {
        ring.outerRing = points(n);
        ring.innerRing = points(n);
        ring.outerFringe = points(n);
        ring.innerFringe = points(n);
    }
    ring.segments = n;
    setRadii(ring, 0.1f, 0.0f);
}

// Points at angles 0, step, 2 step, … accumulated in single precision while below sweep + step:
// segments + 2 of them, of which the drawing reads the first segments + 1.
static void placePoints(vertex* points, int room, float radius, float step) {
    float angle = 0;
    for (int k = 0; angle < sweep + step && k < room; k++) {
        points[k].x = float(std::cos(double(angle))) * radius;
        points[k].y = float(std::sin(double(angle))) * radius;
        angle = angle + step;
    }
}

void setRadii(circle& ring, float outer, float inner) {
    ring.outerRadius = outer;
    ring.innerRadius = inner;
    float step = sweep / float(ring.segments);
    int room = ring.segments + spareRoom;
    placePoints(ring.outerRing.get(), room, outer, step);
    placePoints(ring.innerRing.get(), room, inner, step);
    placePoints(ring.innerFringe.get(), room, inner - fringeWidth, step);
    placePoints(ring.outerFringe.get(), room, outer + fringeWidth, step);
}

int segmentsDrawn(const circle& ring, float fraction) {
    // Segment i is drawn while (float) i < segments × fraction, and never past the last one.
    float limit = float(ring.segments) * fraction;
    int count = 0;
    while (count < ring.segments && float(count) < limit) count++;
    return count;
}

static void sendQuad(const vertex& a, const vertex& b, const vertex& c, const vertex& d) {
    glVertex3f(a.x, a.y, 0);
    glVertex3f(b.x, b.y, 0);
    glVertex3f(c.x, c.y, 0);
    glVertex3f(d.x, d.y, 0);
}

static void sendTriangle(const vertex& a, const vertex& b, const vertex& c) {
    glVertex3f(a.x, a.y, 0);
    glVertex3f(b.x, b.y, 0);
    glVertex3f(c.x, c.y, 0);
}

// The plain segments, each the quad outer i, outer i + 1, inner i + 1, inner i. GL draws a quad
// as two triangles, the first of them outer i, outer i + 1 and an inner corner; when the inner
// radius is 0 both inner corners are the centre and the second triangle has no area, so a disc is
// sent as the first triangles alone: the same fragments, half the triangles.
static void sendPlainSegments(circle& ring, int count) {
    if (ring.innerRadius == 0.0f) {
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < count; i++)
            sendTriangle(ring.outerRing[i], ring.outerRing[i + 1], ring.innerRing[i]);
    } else {
        glBegin(GL_QUADS);
        for (int i = 0; i < count; i++)
            sendQuad(ring.outerRing[i], ring.outerRing[i + 1], ring.innerRing[i + 1], ring.innerRing[i]);
    }
    glEnd();
}

void drawSolidImmediate(circle& ring, float fraction) {
    sendPlainSegments(ring, segmentsDrawn(ring, fraction));
}

void recordList(circle& ring) {
    if (ring.displayList != noList) return;
    // Geometry only: each replay takes the colour current at the call.
    ring.displayList = listname(glGenLists(1));
    glNewList(ring.displayList, GL_COMPILE);
    drawSolidImmediate(ring, 1.0f);
    glEndList();
}

void drawSolid(circle& ring, float fraction) {
    if (fraction != 1.0f) {
        drawSolidImmediate(ring, fraction);
        return;
    }
    recordList(ring);
    glCallList(ring.displayList);
}

void drawFeathered(circle& ring, float fraction) {
    int count = segmentsDrawn(ring, fraction);
    glDisable(GL_BLEND);
    sendPlainSegments(ring, count);

    // Colour + alpha is 0.7 at both ends of each band: the fringes scale what lies under them by 0.7.
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    glBegin(GL_QUADS);
    for (int i = 0; i < count; i++) {
        glColor4f(0.2f, 0.2f, 0.2f, 0.5f);
        glVertex3f(ring.outerRing[i].x, ring.outerRing[i].y, 0);
        glVertex3f(ring.outerRing[i + 1].x, ring.outerRing[i + 1].y, 0);
        glColor4f(0.7f, 0.7f, 0.7f, 0.0f);
        glVertex3f(ring.outerFringe[i + 1].x, ring.outerFringe[i + 1].y, 0);
        glVertex3f(ring.outerFringe[i].x, ring.outerFringe[i].y, 0);

        glColor4f(0.2f, 0.2f, 0.2f, 0.5f);
        glVertex3f(ring.innerFringe[i].x, ring.innerFringe[i].y, 0);
        glVertex3f(ring.innerFringe[i + 1].x, ring.innerFringe[i + 1].y, 0);
        glColor4f(0.7f, 0.7f, 0.7f, 0.0f);
        glVertex3f(ring.innerRing[i + 1].x, ring.innerRing[i + 1].y, 0);
        glVertex3f(ring.innerRing[i].x, ring.innerRing[i].y, 0);
    }
    glEnd();
    glDisable(GL_BLEND);
}

void releaseLists(circle& ring) { releaseList(ring.displayList); }
