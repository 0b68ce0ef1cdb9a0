// The frame skeleton: the clear colour, the show's clock and the end.
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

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

// The show's clock against the music heard: a step of the table is one frame, the wall clock and the
// music heard at it (both in ms since the music started), and the showTime drawn then.
TEST_F(director, showTimeFollowsTheMusicHeardWhenTheyPartByMoreThanAFrame) {
    struct step {
        double wallMs, heardMs;
        float shown;  // seconds
    };
    struct clockCase {
        const char* name;
        std::vector<step> steps;
    } cases[] = {
        // Jitter under a frame leaves the wall clock alone: a run without stalls never moves it.
        {"in step",
         {{1000, 1000, 1.0f}, {1016.7, 1005, 1.016f}, {1033.4, 1045, 1.033f}, {1050, 1050, 1.05f}}},
        // A sound server slow to start sounding: the show's clock waits at 0 for the first of the music.
        {"nothing heard yet", {{1000, -1, 0.0f}, {1400, -1, 0.0f}, {1416, 10, 0.016f}, {1432, 26, 0.032f}}},
        // SIGSTOP for 5 s: the wall clock went on, the music had not; the show goes on from the music.
        {"process stopped",
         {{2000, 2000, 2.0f}, {7000, 2005, 2.005f}, {7016, 2021, 2.021f}, {7033, 2038, 2.038f}}},
        // The device starved: the music stops, the show's clock waits for it, never going back.
        {"device starved",
         {{2000, 2000, 2.0f},
          {2100, 2010, 2.01f},
          {2200, 2010, 2.01f},
          {2300, 2050, 2.05f},
          {2400, 2150, 2.15f}}},
        // The device ran ahead: the show's clock catches up.
        {"device ahead", {{1000, 1000, 1.0f}, {1016, 1050, 1.05f}, {1032, 1066, 1.066f}}},
    };
    for (size_t k = 0; k < std::size(cases); k++) {
        freshShow();
        float start = musicStartMs;
        for (size_t i = 0; i < cases[k].steps.size(); i++) {
            const step& s = cases[k].steps[i];
            setMusicHeardMs(s.heardMs);
            setMusicPosition(1, 0);
            setClockMs(double(start) + s.wallMs);
            directFrame();
            EXPECT_NEAR(showTime, s.shown, 0.0011f) << cases[k].name << ", frame " << i;
        }
    }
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

// Where the show ends, frame by frame: the first row heard of order 15 or any later one (a module may
// jump over 15), the module's end, or 20 minutes heard of a module that gets to neither; the same
// rule as the tools' timeline walk. A step is the position and the music heard at one frame.
TEST_F(director, theShowEndsAtTheFirstRowOfOrderFifteenOrLaterTheModulesEndOrAfterTwentyMinutes) {
    struct step {
        int order, row, ended;
        double heardMs;
        int over;  // exitRequested after the frame
    };
    struct endCase {
        const char* name;
        std::vector<step> steps;
    } cases[] = {
        {"order 15", {{14, 63, 0, 9000, 0}, {15, 0, 0, 9010, 1}}},
        {"a jump from order 14 to 16", {{14, 63, 0, 9000, 0}, {16, 0, 0, 9010, 1}}},
        {"a jump to the last order", {{3, 10, 0, 2000, 0}, {255, 0, 0, 2010, 1}}},
        {"the module's end", {{7, 20, 0, 5000, 0}, {7, 20, 1, 5010, 1}}},
        {"20 minutes without either",
         {{0, 0, 0, 1199983.3, 0}, {0, 0, 0, 1199999.9, 0}, {0, 0, 0, 1200000, 1}}},
        {"nothing heard yet", {{-1, -1, 0, -1, 0}, {0, 0, 0, -1, 0}}},
    };
    for (const endCase& c : cases) {
        freshShow();
        for (size_t i = 0; i < c.steps.size(); i++) {
            const step& s = c.steps[i];
            setMusicPosition(s.order, s.row);
            setMusicEnded(s.ended);
            setMusicHeardMs(s.heardMs);
            directFrame();
            EXPECT_EQ(exitRequested, s.over) << c.name << ", frame " << i;
        }
    }
}

// A rehearsal position stands in for the music's while it is set.
TEST_F(director, aRehearsalPositionStandsInForTheMusics) {
    setMusicPosition(6, 20);
    setRehearsalPosition(12, 3);
    EXPECT_EQ(musicOrder(), 12);
    EXPECT_EQ(musicRow(), 3);
    setMusicEnded(1);
    EXPECT_EQ(musicEnded(), 0);
    setRehearsalPosition(-1, -1);
    EXPECT_EQ(musicOrder(), 6);
    EXPECT_EQ(musicRow(), 20);
    EXPECT_EQ(musicEnded(), 1);
    setMusicEnded(0);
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
    for (const world& w : sceneWorlds) EXPECT_EQ(w.bodyCount, 0);
    for (int flag : onceFlags) EXPECT_EQ(flag, 0);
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
