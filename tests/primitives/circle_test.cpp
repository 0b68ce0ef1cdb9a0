/*
 * Checks the points a circle computes, how many segments a fraction covers, and the pixels its
 * drawing functions leave. The points are read straight from the circle's arrays, while drawn
 * shapes are read back from a flat plane as black or backgroundGrey. setSegments puts the radii
 * back to 0.1 and 0 and forgets the display list, so the tests call setRadii after it. A solid
 * draw at fraction 1 records a list and later replays it, even if the radii have changed since;
 * other fractions draw the current points.
 */
#include "primitives/circle.h"
#include "tests/effects/plane.h"
#include "tests/support/casename.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives each test a fresh plane. A test that draws several shapes calls viewFlatPlane again in
// between, or the earlier shape would still be there when the pixels are read.
class circleDrawing : public ::testing::Test {
protected:
    void SetUp() override { viewFlatPlane(); }
};

float radiusOf(const vertex& v) { return std::hypot(v.x, v.y); }

// The ring's points are written while the single-precision angle stays below 6.3 + step: two
// more than the segments, the rest of the array keeps the default-constructed values.
struct pointCase {
    // With 14 segments the step is 0.45 and the limit 6.75. Fifteen steps also make 6.75 on paper,
    // but the summed floats must land just below the limit, so points 0 to 15 are written, 16 in
    // all.
    int segments;
    int written;
};

class pointCount : public ::testing::TestWithParam<pointCase> {};

