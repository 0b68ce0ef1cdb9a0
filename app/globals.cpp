// The show's global objects, defined in one place so that static initialisation builds them in
// this order (and exit destroys them in the reverse one).
#include "app/app.h"
#include "effects/circle.h"
#include "effects/effects.h"
#include "show/show.h"
#include "world/world.h"

world glyphWorld;
world overlayWorld;
effects showEffects;
circle effectCircle;
keyframedfloat backgroundTrack;
keyframedfloat titleFadeTrack;
keyframedfloat titleScrollTrack;

world* sceneWorlds = nullptr;
int exitRequested = 0;
float musicStartMs = 0;
unsigned feedbackTexture = 0;
int* onceFlags = nullptr;
float showTime = 0;
float spinRate = 0;
const float pulseUnit = 0.1171875f;
