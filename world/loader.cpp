// STUB: replaced by the loader.
#include "world/world.h"
void loadWorld(world& w, const signed char*, const float*, const float*, const float*) {
    w.bodyCount = 0;
    w.cameraCount = 0;
}
