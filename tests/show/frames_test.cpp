// What the script puts on screen, read back from the offscreen GL on a scripted position.
#include "tests/show/show_support.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class frames : public ::testing::Test {
protected:
    void SetUp() override { freshShow(); }
};

const int clearGrey = 179;  // 0.7 of 255

bool neutral(const picture& p, int x, int y) {
    return std::abs(p.at(x, y, 0) - p.at(x, y, 1)) <= 2 && std::abs(p.at(x, y, 1) - p.at(x, y, 2)) <= 2;
}
int colouredPixels(const picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if (!neutral(p, x, y)) n++;
    return n;
}

TEST_F(frames, theTitleWordsAppearFromTheSecondFrame) {
    // At 4 s the first word darkens what is under it; the set-up frame draws no word.
    frameAt(0, 0, 4.0f);
    picture setUp = readFrame();
    frameAt(0, 0, 4.0f);
    picture second = readFrame();
    frameAt(0, 0, 4.0f);
    picture third = readFrame();

    EXPECT_GT(differingPixels(setUp, second), 2000);
    EXPECT_EQ(differingPixels(second, third, 0), 0);
    int darker = 0, changed = 0;
    for (int y = 0; y < displayHeight; y++)
        for (int x = 0; x < displayWidth; x++)
            if (std::abs(second.at(x, y, 0) - setUp.at(x, y, 0)) > 2) {
                changed++;
                if (second.at(x, y, 0) < setUp.at(x, y, 0)) darker++;
            }
    EXPECT_EQ(darker, changed);  // the word only darkens
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The first word is black under the multiplying blend at alpha 1 - fade, laid down four times
// (each face stored in both windings, each emitted twice): it scales what is under it by
// (1 - fade)^4, 0.32 at fade 0.25 (4 s) and 0.0625 at fade 0.5 (8 s), not by 1 - fade.
TEST_F(frames, theFirstWordDarkensToTheFourthPowerOfOneLessItsFade) {
    for (float fade : {0.25f, 0.5f}) {
        freshShow();
        float at = fade * 16;  // the fade rises linearly to 0.5 at 8 s
        frameAt(0, 0, at);     // the set-up frame: no word, the same picture under it
        picture under = readFrame();
        frameAt(0, 0, at);
        picture word = readFrame();
        double expected = std::pow(1.0 - fade, 4);
        int changed = 0, asExpected = 0, darkerStill = 0;
        for (int y = 0; y < displayHeight; y++)
            for (int x = 0; x < displayWidth; x++) {
                int before = under.at(x, y, 0), after = word.at(x, y, 0);
                if (std::abs(after - before) <= 2) continue;
                changed++;
                double want = before * expected;  // eight bits at each of the four blends: within 2
                asExpected += std::fabs(after - want) <= 2.0;
                darkerStill += after < want - 2.0;
            }
        EXPECT_GT(changed, 5000) << "fade " << fade;
        EXPECT_GT(asExpected, changed * 9 / 10) << "fade " << fade;
        EXPECT_LT(darkerStill, changed / 100) << "fade " << fade;  // where two pieces of a letter overlap
    }
}

TEST_F(frames, theFirstFrameOfOrderFourKeepsTheStyleItFound) {
    // Left in style 1 by an earlier scene: the first frame draws it so, later frames in style 2.
    sceneWorlds[0].bodyStyle = 1;
    frameAt(4, 10, 33.0f);
    picture first = readFrame();
    frameAt(4, 10, 33.0f);
    picture second = readFrame();

    freshShow();
    sceneWorlds[0].bodyStyle = 2;
    frameAt(4, 10, 33.0f);
    picture styleTwo = readFrame();

    EXPECT_GT(differingPixels(first, second), 500);
    EXPECT_LE(differingPixels(second, styleTwo), 20);
}

TEST_F(frames, rowThirtyOfOrderFourDrawsTheGridButNoWorld) {
    frameAt(4, 29, 40.0f);
    picture world = readFrame();
    frameAt(4, 30, 40.0f);
    picture between = readFrame();

    EXPECT_GT(colouredPixels(world, 0, 100, displayWidth, 668), 1000);
    EXPECT_EQ(colouredPixels(between, 0, 0, displayWidth, displayHeight), 0);
    // Across the middle the two grid layers' vertical lines coincide: each darkens the grey twice by 0.7.
    int lines = 0;
    for (int x = 0; x < displayWidth; x++) {
        int v = between.at(x, 384, 0);
        if (std::abs(v - clearGrey * 49 / 100) <= 3)
            lines++;
        else
            EXPECT_NEAR(v, clearGrey, 1) << x;
    }
    EXPECT_GT(lines, 30);
}

TEST_F(frames, orderEightShowsTheWorldOnlyAsStrips) {
    frameAt(8, 10, 62.0f);
    picture strips = readFrame();
    EXPECT_GT(colouredPixels(strips, 0, 100, 1020, 668), 1000);
    // Right of the band's last strip, and between the band and the black frame, only the clear grey.
    for (int y = 110; y < 658; y += 7)
        for (int x = 1020; x < displayWidth; x++)
            EXPECT_NEAR(strips.at(x, y, 1), clearGrey, 1) << x << "," << y;

    frameAt(8, 63, 62.5f);
    picture none = readFrame();
    for (int y = 110; y < 658; y += 7)
        for (int x = 0; x < displayWidth; x += 7)
            EXPECT_NEAR(none.at(x, y, 1), clearGrey, 1) << x << "," << y;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(frames, theExitFrameStillDrawsTheEffectsAndTheFrame) {
    frameAt(14, 0, 110.0f);  // starts a ring unwind of 0.3 s
    exitRequested = 0;
    frameAt(15, 0, 110.1f);
    EXPECT_EQ(exitRequested, 1);
    picture exitFrame = readFrame();
    frameAt(15, 0, 111.0f);  // the unwind is over
    picture bare = readFrame();

    EXPECT_GT(differingPixels(exitFrame, bare), 5000);
    for (const picture* p : {&exitFrame, &bare}) {
        EXPECT_EQ(p->at(512, 760, 0), 0);  // the black frame along the top edge
        EXPECT_EQ(p->at(512, 8, 0), 0);    // and along the bottom edge
    }
    EXPECT_NEAR(bare.at(512, 384, 0), clearGrey, 1);
}

}  // namespace
