// STUB: replaced by the screen helpers.
#include "screen/screen.h"
void beginOverlay() {}
void endOverlay() {}
unsigned createFeedbackTexture() { return 0; }
void drawFeedbackGrid(int, int, float, unsigned) {}
void drawBackdrop(float) {}
