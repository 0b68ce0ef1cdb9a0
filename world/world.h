// The wireframe world: flat cut-out bodies, animated cameras, a reveal track and a marker disc.
//
// A world is filled once by loadWorld from a scene blob and its companion float tables, then
// drawn every frame: through a camera (renderWithCamera), in the current view (renderWorld), or
// flat without depth (drawFlat, and drawText for the glyph world). Coordinates are blob units;
// `scale` turns them into GL units, camera-table units are 0.0021 GL units each. Geometry that
// does not change goes into display lists the first time it is drawn and is replayed after that.
#pragma once

#include "anim/keyframedfloat.h"
#include "effects/circle.h"
#include "world/vertex.h"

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
    face* faces = nullptr;       // the faceCount triangles, owned
    vertex* vertices = nullptr;  // the vertexCount corners, blob units, owned
    vertex color;                // body colour: x, y, z are red, green, blue
    vertex position;             // offset of the whole body, blob units
    int faceCount;               // 0..127
    int vertexCount;             // 0..127
    float depthBias;             // sin(i) / 100 for body i; the prism's half depth is depthBias + 0.07
    float width;                 // x extent in blob units, measured from 0 (see loadWorld)
    unsigned solidList = ~0u;    // solid list (glyph list in the glyph world); all bits set: not built
    unsigned outlineList = ~0u;  // edge list; all bits set: not built
    virtual ~body();
};

// One animated view: six tracks over seconds since the world's startTime, camera-table units.
class camera {
public:
    keyframedfloat eyeX, eyeY, eyeZ;
    keyframedfloat targetX, targetY, targetZ;  // may hold no key (cameras 3, 5 and 6)
    virtual ~camera() {}
};

class world {
public:
    int markersVisible;          // nonzero: renderWorld draws discs and edges before the solids
    int outlinesVisible;         // nonzero: outline lists get built, drawFlat draws edge lines
    float markerSpin;            // degrees; nonzero turns every disc by minus this about y
    body* bodies = nullptr;      // the bodyCount bodies, owned
    camera* cameras = nullptr;   // the cameraCount cameras, owned
    int cameraCount;             // 10 for every built-in world
    int bodyStyle;               // solid-pass animation 0..5; 2 limits the solids to the revealed share
    float scale;                 // blob units to GL units
    float startTime = -1.0f;     // origin of the camera paths; -1: the next renderWithCamera sets it
    keyframedfloat revealTrack;  // share 0..1 of the bodies drawn, over showTime
    int bodyCount;               // 0..127
    circle marker;               // the disc drawn at every vertex, radius 0.04 GL units

    world();
    virtual ~world();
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

// The seven worlds of the show.
extern world glyphWorld;    // one body per letter, 'a' + g
extern world overlayWorld;  // the black frame drawn over every frame
extern world* sceneWorlds;  // five, allocated at start-up
