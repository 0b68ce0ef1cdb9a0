// keyframedfloat: a time → value track, the show's one animation primitive.
//
// Up to 100 (time, value) keys in the order they were added; linear between the two keys
// around a time, the first key's value before the first key, the last key's from the last on.
// Keys are never sorted, removed or changed. Nothing checks the capacity: callers stay within it
// (a camera gives at most 11 keys a track, a reveal track 4, the title scroll track 13).
#pragma once

#include <memory>

class keyframedfloat {
public:
    std::unique_ptr<float[]> values;  // key values, 100 entries; entry i belongs to key i
    std::unique_ptr<float[]> times;   // key times in seconds, 100 entries; times do not decrease
    int keyCount;                     // keys in use, 0..100

    keyframedfloat();
    keyframedfloat(keyframedfloat&&) = default;  // owners move it; it does not copy: one owner per array
    keyframedfloat& operator=(keyframedfloat&&) = default;
    virtual ~keyframedfloat() {}
};

const int keyframedfloatCapacity = 100;

// Appends a key: the value first, the time second.
void addKey(keyframedfloat& track, float value, float time);

// The value at time t, in single precision. A track with no keys yields 0.
float valueAt(const keyframedfloat& track, float t);
