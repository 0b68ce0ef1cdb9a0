// The script's one-time set-ups and the world fields its scenes write, on a scripted position.
#include "tests/show/show_support.h"

#include <gtest/gtest.h>

namespace {

class setups : public ::testing::Test {
protected:
    void SetUp() override { freshShow(); }
};

TEST_F(setups, theFirstTitleFrameFillsTheWordTracksOnce) {
    frameAt(0, 0, 0.004f);
    EXPECT_EQ(onceFlags[99], 1);
    ASSERT_EQ(titleFadeTrack.keyCount, 3);
    ASSERT_EQ(titleScrollTrack.keyCount, 13);
    frameAt(0, 1, 0.020f);
    EXPECT_EQ(titleFadeTrack.keyCount, 3);
    EXPECT_EQ(titleScrollTrack.keyCount, 13);

    // The first word's fade reaches 0.5 by 8 s and is back at 0 from 8.7 s.
    EXPECT_FLOAT_EQ(valueAt(titleFadeTrack, 4.0f), 0.25f);
    EXPECT_FLOAT_EQ(valueAt(titleFadeTrack, 8.0f), 0.5f);
    EXPECT_FLOAT_EQ(valueAt(titleFadeTrack, 9.0f), 0.0f);
    // The scroll rests, ramps to the next word, and after 23.7 s stays at 2.34.
    const float restAt[][2] = {{5, 0},         {10, 2.34f},    {13.5f, 7.1f}, {15.5f, 13.6f},
                               {17.5f, 20.6f}, {20.5f, 28.6f}, {30, 2.34f},   {600, 2.34f}};
    for (auto& r : restAt) EXPECT_FLOAT_EQ(valueAt(titleScrollTrack, r[0]), r[1]) << "at " << r[0] << " s";
}

// Which slot a frame at a position sets, which world it restarts and whether it reveals.
struct setupCase {
    int order, row;
    int slot;     // -1: no set-up at this position
    int world;    // scene world restarted
    bool reveal;  // reveal keys appended
};

// clang-format off
const setupCase setupCases[] = {
    {4, 0, 4, 0, false},   {4, 29, 4, 0, false},  {4, 31, 5, 0, false},  {4, 63, 5, 0, false},
    {5, 0, 6, 0, false},   {5, 31, 7, 0, false},  {6, 0, 8, 1, true},    {6, 31, 9, 1, false},
    {7, 0, 10, 1, false},  {7, 31, 11, 1, false}, {10, 0, 13, 3, false}, {10, 63, 13, 3, false},
    {11, 0, 14, 3, false}, {11, 19, 14, 3, false}, {11, 21, 15, 3, false}, {11, 39, 15, 3, false},
    {11, 41, 16, 3, true}, {12, 0, 17, 4, false}, {12, 31, 18, 4, false},
    // windows without a set-up, and the rows between windows
    {4, 30, -1, 0, false}, {5, 30, -1, 0, false}, {6, 30, -1, 1, false}, {7, 30, -1, 1, false},
    {11, 20, -1, 3, false}, {11, 40, -1, 3, false}, {12, 30, -1, 4, false}, {13, 0, -1, 4, false},
    {13, 31, -1, 4, false}, {8, 0, -1, 2, false}, {9, 0, -1, 2, false}, {14, 0, -1, 0, false},
};
// clang-format on

TEST_F(setups, eachSceneRestartsItsWorldOnItsFirstFrameOnly) {
    for (const setupCase& c : setupCases) {
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " row " << c.row);
        freshShow();
        world& w = sceneWorlds[c.world];
        frameAt(c.order, c.row, 40.0f);
        for (int slot = 0; slot < onceFlagCount; slot++)
            EXPECT_EQ(onceFlags[slot], slot == c.slot ? 1 : 0) << "slot " << slot;
        if (c.slot < 0) {
            EXPECT_EQ(w.revealTrack.keyCount, 1);
            continue;
        }
        EXPECT_FLOAT_EQ(w.startTime, 40.0f);

        frameAt(c.order, c.row, 41.5f);
        EXPECT_FLOAT_EQ(w.startTime, 40.0f);  // never restarted again
        if (c.reveal) {
            // Hidden until the scene's first frame, all shown 1.9 s later; appended once.
            ASSERT_EQ(w.revealTrack.keyCount, 4);
            EXPECT_FLOAT_EQ(valueAt(w.revealTrack, 39.0f), 0.0f);
            EXPECT_FLOAT_EQ(valueAt(w.revealTrack, 40.0f), 0.0f);
            EXPECT_NEAR(valueAt(w.revealTrack, 40.95f), 0.5f, 1e-5);
            EXPECT_FLOAT_EQ(valueAt(w.revealTrack, 41.9f), 1.0f);
            EXPECT_FLOAT_EQ(valueAt(w.revealTrack, 80.0f), 1.0f);
        } else {
            EXPECT_EQ(w.revealTrack.keyCount, 1);
        }
    }
}

