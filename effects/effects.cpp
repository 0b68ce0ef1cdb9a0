// STUB: replaced by the effect list and renderers.
#include "effects/effects.h"
effects::effects() : lastIndex(-1), types(new int[effectCapacity]), orders(new int[effectCapacity]),
    rows(new int[effectCapacity]), startTimes(new float[effectCapacity]), endTimes(new float[effectCapacity]),
    previewStart(0), previewEnd(0) {}
effects::~effects() {}
void triggerEffect(effects&, int, float, float, int, int) {}
void drawActiveEffects(effects&, float) {}
void drawEffects(effects&, int, float) {}
void renderEffect(effects&, int, float, float, float) {}
