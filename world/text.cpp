// STUB: replaced by glyph text and flat drawing.
#include "world/world.h"
void drawText(world&, const char*, float) {}
void drawGlyph(world&, int) {}
void drawFlat(world&) {}
