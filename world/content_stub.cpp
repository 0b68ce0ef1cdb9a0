// STUB: replaced by the baked content.
#include "world/content.h"
// Defines worlds with no bodies: the blob's one byte is a body count of 0, so loadBodies never
// reads the float tables.
static const signed char emptyBlob[] = {0};
static const float none[3] = {0, 0, 0};
const builtinWorld overlayContent = {"overlay", emptyBlob, 1, none, none, 1, none};
const builtinWorld glyphContent = {"glyph", emptyBlob, 1, none, none, 1, none};
const builtinWorld sceneContent[5] = {
    {"scene0", emptyBlob, 1, none, none, 1, none}, {"scene1", emptyBlob, 1, none, none, 1, none},
    {"scene2", emptyBlob, 1, none, none, 1, none}, {"scene3", emptyBlob, 1, none, none, 1, none},
    {"scene4", emptyBlob, 1, none, none, 1, none}};
// The first float is the camera count; at 0, loadCameras builds none and reads no further.
const float cameraTable[cameraTableFloats] = {0};
