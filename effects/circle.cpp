// STUB: replaced by the circle.
#include "effects/circle.h"
// Holds a ring's two radii and its segment count; the setters overwrite them as given, and the
// values stay until the next call.
circle::circle() : outerRadius(0.1f), innerRadius(0), segments(14), displayList(-1),
    outerRing(nullptr), innerRing(nullptr), outerFringe(nullptr), innerFringe(nullptr) {}
circle::~circle() {}
void setSegments(circle& ring, int n) { ring.segments = n; }
void setRadii(circle& ring, float outer, float inner) { ring.outerRadius = outer; ring.innerRadius = inner; }
void drawSolid(circle&, float) {}
void drawSolidImmediate(circle&, float) {}
void drawFeathered(circle&, float) {}
