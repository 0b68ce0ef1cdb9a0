// The framing measure's parts, on small fixtures that show the faults they are there for.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "tools/tool/framing.h"
#include "world/world.h"

namespace {

TEST(framingMeasure, onlyPixelsThatDifferCount) {
    std::vector<uint8_t> a(4 * 10, 100), b(4 * 10, 100);
    EXPECT_EQ(differingShare(a.data(), b.data(), 10), 0.0);
    b[4 * 3 + 1] = 101;  // one channel of one pixel
    b[4 * 7 + 3] = 0;    // alpha alone is not the picture
    EXPECT_DOUBLE_EQ(differingShare(a.data(), b.data(), 10), 0.1);
}

// A black effect over both frames hides what is under it: those pixels count neither way, while
// the world's own black (its discs and edges, absent from the bare frame) counts as the world.
TEST(framingMeasure, pixelsBlackInBothAreLeftOut) {
    std::vector<uint8_t> shown(4 * 10, 100), bare(4 * 10, 100);
    for (int i : {0, 1, 2, 3, 4})
        std::fill(&shown[4 * i], &shown[4 * i + 3], 0), std::fill(&bare[4 * i], &bare[4 * i + 3], 0);
    std::fill(&shown[4 * 5], &shown[4 * 5 + 3], 0);  // a disc of the world on the grey
    EXPECT_DOUBLE_EQ(differingShare(shown.data(), bare.data(), 10), 1.0 / 5);
    for (int i = 5; i < 10; i++)
        std::fill(&shown[4 * i], &shown[4 * i + 3], 0), std::fill(&bare[4 * i], &bare[4 * i + 3], 0);
    EXPECT_EQ(differingShare(shown.data(), bare.data(), 10), 0.0);  // a wipe over everything
}

TEST(framingMeasure, windowsLeaveOutTheirEdgesAndTheWipesOfOrdersEightAndNine) {
    struct {
        int order, row;
        bool measured;
    } cases[] = {
        {0, 0, false},   {0, 2, true},   {3, 61, true},  {3, 62, false},  {4, 1, false},
        {4, 2, true},    {4, 27, true},  {4, 28, false}, {4, 30, false},  {4, 32, false},
        {4, 33, true},   {8, 25, true},  {8, 26, false}, {9, 31, false},  {9, 32, true},
        {11, 20, false}, {11, 23, true}, {13, 61, true}, {14, 10, false}, {-1, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(measuredWindowAt(c.order, c.row) >= 0, c.measured) << c.order << " " << c.row;
    int w = measuredWindowAt(5, 40);
    ASSERT_GE(w, 0);
    EXPECT_EQ(framingWindows()[size_t(w)].label, "order 5  rows 31-63");
    EXPECT_EQ(framingWindows()[size_t(w)].worldIndex, 0);
    EXPECT_EQ(framingWindows()[size_t(measuredWindowAt(1, 10))].worldIndex, 2);  // the preview of world 2
    EXPECT_EQ(framingWindows()[size_t(measuredWindowAt(13, 10))].kind, spinWindow);
}

TEST(framingMeasure, aWindowMissesOnItsMedianItsLowestFrameOrItsEye) {
    const framingwindow camera = {"camera", 4, 0, 29, cameraWindow, 0, false};
    windowframing f;
    f.shares = {0.6, 0.7, 0.25};
    f.views = 10;
    EXPECT_TRUE(meetsTargets(camera, f));
    f.shares = {0.6, 0.7, 0.15};
    EXPECT_FALSE(meetsTargets(camera, f));  // one frame under 20 %
    f.shares = {0.45, 0.48, 0.9};
    EXPECT_FALSE(meetsTargets(camera, f));  // median under 50 %
    f.shares = {0.6, 0.7, 0.25};
    f.eyeInside = 1;
    EXPECT_FALSE(meetsTargets(camera, f));
    f.eyeInside = 0;
    f.steepest = 3;
    EXPECT_FALSE(meetsTargets(camera, f));
    f.steepest = 30;
    f.views = 0;
    EXPECT_FALSE(meetsTargets(camera, f));  // a camera window whose views were never seen
    const framingwindow spin = {"spin", 9, 0, 63, spinWindow, 2, false};
    f.shares = {0.31, 0.35, 0.09};
    EXPECT_TRUE(meetsTargets(spin, f));
    f.shares.clear();
    EXPECT_FALSE(meetsTargets(spin, f));
}

// One square body of 100 × 100 blob units at the origin (0.4 GL units wide, half depth 0.07).
class squareWorld : public ::testing::Test {
protected:
    world w;
    void SetUp() override {
        static const signed char blob[] = {1, 0, 4, 127, -127, -127, 127, 127, 127, -127, -127,
                                           0, 0, 0, 0,   2,    0,    1,   2,   0,   2,    3};
        static const float scales[] = {50.0f / 127, 50.0f / 127, 0, -50.0f / 127, -50.0f / 127, 0};
        static const float palette[] = {1, 1, 1};
        static const float positions[] = {0, 0, 0};
        loadWorld(w, blob, scales, palette, positions);
        ASSERT_EQ(w.bodyCount, 1);
    }
};

TEST_F(squareWorld, anEyeInsideTheSlabOverTheSquareIsInside) {
    struct {
        point3 eye;
        int holder;
    } cases[] = {
        {{0, 0, 0}, 0},             // in the middle
        {{0.19, -0.19, 0.069}, 0},  // near a corner, just under the front face
        {{0, 0, 0.075}, 0},         // above the face but closer than the near plane
        {{0, 0, 0.09}, -1},         // well above
        {{0.21, 0, 0}, -1},         // beside the square, in its slab
        {{0, 0, -0.2}, -1},         // below
    };
    for (const auto& c : cases)
        EXPECT_EQ(prismHolding(w, c.eye, eyeMargin), c.holder) << c.eye.x << " " << c.eye.y << " " << c.eye.z;
}

// The modelview of gluLookAt from (0.3, -0.4, 0.5) at the origin, pushed 0.1 toward what it looks at:
// the eye it holds is 0.1 nearer the origin.
TEST(framingMeasure, theEyeOfAViewUndoesItsTurnAndTranslation) {
    point3 eye{0.3, -0.4, 0.5};
    double length = std::sqrt(0.3 * 0.3 + 0.4 * 0.4 + 0.5 * 0.5);
    point3 f{-0.3 / length, 0.4 / length, -0.5 / length};  // the look direction
    point3 s{f.y * 1 - f.z * 0, f.z * 0 - f.x * 1, 0};     // f × up
    double sl = std::sqrt(s.x * s.x + s.y * s.y);
    s = {s.x / sl, s.y / sl, 0};
    point3 u{s.y * f.z - s.z * f.y, s.z * f.x - s.x * f.z, s.x * f.y - s.y * f.x};
    viewmatrix v = {{s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0, 0, 0, 0, 1}};
    for (int row = 0; row < 3; row++) {
        double rotated = v.m[row] * eye.x + v.m[4 + row] * eye.y + v.m[8 + row] * eye.z;
        v.m[12 + row] = -rotated + (row == 2 ? 0.1 : 0);  // then glTranslatef(0, 0, 0.1) in front
    }
    point3 seen = eyeOf(v);
    EXPECT_NEAR(std::sqrt(seen.x * seen.x + seen.y * seen.y + seen.z * seen.z), length - 0.1, 1e-12);
    EXPECT_NEAR(seen.x / eye.x, seen.z / eye.z, 1e-12);  // on the line from the eye to the origin
}

TEST(framingMeasure, aLookStraightDownIsAlongTheUpAxis) {
    EXPECT_NEAR(angleToUp({0, 0, 1}, {0, 0, 0}), 0, 1e-9);
    EXPECT_NEAR(angleToUp({0, 0, 1}, {1, 0, 1}), 90, 1e-9);
    EXPECT_NEAR(angleToUp({0, 0, 1}, {1, 0, 0}), 45, 1e-9);
    EXPECT_EQ(angleToUp({1, 2, 3}, {1, 2, 3}), 0);  // no direction at all
}

TEST(framingMeasure, theMedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
    EXPECT_DOUBLE_EQ(medianOf({0.4, 0.1, 0.3, 0.2}), 0.25);
    EXPECT_DOUBLE_EQ(medianOf({0.4, 0.1, 0.3}), 0.3);
    EXPECT_DOUBLE_EQ(lowestOf({0.4, 0.1, 0.3}), 0.1);
}

}  // namespace
