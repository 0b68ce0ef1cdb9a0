// circle: a flat ring (annulus) of straight segments in the plane z = 0, centred on the origin.
//
// Drawn whole or as the leading fraction of its sweep, plain in the current colour or feathered
// (plain ring, then blended fringe bands on both edges). The sweep is 6.3 radians, not 2π: the
// last segment overlaps the first by about 0.0168 rad. Every world owns one as its vertex marker;
// the effects share `effectCircle`. Construction, setSegments and setRadii make no GL call.
#pragma once

#include <memory>

#include "primitives/glname.h"
#include "primitives/vertex.h"

class circle {
public:
    float outerRadius;                    // first radius given to setRadii, GL units
    float innerRadius;                    // second radius; 0 makes the ring a disc
    int segments;                         // segments of the full ring
    listname displayList;                 // GL list of the full ring as first drawn whole; noList while none
    std::unique_ptr<vertex[]> outerRing;  // points at outerRadius; segments + 11 entries, x and y used
    std::unique_ptr<vertex[]> innerRing;  // points at innerRadius
    std::unique_ptr<vertex[]> outerFringe;  // points at outerRadius + 0.02
    std::unique_ptr<vertex[]> innerFringe;  // points at innerRadius - 0.02

    circle();  // 14 segments, no list, then setRadii(0.1, 0)
    circle(circle&&) = default;
    circle& operator=(circle&&) = default;
    virtual ~circle() {}
};

// Forgets the list, takes n segments with fresh point arrays, then setRadii(0.1, 0).
void setSegments(circle& ring, int n);
// Stores both radii and recomputes the four point arrays; the display list is kept.
void setRadii(circle& ring, float outer, float inner);
// Segments a drawing of this fraction covers: the first ⌈segments × fraction⌉, at most all of them.
int segmentsDrawn(const circle& ring, float fraction);
// Plain ring in the current colour; a full draw (fraction exactly 1) replays the display list.
void drawSolid(circle& ring, float fraction);
// Records the full ring's list as the first full draw would, if it has none; draws nothing.
void recordList(circle& ring);
// Plain ring in the current colour, always immediate.
void drawSolidImmediate(circle& ring, float fraction);
// Plain ring unblended, then multiplying-blend fringes; ends with blending off,
// blend function (GL_DST_COLOR, GL_SRC_ALPHA), current colour (0.7, 0.7, 0.7, 0).
void drawFeathered(circle& ring, float fraction);

// Deletes the ring's list from GL, if it has one (the ring stays as it is).
void releaseLists(circle& ring);
