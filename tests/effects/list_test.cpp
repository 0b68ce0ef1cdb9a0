/*
 * Checks the effect list from trigger to retirement: triggerEffect fills its parallel arrays,
 * drawActiveEffects draws the live records and retires the ended ones, and drawEffects runs a
 * looping preview window kept in the same struct. The recording tests compare the arrays alone.
 * The drawing tests read pixels and GL state back after a call, so each needs the grey view that
 * the fixture sets up first. Times are compared exactly, as floats.
 */
#include "effects/effects.h"
#include "primitives/circle.h"
#include "tests/effects/plane.h"
#include "tests/support/casename.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// The arguments of one triggerEffect call, in the order they are passed. Type, order and row
// together tell whether a live cue is already recorded.
struct trigger {
    int type;
    float startTime;
    float duration;
    int order;
    int row;
};

struct record {
    int type;
    float start;
    float end;
};

// The text in what serves as failure message and, through camelName, as test name, so it must
// differ from case to case.
struct listCase {
    const char* what;
    std::vector<trigger> triggers;
    std::vector<record> records;
};

// Lets GoogleTest print a case by its text instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const listCase& c) { return out << c.what; }

const float frame = 1.0f / 60;

class effectList : public ::testing::TestWithParam<listCase> {};

TEST_P(effectList, recordsEachCueOncePerRowWhileLive) {
    const listCase& c = GetParam();
    effects list;
    for (const trigger& t : c.triggers) triggerEffect(list, t.type, t.startTime, t.duration, t.order, t.row);
    // lastIndex is the index of the newest record, -1 when there is none, so the empty case gives
    // 0. The assertion ends the test before the loop could compare slots that were not filled.
    ASSERT_EQ(list.lastIndex + 1, int(c.records.size())) << c.what;
    for (size_t i = 0; i < c.records.size(); i++) {
        EXPECT_EQ(list.types[i], c.records[i].type) << c.what << ", record " << i;
        EXPECT_EQ(list.startTimes[i], c.records[i].start) << c.what << ", record " << i;
        EXPECT_EQ(list.endTimes[i], c.records[i].end) << c.what << ", record " << i;
    }
}

// A cue triggered again on each frame, from 20.0 to 20.1, well inside its 0.3 seconds. One record
// must remain, with the first start time.
std::vector<trigger> sevenFrames() {
    std::vector<trigger> t;
    for (int i = 0; i < 7; i++) t.push_back({stripeFlash, 20.0f + i * frame, 0.3f, 4, 4});
    return t;
}

// The two types alternate, so a search that looked only at the newest record would add ten records
// instead of two.
std::vector<trigger> twoCuesOfOneRow() {
    std::vector<trigger> t;
    for (int i = 0; i < 5; i++) {
        t.push_back({barTurn, 30.0f + i * frame, 0.2f, 8, 28});
        t.push_back({ringOrbit, 30.0f + i * frame, 0.3f, 8, 28});
    }
    return t;
}

// Expected ends are written as float sums, not as rounded decimals, because the comparison is
// exact. In the cases with another row or order, the second trigger comes at 1.1 while the first
// record is live until 1.3, so only the row or order can keep them apart.
INSTANTIATE_TEST_SUITE_P(
    effects, effectList,
    ::testing::Values(listCase{"empty", {}, {}},
                      listCase{
                          "seven frames of one cue", sevenFrames(), {{stripeFlash, 20.0f, 20.0f + 0.3f}}},
                      listCase{"two cues of one row",
                               twoCuesOfOneRow(),
                               {{barTurn, 30.0f, 30.0f + 0.2f}, {ringOrbit, 30.0f, 30.0f + 0.3f}}},
                      listCase{"same cue on another row",
                               {{arcFlash, 1.0f, 0.3f, 6, 12}, {arcFlash, 1.1f, 0.3f, 6, 14}},
                               {{arcFlash, 1.0f, 1.0f + 0.3f}, {arcFlash, 1.1f, 1.1f + 0.3f}}},
                      listCase{"same row of another order",
                               {{arcFlash, 1.0f, 0.3f, 6, 12}, {arcFlash, 1.1f, 0.3f, 7, 12}},
                               {{arcFlash, 1.0f, 1.0f + 0.3f}, {arcFlash, 1.1f, 1.1f + 0.3f}}},
                      listCase{"end is the single-precision sum",
                               {{pieCover, 0.1f, 0.5859375f, 1, 0}},
                               {{pieCover, 0.1f, 0.1f + 0.5859375f}}}),
    [](const auto& info) { return camelName(info.param.what); });

// Order i / 64 and row i % 64 give each trigger its own pair (65 becomes 1, 1), so none is taken
// for a repeat. The last slot must still hold the trigger that filled it, not a later one.
TEST(effects, triggersPastCapacityAreDropped) {
    effects list;
    for (int i = 0; i < effectCapacity + 5; i++)
        triggerEffect(list, pieCover, float(i), 0.3f, i / 64, i % 64);
    EXPECT_EQ(list.lastIndex, effectCapacity - 1);
    EXPECT_EQ(list.startTimes[effectCapacity - 1], float(effectCapacity - 1));
}

class effectDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        viewEffectPlane();
        // The segment count lives in the shared effectCircle and arcFlash changes it, so it is set
        // again for each test.
        setSegments(effectCircle, 14);
    }
    // A fresh frame for the next drawActiveEffects: grey, the modelview anywhere.
    void nextFrame() {
        viewEffectPlane();
        glLoadIdentity();
        // An odd rotation makes any drawing that relies on the caller's matrix miss the probed
        // points.
        glRotatef(33, 0, 0, 1);
    }
};

