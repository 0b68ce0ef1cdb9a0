// The built-in content: scene blobs, their float tables and the shared camera table.
//
// Authored as readable sources in world/content/ and baked at build time by tools/bake into
// generated arrays in the build tree; nothing generated is committed.
#pragma once

struct builtinWorld {
    const char* name;         // "overlay", "glyph", "scene0" … "scene4"
    const signed char* blob;  // the scene blob, read front to back
    int blobBytes;            // its length: 1 + Σ(3 + 3V + 3F)
    const float* scales;      // 6 floats a body: +x, +y, +z, -x, -y, -z multipliers
    const float* palette;     // 3 floats a colour index
    int paletteEntries;
    const float* positions;  // 3 floats a body, blob units
};

extern const builtinWorld overlayContent;
extern const builtinWorld glyphContent;  // loaded with the positions of scene 4
extern const builtinWorld sceneContent[5];

const int cameraTableFloats = 493;
extern const float cameraTable[cameraTableFloats];  // 10 cameras, counts stored as floats
