// STUB: replaced by the world renderer.
#include "world/world.h"
void restartClock(world& w, float showTime) { w.startTime = showTime; }
void renderWithCamera(world&, float, int) {}
void renderWorld(world&, float) {}
