/*
 * Builds small tracks of keys and checks the value read back at a given time. A table covers the
 * holds outside the keys, interpolation between them, repeated and unordered times, and the empty
 * track; three further tests pin the NaN result, the rounding and the stored layout. Results are
 * compared exactly, so a change of arithmetic that moves the last bit can fail here.
 */
#include "anim/keyframedfloat.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

struct trackCase {
    const char* name;
    std::initializer_list<std::pair<float, float>> keys;  // (time, value), in the order added
    float t;
    float expected;
};

// The cases write a key as (time, value) while addKey takes the value first, so the pair is
// swapped here.
void fill(keyframedfloat& track, std::initializer_list<std::pair<float, float>> keys) {
    for (auto& key : keys) addKey(track, key.second, key.first);
}

TEST(keyframedfloat, cases) {
    // Keys are searched in the order added, not sorted: with times 0, 4, 2, t = 1 falls in the
    // pair 0 to 4 and gives 8 × 1/4 = 2, where sorted keys would give 50.
    const trackCase cases[] = {
        {"one key before", {{3, 7}}, -5, 7},
        {"one key at", {{3, 7}}, 3, 7},
        {"one key after", {{3, 7}}, 100, 7},
        {"midpoint", {{0, 0}, {2, 10}}, 1, 5},
        {"before the first key", {{0, 0}, {2, 10}}, -1, 0},
        {"at the first key", {{0, 0}, {2, 10}}, 0, 0},
        {"at the last key", {{0, 0}, {2, 10}}, 2, 10},
        {"after the last key", {{0, 0}, {2, 10}}, 3, 10},
        {"at an inner key", {{0, 0}, {1, 4}, {2, 10}}, 1, 4},
        {"repeated time: the earlier key", {{0, 0}, {1, 5}, {1, 9}, {2, 1}}, 1, 5},
        {"repeated time: step above it", {{0, 0}, {1, 5}, {1, 9}, {2, 1}}, 1.5f, 5},
        {"repeated last time", {{0, 0}, {2, 5}, {2, 9}}, 2, 9},
        {"out of order: first bracketing pair", {{0, 0}, {4, 8}, {2, 100}}, 1, 2},
        {"no keys", {}, 1, 0},
    };
    for (const auto& c : cases) {
        keyframedfloat track;
        fill(track, c.keys);
        EXPECT_EQ(valueAt(track, c.t), c.expected) << c.name;
    }
}

TEST(keyframedfloat, notANumberYieldsTheFirstValue) {
    keyframedfloat track;
    fill(track, {{0, 3}, {2, 10}});
    EXPECT_EQ(valueAt(track, std::nanf("")), 3);
}

TEST(keyframedfloat, roundsTheProductBeforeTheSum) {
    // (b - a) * f rounded to single, then + a rounded: what a fused multiply-add would not give.
    keyframedfloat track;
    fill(track, {{0, 0.1f}, {3, 0.7f}});
    float t = 1.0f;
    float f = 1.0f - (3.0f - t) / 3.0f;
    // volatile makes the compiler store the product as a single float, so it cannot fuse it with
    // the addition below.
    volatile float product = (0.7f - 0.1f) * f;
    float expected = product + 0.1f;
    EXPECT_EQ(valueAt(track, t), expected);
}

TEST(keyframedfloat, addKeyAppendsValueThenTime) {
    keyframedfloat track;
    addKey(track, 0.7f, 0.0f);
    ASSERT_EQ(track.keyCount, 1);
    EXPECT_EQ(track.values[0], 0.7f);
    EXPECT_EQ(track.times[0], 0.0f);
}

}  // namespace
