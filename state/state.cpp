// The show's plain values, at their start values (endShow puts them back).
#include "state/state.h"

#include <cmath>

int exitRequested = 0;
float musicStartMs = 0;
float showTime = 0;
unsigned feedbackTexture = 0;
int* onceFlags = nullptr;
float spinRate = 0;
float renderScale = 1;
const float pulseUnit = 0.1171875f;

int scaledPixels(int n) { return int(std::lround(double(n) * double(renderScale))); }
