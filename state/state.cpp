// The show's plain values, at their start values (endShow puts them back).
#include "state/state.h"

int exitRequested = 0;
float musicStartMs = 0;
float showTime = 0;
unsigned feedbackTexture = 0;
int* onceFlags = nullptr;
float spinRate = 0;
const float pulseUnit = 0.1171875f;
