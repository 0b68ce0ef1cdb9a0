// keyframedfloat: appending keys and the piecewise-linear evaluation.
#include "anim/keyframedfloat.h"

keyframedfloat::keyframedfloat()
    : values(new float[keyframedfloatCapacity]), times(new float[keyframedfloatCapacity]), keyCount(0) {}

void addKey(keyframedfloat& track, float value, float time) {
    track.times[track.keyCount] = time;
    track.values[track.keyCount] = value;
    track.keyCount = track.keyCount + 1;
}

float valueAt(const keyframedfloat& track, float t) {
    int n = track.keyCount;
    if (n == 0) return 0.0f;  // an empty track (cameras 3, 5 and 6 have no target keys) looks at 0
    if (t >= track.times[n - 1]) return track.values[n - 1];
    for (int i = 0; i < n - 1; i++) {
        // strict on the left, inclusive on the right: a pair of equal times is never chosen
        if (track.times[i] < t && t <= track.times[i + 1]) {
            float f = (track.times[i + 1] - t) / (track.times[i + 1] - track.times[i]);
            f = 1.0f - f;
            float step = (track.values[i + 1] - track.values[i]) * f;  // rounded before the add
            return step + track.values[i];
        }
    }
    return track.values[0];  // before the first key, or t not a number
}