TEST_P(pointCount, writesTwoMorePointsThanSegments) {
    pointCase c = GetParam();
    circle ring;
    setSegments(ring, c.segments);
    setRadii(ring, 1.0f, 0.5f);
    // 6.3 is slightly more than a full turn of 6.2832, so the last segment overlaps the first a
    // little instead of leaving a gap.
    float step = 6.3f / float(c.segments);
    for (int k = 0; k < c.written; k++) {
        EXPECT_NEAR(radiusOf(ring.outerRing[k]), 1.0f, 1e-6f) << "point " << k;
        EXPECT_NEAR(radiusOf(ring.innerRing[k]), 0.5f, 1e-6f) << "point " << k;
        // The fringes lie 0.02 outside the outer ring and 0.02 inside the inner one.
        EXPECT_NEAR(radiusOf(ring.outerFringe[k]), 1.02f, 1e-6f) << "point " << k;
        EXPECT_NEAR(radiusOf(ring.innerFringe[k]), 0.48f, 1e-6f) << "point " << k;
        // atan2 answers between -pi and pi, so the expected angle is folded into the same range.
        // With 14 segments, point 7 lies at 3.15, which becomes about -3.133.
        EXPECT_NEAR(std::atan2(ring.outerRing[k].y, ring.outerRing[k].x), std::remainder(k * step, 2 * M_PI),
                    1e-5)
            << "point " << k;
    }
    // Reads up to index segments + 10, so the arrays must have at least that much room. The 0.3 is
    // what a default vertex holds.
    for (int k = c.written; k < c.segments + 11; k++) {
        EXPECT_EQ(ring.outerRing[k].x, 0.3f) << "point " << k;
        EXPECT_EQ(ring.outerRing[k].y, 0.3f) << "point " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(circle, pointCount, ::testing::Values(pointCase{14, 16}, pointCase{35, 37}),
                         [](const auto& info) { return "segments" + std::to_string(info.param.segments); });

TEST(circle, defaultIsASmallFourteenSegmentDiscWithoutList) {
    circle ring;
    EXPECT_EQ(ring.segments, 14);
    EXPECT_EQ(ring.displayList, -1);
    EXPECT_EQ(ring.outerRadius, 0.1f);
    EXPECT_EQ(ring.innerRadius, 0.0f);
    // The constructor has already computed the points, so a ring can be drawn without a call to
    // setRadii.
    EXPECT_NEAR(radiusOf(ring.outerRing[3]), 0.1f, 1e-7f);
    EXPECT_EQ(ring.innerRing[3].x, 0.0f);
    EXPECT_EQ(ring.innerRing[3].y, 0.0f);
}

TEST(circle, pointsRoundTheCosineThenMultiply) {
    circle ring;
    setRadii(ring, 0.1f, 0.0f);
    float step = 6.3f / 14.0f;
    // Added up step by step, as the ring's angle is, because 3 * step could round differently and
    // the checks below are exact.
    float angle = step + step + step;
    // The cosine is taken in double, rounded to float and only then multiplied by the radius.
    // Multiplying before rounding could change the last bit.
    EXPECT_EQ(ring.outerRing[3].x, float(std::cos(double(angle))) * 0.1f);
    EXPECT_EQ(ring.outerRing[3].y, float(std::sin(double(angle))) * 0.1f);
}

TEST(circle, innerFringeOfADiscLiesAcrossTheCentre) {
    circle ring;
    setRadii(ring, 0.3f, 0.0f);
    // The inner radius of 0 less the fringe's 0.02 gives -0.02, which puts the point for angle 0
    // on the opposite side of the centre.
    EXPECT_FLOAT_EQ(ring.innerFringe[0].x, -0.02f);
    EXPECT_NEAR(ring.innerFringe[0].y, 0.0f, 1e-9f);
}

struct fractionCase {
    int segments;
    float fraction;
    int drawn;
};

std::string fractionName(const ::testing::TestParamInfo<fractionCase>& info) {
    return "segments" + std::to_string(info.param.segments) + "_fraction" + numberName(info.param.fraction);
}

class fractionSegments : public ::testing::TestWithParam<fractionCase> {};

// A started segment counts as a whole one: 35 * 0.3 = 10.5 gives 11, and 14 * 0.01 = 0.14 gives 1.
// The count is held between 0 and the ring's segments, so -0.5 gives 0 and 6.6 gives 14.
TEST_P(fractionSegments, coversTheLeadingSegmentsRoundedUp) {
    fractionCase c = GetParam();
    circle ring;
    setSegments(ring, c.segments);
    EXPECT_EQ(segmentsDrawn(ring, c.fraction), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(circle, fractionSegments,
                         ::testing::Values(fractionCase{14, 0.5f, 7}, fractionCase{35, 0.5f, 18},
                                           fractionCase{35, 0.3f, 11}, fractionCase{35, 0.6f, 21},
                                           fractionCase{35, 0.7f, 25}, fractionCase{14, 0.0f, 0},
                                           fractionCase{14, -0.5f, 0}, fractionCase{14, 1.0f, 14},
                                           fractionCase{35, 1.0f, 35}, fractionCase{14, 6.6f, 14},
                                           fractionCase{14, 0.01f, 1}),
                         fractionName);

// A drawn arc ends where its segment count says: just before the end of the last segment the
// ring is black, just after it the background shows. Every drawing operation follows the count.
class arcEnd : public circleDrawing, public ::testing::WithParamInterface<fractionCase> {};

TEST_P(arcEnd, inEveryDrawingOperation) {
    fractionCase c = GetParam();
    void (*draws[])(circle&, float) = {drawSolid, drawSolidImmediate, drawFeathered};
    // Each operation gets a cleared plane and a new ring, so neither pixels nor a list carry over
    // from the one before.
    for (auto draw : draws) {
        viewFlatPlane();
        circle ring;
        setSegments(ring, c.segments);
        setRadii(ring, 0.8f, 0.4f);
        draw(ring, c.fraction);
        // With 35 segments and fraction 0.3 the arc ends at 11 * 0.18 = 1.98, not at 0.3 * 6.3 =
        // 1.89. The samples at 1.95 and 2.01 tell the two apart. Radius 0.6 is midway across the
        // ring, clear of its edges.
        float end = c.drawn * (6.3f / c.segments);
        EXPECT_EQ(greyAtPolar(0.6f, end - 0.03f), 0) << "fraction " << c.fraction;
        EXPECT_NEAR(greyAtPolar(0.6f, end + 0.03f), backgroundGrey, 1) << "fraction " << c.fraction;
        EXPECT_EQ(greyAtPolar(0.6f, 0.03f), 0) << "fraction " << c.fraction;
    }
}

INSTANTIATE_TEST_SUITE_P(circle, arcEnd,
                         ::testing::Values(fractionCase{14, 0.5f, 7}, fractionCase{35, 0.3f, 11},
                                           fractionCase{35, 0.5f, 18}, fractionCase{35, 0.7f, 25}),
                         fractionName);

TEST_F(circleDrawing, fractionZeroDrawsNothing) {
    circle ring;
    setRadii(ring, 0.8f, 0.0f);
    drawSolid(ring, 0.0f);
    drawSolidImmediate(ring, 0.0f);
    drawFeathered(ring, 0.0f);
    // Both points lie inside the 0.8 disc, so any segment drawn over them would turn them black.
    EXPECT_NEAR(greyAt(0.4f, 0.1f), backgroundGrey, 1);
    EXPECT_NEAR(greyAt(0.0f, 0.0f), backgroundGrey, 1);
    EXPECT_EQ(ring.displayList, -1);
}

TEST_F(circleDrawing, defaultDiscDrawnWholeIsFilledToRadiusTenth) {
    circle ring;
    drawSolid(ring, 1.0f);
    EXPECT_NE(ring.displayList, -1);
    EXPECT_EQ(greyAt(0, 0), 0);
    for (float a : {0.3f, 1.7f, 3.2f, 4.9f}) {
        // The samples lie on either side of the radius 0.1. The disc is a polygon whose sides come
        // in to 0.1 * cos(0.225), about 0.0975, so 0.085 is still inside at every angle.
        EXPECT_EQ(greyAtPolar(0.085f, a), 0) << a;
        EXPECT_NEAR(greyAtPolar(0.115f, a), backgroundGrey, 1) << a;
    }
}

TEST_F(circleDrawing, fullDrawReplaysTheFirstShapeUntilTheSegmentsChange) {
    circle ring;
    drawSolid(ring, 1.0f);
    int list = ring.displayList;

    viewFlatPlane();
    // New radii change the points but not the recorded list, so the next full draw still shows the
    // 0.1 disc.
    setRadii(ring, 0.4f, 0.3f);
    EXPECT_EQ(ring.displayList, list);
    drawSolid(ring, 1.0f);
    EXPECT_EQ(greyAt(0, 0), 0) << "the old disc";
    EXPECT_NEAR(greyAt(0.35f, 0), backgroundGrey, 1);

    viewFlatPlane();
    // 14 * 0.99 = 13.86 rounds up to all 14 segments, yet a fraction below 1 bypasses the list and
    // so shows the new radii.
    drawSolid(ring, 0.99f);
    EXPECT_NEAR(greyAt(0, 0), backgroundGrey, 1) << "the new ring";
    EXPECT_EQ(greyAt(0.35f, 0), 0);

    viewFlatPlane();
    setSegments(ring, 35);
    EXPECT_EQ(ring.displayList, -1);
    EXPECT_EQ(ring.segments, 35);
    EXPECT_EQ(ring.outerRadius, 0.1f);
    EXPECT_EQ(ring.innerRadius, 0.0f);
    EXPECT_NEAR(radiusOf(ring.outerRing[20]), 0.1f, 1e-7f);
    drawSolid(ring, 1.0f);
    EXPECT_NE(ring.displayList, -1);
    EXPECT_NE(ring.displayList, list);
    EXPECT_EQ(greyAt(0, 0), 0) << "a new 0.1 disc";
    EXPECT_NEAR(greyAt(0.2f, 0), backgroundGrey, 1);
}

// An unchanged count is no shortcut in setSegments: the caller has to set the radii again each
// time, or gets the small default disc.
TEST_F(circleDrawing, settingTheSameSegmentCountStillForgetsTheListAndTheRadii) {
    circle ring;
    setSegments(ring, 35);
    setRadii(ring, 0.4f, 0.3f);
    viewFlatPlane();
    drawSolid(ring, 1.0f);
    int list = ring.displayList;
    setSegments(ring, 35);  // what every arc flash does
    EXPECT_EQ(ring.displayList, -1);
    EXPECT_EQ(ring.outerRadius, 0.1f);
    EXPECT_EQ(ring.innerRadius, 0.0f);
    viewFlatPlane();
    drawSolid(ring, 1.0f);
    EXPECT_NE(ring.displayList, list);
    EXPECT_EQ(greyAt(0, 0), 0) << "a 0.1 disc, not the old ring";
    EXPECT_NEAR(greyAt(0.35f, 0), backgroundGrey, 1);
}

TEST_F(circleDrawing, listTakesTheColourOfEachReplay) {
    circle ring;
    setRadii(ring, 0.3f, 0.0f);
    glColor3f(1, 0, 0);
    // The first draw records the list under red and the second replays it under green. A colour
    // stored in the list would turn the second disc red again.
    drawSolid(ring, 1.0f);
    glColor3f(0, 1, 0);
    drawSolid(ring, 1.0f);
    auto p = pixelAt(512, 384);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
}

TEST_F(circleDrawing, fractionAboveOneDrawsTheWholeRingWithoutTheList) {
    circle ring;
    setRadii(ring, 0.5f, 0.0f);
    drawSolid(ring, 6.6f);
    EXPECT_EQ(ring.displayList, -1);
    // The sample at 6.1 falls in the last of the 14 segments, which runs from 5.85 to 6.3.
    for (float a : {0.2f, 2.0f, 4.0f, 6.1f}) EXPECT_EQ(greyAtPolar(0.4f, a), 0) << a;
}

TEST_F(circleDrawing, featheredFringesScaleWhatLiesUnderThemBySevenTenths) {
    circle ring;
    setRadii(ring, 0.5f, 0.3f);
    glColor3f(0, 0, 0);
    drawFeathered(ring, 1.0f);
    const int darkened = 125;  // 178 × 0.7
    float step = 6.3f / 14;
    // Samples sit just past a segment's start, where the edge is still near its full radius.
    // Halfway along, the outer fringe comes in to 0.52 * cos(0.225), about 0.507, and a sample at
    // 0.51 would miss it.
    for (float a : {step + 0.02f, 5 * step + 0.02f, 10 * step + 0.02f}) {
        EXPECT_EQ(greyAtPolar(0.4f, a), 0) << a;
        EXPECT_NEAR(greyAtPolar(0.51f, a), darkened, 2) << a;
        EXPECT_NEAR(greyAtPolar(0.29f, a), darkened, 2) << a;
        EXPECT_NEAR(greyAtPolar(0.54f, a), backgroundGrey, 1) << a;
        EXPECT_NEAR(greyAtPolar(0.26f, a), backgroundGrey, 1) << a;
    }
    EXPECT_NEAR(greyAt(0, 0), backgroundGrey, 1);
}

TEST_F(circleDrawing, featheredEndsUnblendedWithTheMultiplyingFunctionAndGreyColour) {
    for (float fraction : {0.0f, 0.5f, 1.0f}) {
        viewFlatPlane();
        // Switched on beforehand, so that finding it off afterwards is the work of drawFeathered.
        glEnable(GL_BLEND);
        circle ring;
        drawFeathered(ring, fraction);
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << fraction;
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        // This pair gives source * destination + destination * source alpha. With grey 0.7 and
        // alpha 0 that leaves 0.7 of what was there. The function stays set even when the fraction
        // is 0.
        EXPECT_EQ(source, GL_DST_COLOR) << fraction;
        EXPECT_EQ(destination, GL_SRC_ALPHA) << fraction;
        // At fraction 0 nothing is drawn, and the current colour is left unchecked.
        if (fraction > 0) {
            float colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            EXPECT_FLOAT_EQ(colour[0], 0.7f);
            EXPECT_FLOAT_EQ(colour[3], 0.0f);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
