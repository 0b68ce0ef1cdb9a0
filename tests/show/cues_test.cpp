// The beat cues as the effect list records them, on a scripted position.
#include "tests/show/show_support.h"

#include <gtest/gtest.h>

namespace {

class cues : public ::testing::Test {
protected:
    void SetUp() override { freshShow(); }
};

struct record {
    int type, order, row;
    float start, end;
};
record recordAt(int i) {
    return {showEffects.types[i], showEffects.orders[i], showEffects.rows[i], showEffects.startTimes[i],
            showEffects.endTimes[i]};
}

TEST_F(cues, aRowLastingSeveralFramesStartsOneEventAtItsFirstFrame) {
    for (int f = 0; f < 7; f++) frameAt(4, 4, 40.0f + f / 60.0f);
    ASSERT_EQ(showEffects.lastIndex, 0);
    record r = recordAt(0);
    EXPECT_EQ(r.type, stripeFlash);
    EXPECT_EQ(r.order, 4);
    EXPECT_EQ(r.row, 4);
    EXPECT_FLOAT_EQ(r.start, 40.0f);
    EXPECT_FLOAT_EQ(r.end, 40.3f);
}

// Positions carrying two cues: the scene block's cue is recorded first, then the list's.
struct pairCase {
    int order, row;
    int firstType;
    float firstDuration;
    int secondType;
    float secondDuration;
};
const pairCase pairCases[] = {
    {8, 28, barTurn, 0.2f, ringOrbit, 0.3f},
    {9, 28, barTurn, 0.2f, stripeFlash, 0.3f},
    {11, 20, pieUncover, 0.234375f, ringBurst, 0.3f},
};

TEST_F(cues, theBlockCueOfASharedPositionIsRecordedBeforeTheListCue) {
    for (const pairCase& c : pairCases) {
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " row " << c.row);
        freshShow();
        frameAt(c.order, c.row, 20.0f);
        frameAt(c.order, c.row, 20.05f);
        ASSERT_EQ(showEffects.lastIndex, 1);
        EXPECT_EQ(recordAt(0).type, c.firstType);
        EXPECT_EQ(recordAt(0).end, 20.0f + c.firstDuration);
        EXPECT_EQ(recordAt(1).type, c.secondType);
        EXPECT_EQ(recordAt(1).end, 20.0f + c.secondDuration);
    }
}

TEST_F(cues, ordersOneTwoAndFifteenStartNothing) {
    for (int order : {1, 2, 15})
        for (int row = 0; row < 64; row++) frameAt(order, row, 10.0f + row * 0.1f);
    EXPECT_EQ(showEffects.lastIndex, -1);
}

// Wipes last two pulses, all but the long one into the last quarter of order 5; bar turns 0.2 s
// in orders 8–9 and two pulses in orders 12–13.
struct durationCase {
    int order, row, type;
    float duration;
};
const durationCase durationCases[] = {
    {5, 26, pieCover, 0.5859375f}, {5, 31, pieUncover, 0.234375f}, {3, 62, pieCover, 0.234375f},
    {11, 38, pieCover, 0.234375f}, {7, 0, pieUncover, 0.234375f},  {9, 40, barTurn, 0.2f},
    {12, 63, barTurn, 0.234375f},  {4, 0, ringUnwind, 0.3f},
};

TEST_F(cues, eachCueLastsItsDuration) {
    for (const durationCase& c : durationCases) {
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " row " << c.row);
        freshShow();
        frameAt(c.order, c.row, 30.0f);
        ASSERT_EQ(showEffects.lastIndex, 0);
        EXPECT_EQ(recordAt(0).type, c.type);
        EXPECT_EQ(recordAt(0).end, 30.0f + c.duration);
    }
}

}  // namespace
