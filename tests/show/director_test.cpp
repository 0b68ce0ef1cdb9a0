// The frame skeleton: the clear colour, the show's clock and the end.
#include <gtest/gtest.h>

#include "tests/show/show_support.h"

namespace {

class director : public ::testing::Test {
protected:
    void SetUp() override { freshShow(); }
};

TEST_F(director, clearsToTheBackgroundGrey) {
    setMusicPosition(1, 10);
    directFrame();
    // The title draws its bands and the shadow band over the whole middle of the frame, so the
    // grey is read from the clear colour the frame was cleared with.
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.7f);
    EXPECT_FLOAT_EQ(clear[1], 0.7f);
    EXPECT_FLOAT_EQ(clear[2], 0.7f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(director, showTimeFollowsTheClock) {
    setClockMs(musicStartMs + 2500);
    directFrame();
    EXPECT_FLOAT_EQ(showTime, 2.5f);
}

// Order 15 itself is a case of setups.orderFifteenRaisesTheExitAndOtherOrdersDoNot.
TEST_F(director, aModuleThatEndsBeforeOrderFifteenRaisesTheExit) {
    setMusicPosition(3, 0);
    directFrame();
    EXPECT_EQ(exitRequested, 0);
    setMusicEnded(1);
    directFrame();
    EXPECT_EQ(exitRequested, 1);
}

// endShow is start-up's exact inverse: after frames that built lists, set flags, keys and records,
// every global has its start value and GL holds none of the show's objects.
TEST_F(director, endShowGivesEverythingBack) {
    for (int order : {0, 4, 6, 8, 9, 14}) frameAt(order, 12, 30.0f + order);  // lists, keys, records, flags
    unsigned texture = feedbackTexture;
    unsigned glyphList = glyphWorld.bodies['t' - 'a'].solidList;
    unsigned bodyList = sceneWorlds[0].bodies[0].solidList;
    unsigned ringList = effectCircle.displayList;
    ASSERT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(glIsList(glyphList));
    ASSERT_TRUE(glIsList(bodyList));
    ASSERT_NE(showEffects.lastIndex, -1);

    endShow();
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsList(glyphList));
    EXPECT_FALSE(glIsList(bodyList));
    if (ringList != noList) {
        EXPECT_FALSE(glIsList(ringList));
    }
    EXPECT_EQ(sceneWorlds, nullptr);
    EXPECT_EQ(onceFlags, nullptr);
    EXPECT_EQ(glyphWorld.bodyCount, 0);
    EXPECT_EQ(overlayWorld.bodyCount, 0);
    EXPECT_EQ(showEffects.lastIndex, -1);
    EXPECT_EQ(effectCircle.segments, 14);
    EXPECT_EQ(effectCircle.displayList, noList);
    EXPECT_EQ(backgroundTrack.keyCount, 0);
    EXPECT_EQ(titleFadeTrack.keyCount, 0);
    EXPECT_EQ(titleScrollTrack.keyCount, 0);
    EXPECT_EQ(exitRequested, 0);
    EXPECT_EQ(showTime, 0.0f);
    EXPECT_EQ(musicStartMs, 0.0f);
    EXPECT_EQ(feedbackTexture, 0u);
    EXPECT_EQ(spinRate, 0.0f);
    EXPECT_EQ(musicOrder(), -1);  // the music is stopped
    GLint depthTest = 1;
    glGetIntegerv(GL_DEPTH_TEST, &depthTest);
    EXPECT_EQ(depthTest, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    startShow("");  // as the fixture's next test expects to find it
}

}  // namespace
