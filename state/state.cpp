// The show's plain values: one struct at its start values, which endShow puts back as a whole.
#include "state/state.h"

#include <cmath>

namespace {

struct showvalues {
    int exitRequested = 0;
    float musicStartMs = 0;
    float showTime = 0;
    texturename feedbackTexture;
    std::array<int, onceFlagCount> onceFlags = {};
    float spinRate = 0;
    float renderScale = 1;
};
showvalues values;

}  // namespace

int& exitRequested = values.exitRequested;
float& musicStartMs = values.musicStartMs;
float& showTime = values.showTime;
texturename& feedbackTexture = values.feedbackTexture;
std::array<int, onceFlagCount>& onceFlags = values.onceFlags;
float& spinRate = values.spinRate;
float& renderScale = values.renderScale;

void resetValues() { values = showvalues(); }

const float pulseUnit = 0.1171875f;

int scaledPixels(int n) { return int(std::lround(double(n) * double(renderScale))); }