// pieUncover shows the whole disc only at progress 0, pieCover only at progress 1: the centre
// of the view tells which of them drew.
TEST_F(effectDrawing, eventIsDrawnFromItsStartToItsEndInclusiveThenRetires) {
    effects list;
    triggerEffect(list, pieUncover, 10.0f, 0.3f, 5, 8);
    triggerEffect(list, pieCover, 10.0f, 0.3f, 5, 8);

    nextFrame();
    drawActiveEffects(list, 10.0f);
    EXPECT_EQ(greyInView(0, -0.5), 0) << "pieUncover at progress 0";
    EXPECT_EQ(list.types[0], pieUncover);

    nextFrame();
    // 10.0f + 0.3f rounds to the same float as 10.3f, so this is exactly the end time, at which
    // the record must still be drawn and kept.
    drawActiveEffects(list, 10.3f);
    EXPECT_EQ(greyInView(0, -0.5), 0) << "pieCover at progress 1";
    EXPECT_EQ(list.types[1], pieCover);

    nextFrame();
    drawActiveEffects(list, 10.31f);
    // Retiring sets the type to -1 and leaves the slot in place; lastIndex does not go back, which
    // is why the next trigger lands at index 2.
    EXPECT_EQ(list.types[0], -1);
    EXPECT_EQ(list.types[1], -1);
    EXPECT_EQ(pixelsChanged(), 0);

    triggerEffect(list, pieCover, 11.0f, 0.3f, 5, 8);
    EXPECT_EQ(list.lastIndex, 2) << "an expired record matches no trigger";
    EXPECT_EQ(list.startTimes[2], 11.0f);
}

// The arcStack record comes first, so whatever it left in the matrix would move the pieCover drawn
// after it.
TEST_F(effectDrawing, eachEventGetsItsOwnMatrixAndLeavesThePlaneFrame) {
    effects list;
    triggerEffect(list, arcStack, 0.0f, 1.0f, 0, 0);  // translates and rotates
    triggerEffect(list, pieCover, 0.0f, 1.0f, 0, 1);
    nextFrame();
    // Switched on so that the check below can see drawActiveEffects switch it off.
    glEnable(GL_CULL_FACE);
    drawActiveEffects(list, 0.5f);
    // Had arcStack's matrix leaked, the half disc would be turned and moved.
    EXPECT_EQ(greyInView(-0.9, 0.6), 0);
    EXPECT_NEAR(greyInView(0.9, -0.6), backgroundGrey, 1);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // OpenGL stores matrices by column, so index 14 is the translation along z.
    const float planeFrame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1.21f, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], planeFrame[i]) << i;
}

TEST_F(effectDrawing, emptyListOnlyDisablesCullingAndSetsThePlaneFrame) {
    effects list;
    nextFrame();
    glEnable(GL_CULL_FACE);
    drawActiveEffects(list, 3.0f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(pixelsChanged(), 0);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // These three elements are enough to rule out the 33 degree turn from nextFrame, which would
    // give about 0.84 and 0.54 in m[0] and m[1].
    EXPECT_EQ(m[14], -1.21f);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[1], 0.0f);
}

// drawEffects keeps its window until a call's time passes its end, then opens a one-second one.
TEST_F(effectDrawing, previewWindowLoopsOneSecondAtATime) {
    struct step {
        int kind;
        float time;
        float start;
        float end;
    };
    // A time equal to the end (5.0, 6.5) keeps the window. A later one opens the next at the
    // call's own time, not at the old end: 5.5 gives 5.5 to 6.5. Going back to 0.0 changes
    // nothing, and the window moves with kind 0 too.
    const step steps[] = {
        {gridLines, 0.0f, 0.0f, 5.0f}, {0, 5.0f, 0.0f, 5.0f},           {0, 5.5f, 5.5f, 6.5f},
        {0, 6.5f, 5.5f, 6.5f},         {0, 6.51f, 6.51f, 6.51f + 1.0f}, {0, 0.0f, 6.51f, 6.51f + 1.0f},
    };
    effects list;
    list.previewStart = 0.0f;
    list.previewEnd = 5.0f;
    for (const step& s : steps) {
        glPushMatrix();
        drawEffects(list, s.kind, s.time);
        glPopMatrix();
        EXPECT_EQ(list.previewStart, s.start) << "at " << s.time;
        EXPECT_EQ(list.previewEnd, s.end) << "at " << s.time;
    }
}

TEST_F(effectDrawing, previewDrawsAtTheProgressOfItsWindowInTheCallersFrame) {
    effects list;
    list.previewStart = 5.5f;
    list.previewEnd = 6.5f;
    // Unlike drawActiveEffects, drawEffects keeps the caller's matrix. The half disc's flat edge
    // therefore lies at y 0.5, between the probes at 0.7 and 0.3; without the shift, 0.3 would be
    // black as well.
    glTranslatef(0, 0.5f, 0);
    drawEffects(list, pieCover, 6.0f);  // progress 0.5: the upper half disc, raised by 0.5
    EXPECT_EQ(greyInView(-0.8, 0.7), 0);
    EXPECT_EQ(greyInView(0.8, 0.7), 0);
    EXPECT_NEAR(greyInView(-0.8, 0.3), backgroundGrey, 1);
    EXPECT_NEAR(greyInView(0.8, 0.3), backgroundGrey, 1);
    EXPECT_EQ(list.previewStart, 5.5f);
}

}  // namespace