TEST_F(setups, aWindowEnteredAgainDoesNotRestartItsWorld) {
    frameAt(4, 0, 40.0f);
    frameAt(4, 31, 45.0f);
    frameAt(4, 0, 50.0f);
    EXPECT_FLOAT_EQ(sceneWorlds[0].startTime, 45.0f);
}

// The fields a scene writes; `keep` marks a field the scene leaves as it found it.
const int keep = -9;
struct fieldCase {
    int order, row, world;
    int bodyStyle, markersVisible, outlinesVisible;
};

const fieldCase fieldCases[] = {
    {4, 0, 0, 2, keep, keep},      {4, 31, 0, 0, keep, keep},     {5, 0, 0, 1, 0, keep},
    {5, 31, 0, 0, 1, keep},        {6, 0, 1, 2, keep, keep},      {6, 31, 1, 0, keep, keep},
    {7, 0, 1, 0, keep, keep},      {7, 31, 1, 0, keep, keep},     {8, 10, 2, keep, keep, keep},
    {9, 10, 2, keep, keep, keep},  {10, 0, 3, 4, keep, 0},        {11, 0, 3, 0, keep, 0},
    {11, 21, 3, 0, keep, 0},       {11, 41, 3, 2, keep, keep},    {12, 0, 4, 5, keep, 0},
    {12, 31, 4, 5, keep, 0},       {13, 0, 4, 0, keep, 0},        {13, 31, 4, 5, keep, 0},
    {4, 30, 0, keep, keep, keep},  {5, 30, 0, keep, keep, keep},  {6, 30, 1, keep, keep, keep},
    {7, 30, 1, keep, keep, keep},  {11, 20, 3, keep, keep, keep}, {11, 40, 3, keep, keep, keep},
    {12, 30, 4, keep, keep, keep}, {13, 30, 4, keep, keep, keep},
};

TEST_F(setups, scenesSetTheirWorldsDrawingSwitches) {
    for (const fieldCase& c : fieldCases) {
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " row " << c.row);
        freshShow();
        world& w = sceneWorlds[c.world];
        // Values no scene writes, so that an untouched field shows.
        w.bodyStyle = keep;
        w.markersVisible = keep;
        w.outlinesVisible = keep;
        frameAt(c.order, c.row, 50.0f);
        EXPECT_EQ(w.bodyStyle, c.bodyStyle);
        EXPECT_EQ(w.markersVisible, c.markersVisible);
        EXPECT_EQ(w.outlinesVisible, c.outlinesVisible);
    }
}

TEST_F(setups, theOrderNineSpinReversesForRows29To39) {
    const int rows[][2] = {{0, 60}, {28, 60}, {29, -60}, {35, -60}, {39, -60}, {40, 60}, {63, 60}};
    for (auto& r : rows) {
        frameAt(9, r[0], 12.5f);
        EXPECT_EQ(spinRate, float(r[1])) << "row " << r[0];
        EXPECT_FLOAT_EQ(sceneWorlds[2].markerSpin, 12.5f * 60);  // the markers' counter-turn
    }
}

TEST_F(setups, orderFifteenRaisesTheExitAndOtherOrdersDoNot) {
    for (int order = -1; order <= 14; order++) {
        frameAt(order, 0, 1.0f);
        EXPECT_EQ(exitRequested, 0) << "order " << order;
    }
    frameAt(15, 0, 1.0f);
    EXPECT_EQ(exitRequested, 1);
}

}  // namespace
