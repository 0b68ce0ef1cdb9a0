// still: frames of a deterministic run at given times, named by frame number.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include "tool_support.h"

namespace {

double rowStarts(const std::vector<rowline>& rows, int order, int row) {
    for (const rowline& r : rows)
        if (r.order == order && r.row == row) return r.seconds;
    return -1;
}

bool black(const uint8_t* p) { return p[0] <= 8 && p[1] <= 8 && p[2] <= 8; }
int chroma(const uint8_t* p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); }

// The overlay world's frame: black above y 96 and below y 674, across the middle of the width
// (its corners are rounded).
void expectFrameBands(const picture& p, const char* name) {
    int lit = 0;
    for (int y = 0; y < 768; y++) {
        if (y >= 92 && y < 678) continue;  // the bands' edges are left to the rasteriser
        for (int x = 64; x < 960; x++) lit += !black(p.at(x, y));
    }
    EXPECT_EQ(lit, 0) << name;
}

TEST(still, titleAndFeedbackFramesShowTheirScenesInsideTheFrame) {
    std::vector<rowline> rows = parsePositions(runTool({"positions", "--module", modules + "/fast.xm"}).out);
    double title = rowStarts(rows, 1, 32), feedback = rowStarts(rows, 8, 40);  // 20 strips from row 28
    ASSERT_GT(title, 0);
    ASSERT_GT(feedback, 0);
    char titleText[32], feedbackText[32];
    std::snprintf(titleText, sizeof titleText, "%.6f", title + 0.001);
    std::snprintf(feedbackText, sizeof feedbackText, "%.6f", feedback + 0.001);
    std::string folder = freshFolder("still");
    toolResult r = runTool(
        {"still", "--at", feedbackText, "--at", titleText, "--module", modules + "/fast.xm", "-o", folder});
    ASSERT_EQ(r.status, 0) << r.err;

    char titleName[32], feedbackName[32];  // frame floor(seconds × 60), six digits
    std::snprintf(titleName, sizeof titleName, "/%06d.png", int(std::floor((title + 0.001) * 60)));
    std::snprintf(feedbackName, sizeof feedbackName, "/%06d.png", int(std::floor((feedback + 0.001) * 60)));
    EXPECT_EQ(r.out, folder + titleName + "\n" + folder + feedbackName + "\n");  // in time order

    picture t, f;
    ASSERT_TRUE(readPng(folder + titleName, t));
    ASSERT_TRUE(readPng(folder + feedbackName, f));
    for (const picture* p : {&t, &f}) {
        EXPECT_EQ(p->width, 1024);
        EXPECT_EQ(p->height, 768);
    }
    expectFrameBands(t, "title");
    expectFrameBands(f, "feedback");

    // The title is drawn in greys on the grey ground; the feedback scene's coloured world shows
    // only through its strips, between y 100 and 668, on the clear grey (0.7).
    int titleColoured = 0, inside = 0, outside = 0;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) {
            titleColoured += chroma(t.at(x, y)) > 12;
            if (chroma(f.at(x, y)) > 40) (y >= 100 && y < 668 ? inside : outside)++;
        }
    EXPECT_EQ(titleColoured, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 1024 * 568 / 50);
    const uint8_t* ground = f.at(24, 384);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(ground[k], 178, 2) << "the clear grey beside the strips";
    long titleLight = 0;
    for (int y = 100; y < 668; y++) titleLight += t.at(512, y)[0];
    EXPECT_GT(titleLight / 568, 60) << "the title's ground is grey, not black";
}

}  // namespace

namespace {

// --at picks frame floor(seconds × fps) from the decimal itself: each of these two-decimal times
// times 60 is a whole number that a double of the time, multiplied out, falls just short of.
TEST(still, aTimeOnAFramesEdgeGivesThatFrame) {
    std::string folder = freshFolder("still-exact");
    toolResult r = runTool({"still", "--at", "2.05", "--at", "4.10", "--at", "8.20", "--at", "8.45", "--at",
                            "0008.450", "--at", "0", "--module", modules + "/fast.xm", "-o", folder});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, folder + "/000000.png\n" + folder + "/000123.png\n" + folder + "/000246.png\n" + folder +
                         "/000492.png\n" + folder + "/000507.png\n");
    toolResult slow =
        runTool({"still", "--fps", "30", "--at", "2.05", "--module", modules + "/fast.xm", "-o", folder});
    ASSERT_EQ(slow.status, 0) << slow.err;
    EXPECT_EQ(slow.out, folder + "/000061.png\n");  // 61.5 frames in
}

}  // namespace
