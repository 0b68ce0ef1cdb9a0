// Labels in pictures: a 5 × 7 pixel font of capitals, digits and a little punctuation.
#pragma once

#include <cstdint>

// Draws text into an RGB picture (top row first) with its top left corner at (x, y), each font pixel
// scale × scale; characters outside the font show as blanks. Returns the width drawn.
int drawLabel(uint8_t* rgb, int width, int height, int x, int y, const char* text, int scale,
              const uint8_t colour[3]);
