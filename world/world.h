// The wireframe world: flat cut-out bodies, animated cameras, a reveal track and a marker disc.
//
// A world is filled once by loadWorld from a scene blob and its companion float tables, then
// drawn every frame: through a camera (renderWithCamera), in the current view (renderWorld), or
// flat without depth (drawFlat, and drawText for the glyph world). Coordinates are blob units;
// `scale` turns them into GL units, camera-table units are 0.0021 GL units each. Geometry that
// does not change goes into display lists the first time it is drawn and is replayed after that.
#pragma once

#include <memory>

#include "anim/keyframedfloat.h"
#include "primitives/circle.h"
#include "primitives/glname.h"
#include "primitives/vertex.h"
#include "state/state.h"

// One triangle of a body; corner order a, b, c fixes the winding of everything drawn from it.
class face {
public:
    int a = 0;  // index of the first corner in the owning body's vertices
    int b = 0;  // second corner
    int c = 0;  // third corner
    virtual ~face() {}
};

// One flat mesh of a world.
class body {
public:
    std::unique_ptr<face[]> faces;       // the faceCount triangles
    std::unique_ptr<vertex[]> vertices;  // the vertexCount corners, blob units
    vertex color;                        // body colour: x, y, z are red, green, blue
    vertex position;                     // offset of the whole body, blob units
    int faceCount = 0;                   // 0..127
    int vertexCount = 0;                 // 0..127
    float depthBias = 0;    // sin(i) / 100 for body i; the prism's half depth is depthBias + 0.07
    float width = 0;        // x extent in blob units, measured from 0 (see loadWorld)
    listname solidList;     // solid list (glyph list in the glyph world); noList while none
    listname outlineList;   // edge list
    listname spareOutline;  // the edges recorded ahead (prepareLists), until they are the outline list
    body() {}
    body(body&&) = default;
    body& operator=(body&&) = default;
    virtual ~body() {}
};

// One animated view: six tracks over seconds since the world's startTime, camera-table units.
class camera {
public:
    keyframedfloat eyeX, eyeY, eyeZ;
    keyframedfloat targetX, targetY, targetZ;  // may hold no key (cameras 3, 5 and 6)
    camera() {}
    camera(camera&&) = default;
    camera& operator=(camera&&) = default;
    virtual ~camera() {}
};

class world {
public:
    int markersVisible;                 // nonzero: renderWorld draws discs and edges before the solids
    int outlinesVisible;                // nonzero: outline lists get built, drawFlat draws edge lines
    float markerSpin;                   // degrees; nonzero turns every disc by minus this about y
    std::unique_ptr<body[]> bodies;     // the bodyCount bodies
    std::unique_ptr<camera[]> cameras;  // the cameraCount cameras
    int cameraCount = 0;                // 10 for every built-in world
    int bodyStyle;               // solid-pass animation 0..5; 2 limits the solids to the revealed share
    float scale;                 // blob units to GL units
    float startTime = -1.0f;     // origin of the camera paths; -1: the next renderWithCamera sets it
    keyframedfloat revealTrack;  // share 0..1 of the bodies drawn, over showTime
    int bodyCount = 0;           // 0..127
    circle marker;               // the disc drawn at every vertex, radius 0.04 GL units

    world();
    world(world&&) = default;  // a world moves and does not copy: its arrays and lists have one owner
    world& operator=(world&&) = default;
    virtual ~world() {}
};

const float worldScale = 0.0039999997f;  // one ulp below the single nearest 0.004: blob units to GL units

// Fills a constructed world from a blob and its tables; builds its cameras from cameraTable.
// Makes no GL call and checks nothing: the data respects the format's limits.
void loadWorld(world& w, const signed char* blob, const float* scales, const float* palette,
               const float* positions);

// Rendering through cameras (the world's own clock for the paths, showTime for the bodies).
void restartClock(world& w, float showTime);
void renderWithCamera(world& w, float showTime, int cameraIndex);
void renderWorld(world& w, float showTime);

// Flat drawing in the caller's colour and matrix.
void drawText(world& glyphs, const char* text, float scale);  // leaves scale and advances on the matrix
void drawGlyph(world& w, int index);
void drawFlat(world& w);
// drawFlat as it looks with blending off: every edge and triangle sent once. drawFlat sends each
// twice in a row, and without blending the second copy writes the same fragments with the same
// values again (or, under a depth test that rejects equal depths, none).
void drawFlatOpaque(world& w);
// The advance drawText makes after glyph g at text scale 1: its width / 1.8 in GL units, plus 0.1.
float glyphAdvance(const world& glyphs, int g);

// Records ahead the display lists the renderers record the first time they draw a scene world (its
// solids and its marker disc), so that no frame of the show pays for them; the edges go into a
// list kept aside, which becomes a body's outline list only where and when the renderer's own rule
// records one (in a marker pass with outlinesVisible on): a world that never shows its edges never
// gets them. Draws nothing; the context must be current.
void prepareLists(world& w);
// The same for the glyph world: every letter's list as drawText records it.
void prepareGlyphs(world& glyphs);

// Deletes every display list the world's renderers built (the bodies' and the marker's) from GL; the
// world stays loaded and builds them again when next drawn. The context must be current.
void releaseLists(world& w);

// The show's worlds, glyphWorld, overlayWorld and sceneWorlds, are declared in state/state.h.
