// What each effect shows over the grey picture at telling moments of its life, in the show's view.
#include "effects/effects.h"
#include "primitives/circle.h"
#include "tests/effects/plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const int black = 0;
const int white = 255;
const int grey = backgroundGrey;

class effectPicture : public ::testing::Test {
protected:
    void SetUp() override {
        viewEffectPlane();
        setSegments(effectCircle, 14);
    }
    void draw(int type, float p) {
        glPushMatrix();
        renderEffect(type, p, 0.0f, 1.0f);
        glPopMatrix();
    }
    void redraw(int type, float p) {
        viewEffectPlane();
        draw(type, p);
    }
};

// A probe: the point (x, y) of the effects' plane shows this red value, within one level.
struct probe {
    double x;
    double y;
    int red;
};

void expectProbes(std::initializer_list<probe> probes, const char* what) {
    for (const probe& q : probes)
        EXPECT_NEAR(greyInView(q.x, q.y), q.red, 1) << what << " at (" << q.x << ", " << q.y << ")";
}

TEST_F(effectPicture, pieCoverGrowsFromNothingThroughTheUpperHalfToAll) {
    draw(pieCover, 0.0f);
    EXPECT_EQ(pixelsChanged(), 0);

    redraw(pieCover, 0.5f);  // 7 of 14 segments: the upper half disc
    expectProbes({{-1.2, 0.6, black},
                  {0, 0.3, black},
                  {1.2, 0.6, black},
                  {-1.2, -0.6, grey},
                  {0, -0.3, grey},
                  {1.2, -0.6, grey},
                  {-1.5, -0.1, grey}},
                 "at 0.5");

    redraw(pieCover, 1.0f);
    expectProbes(
        {{-1.6, -1.2, black}, {1.6, -1.2, black}, {1.6, 1.2, black}, {-1.6, 1.2, black}, {0, 0, black}},
        "at 1");
}

TEST_F(effectPicture, pieUncoverTakesTheDiscBack) {
    draw(pieUncover, 0.25f);  // 11 of 14 segments, to 4.95 rad
    expectProbes({{0, 0.8, black}, {-0.8, 0, black}, {0, -0.8, black}, {0.6, -0.6, grey}}, "at 0.25");
    redraw(pieUncover, 1.0f);
    EXPECT_EQ(pixelsChanged(), 0);
}

TEST_F(effectPicture, ringUnwindStartsWithAnEmptyCentreAndEndsWithNothing) {
    draw(ringUnwind, 0.0f);
    // Ring 0 is empty, ring 1 (radius 0.06 to 0.16) an arc of 3 of 14 segments, 5 to 33 full.
    EXPECT_NEAR(greyInView(0, 0), grey, 1);
    EXPECT_EQ(greyInViewPolar(0.11, 0.5), black);
    EXPECT_NEAR(greyInViewPolar(0.11, 1.6), grey, 1);
    // Ring 3 (0.18 to 0.28): 9 of 14 segments, to 4.05 rad.
    EXPECT_EQ(greyInViewPolar(0.23, 3.9), black);
    EXPECT_NEAR(greyInViewPolar(0.23, 4.2), grey, 1);
    for (double a : {0.3, 2.0, 4.0, 5.5})
        for (double r : {0.5, 1.0, 1.4}) EXPECT_EQ(greyInViewPolar(r, a), black) << r << ", " << a;
    EXPECT_EQ(greyInView(1.6, 1.2), black);

    redraw(ringUnwind, 1.0f);
    EXPECT_EQ(pixelsChanged(), 0);
}

TEST_F(effectPicture, ringBurstOpensFromASmallDiscOutOfView) {
    draw(ringBurst, 0.0f);
    expectProbes({{0, 0, black}, {0.15, 0, black}, {0, -0.15, black}, {0.3, 0, grey}}, "at 0");
    redraw(ringBurst, 0.5f);  // from 1.3 to 1.85
    expectProbes({{0, 0, grey}, {1.0, 0, grey}, {1.5, 0, black}, {0, 1.2, grey}, {-1.5, 0, black}}, "at 0.5");
    redraw(ringBurst, 1.0f);
    EXPECT_EQ(pixelsChanged(), 0);
}

TEST_F(effectPicture, arcStackAddsLeftHalfRingsFromTheRight) {
    draw(arcStack, 0.0f);
    EXPECT_EQ(pixelsChanged(), 0);

    redraw(arcStack, 0.05f);  // one, centred at (1.3, 0), opening towards +x
    expectProbes({{1.15, 0, black},
                  {1.2, 0.1, black},
                  {1.2, -0.1, black},
                  {1.3, 0, grey},
                  {1.45, 0, grey},
                  {1.4, 0.1, grey},
                  {0.95, 0, grey}},
                 "at 0.05");

    redraw(arcStack, 0.85f);  // nine, the last centred at -0.3
    expectProbes({{-0.45, 0, black}, {-0.65, 0, grey}}, "at 0.85");
    redraw(arcStack, 1.0f);  // ten, the last centred at -0.5
    expectProbes({{-0.65, 0, black}, {-0.85, 0, grey}}, "at 1");
}

TEST_F(effectPicture, barTurnAtHalfShowsBarsOneAndThreeFacingTheViewer) {
    draw(barTurn, 0.5f);
    // Bars 1 and 3 at -0.95 and -0.15 face the viewer across their full 0.4 width, top to bottom.
    for (double x : {-1.1, -0.95, -0.8, -0.3, -0.15, 0.0})
        for (double y : {-1.1, 0.0, 1.1}) EXPECT_EQ(greyInView(x, y), black) << x << ", " << y;
    // Bars 0, 2 and 4 are edge-on: in perspective only slivers, and nothing beyond them.
    for (double x : {-0.7, -0.42, 0.1, 0.4, 0.8, 1.5}) EXPECT_NEAR(greyInView(x, 0), grey, 1) << x;
    redraw(barTurn, 0.0f);
    EXPECT_EQ(pixelsChanged(), 0);
}

TEST_F(effectPicture, ringOrbitCirclesTheCentre) {
    draw(ringOrbit, 0.0f);
    expectProbes({{0.65, 0, black},
                  {-0.65, 0, black},
                  {0.5, 0, grey},
                  {0, 0.65, grey},
                  {0.78, 0, grey},
                  {0.22, 0, grey}},
                 "at 0");
    redraw(ringOrbit, 0.25f);
    expectProbes({{0, 0.65, black}, {0, -0.65, black}, {0.65, 0, grey}, {-0.65, 0, grey}}, "at 0.25");
}

TEST_F(effectPicture, stripeFlashBrightensAtFirstAndChangesNothingPastItsFade) {
    draw(stripeFlash, 0.0f);
    expectProbes({{0, 0.1, white}, {0, 0.25, grey}, {0.5, 0.1, grey}}, "at 0");
    redraw(stripeFlash, 0.5f);  // brightens by 1.6 - sin 0.5
    EXPECT_NEAR(greyInView(0, 0.25), int(grey * (1.6 - std::sin(0.5))), 2);
    for (float p : {0.65f, 0.7f, 1.0f}) {
        redraw(stripeFlash, p);
        EXPECT_EQ(pixelsChanged(), 0) << p;
    }
}

TEST_F(effectPicture, arcFlashBrightensThreeArcsThenNothingFromSevenTenths) {
    draw(arcFlash, 0.0f);
    EXPECT_EQ(greyInViewPolar(0.65, 1.0), white);
    EXPECT_NEAR(greyInViewPolar(0.65, 5.0), grey, 1);
    // The turns add up: the second arc (0.5 to 0.75) runs from 90° for 11 segments, the third
    // (0.55 to 0.6) from 180° for 25.
    EXPECT_EQ(greyInViewPolar(0.52, 2.5), white);
    EXPECT_NEAR(greyInViewPolar(0.52, 1.0), grey, 1);
    EXPECT_EQ(greyInViewPolar(0.575, 5.0), white);
    EXPECT_NEAR(greyInViewPolar(0.575, 1.45), grey, 1);
    EXPECT_NEAR(greyInView(0, 0), grey, 1);
    for (float p : {0.7f, 0.8f, 1.0f}) {
        redraw(arcFlash, p);
        EXPECT_EQ(pixelsChanged(), 0) << p;
    }
}

TEST_F(effectPicture, afterArcFlashRingEffectsUseThirtyFiveSegments) {
    draw(pieCover, 0.5f);
    EXPECT_NEAR(greyInView(-1.5, -0.1), grey, 1) << "7 of 14 segments end just past pi";
    redraw(arcFlash, 0.9f);
    redraw(pieCover, 0.5f);
    EXPECT_EQ(greyInView(-1.5, -0.1), black) << "18 of 35 segments reach 3.24 rad";
    EXPECT_EQ(effectCircle.segments, 35);
}

// Every changed pixel shows one of the given brightenings (tiles that tumble over a neighbour
// brighten twice).
void expectEveryChangedPixelIn(std::initializer_list<int> reds, int atLeast) {
    std::vector<uint8_t> frame = wholeFrame();
    int changed = 0, wrong = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        if (frame[i] == grey) continue;
        changed++;
        bool known = false;
        for (int red : reds) known = known || std::abs(frame[i] - red) <= 1;
        if (!known) wrong++;
    }
    EXPECT_GE(changed, atLeast);
    EXPECT_EQ(wrong, 0);
}

TEST_F(effectPicture, tileFlipPulsesOnce) {
    const int most = 1024 * 768 * 3 / 4;
    draw(tileFlip, 0.0f);  // alpha 0.2
    expectEveryChangedPixelIn({int(grey * 1.2), white}, most);
    // Each row leans 3 degrees more than the one below: the upper rows already overlap their
    // neighbours (brightened twice) far more than the lowest visible ones.
    std::vector<uint8_t> frame = wholeFrame();
    int upperWhite = 0, lowerWhite = 0;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) {
            bool isWhite = frame[(size_t(y) * 1024 + x) * 4] == white;
            if (y > 576) upperWhite += isWhite;
            if (y < 192) lowerWhite += isWhite;
        }
    EXPECT_GT(upperWhite, 1000);
    EXPECT_GT(upperWhite, 3 * lowerWhite);
    redraw(tileFlip, 0.25f);  // alpha clamped to 1: doubled, clamped to white; tumbled far apart
    expectEveryChangedPixelIn({white}, 1024 * 768 / 3);
    redraw(tileFlip, 0.75f);  // alpha clamped to 0
    EXPECT_EQ(pixelsChanged(), 0);
    // The pulse is over where the alpha first reaches 0 (p = 0.5323): the formula's rise for the
    // last 3 % (alpha 0.2 at p = 1) shows nothing.
    for (float p : {0.54f, 0.97f, 0.985f, 1.0f}) {
        redraw(tileFlip, p);
        EXPECT_EQ(pixelsChanged(), 0) << "at " << p;
    }
    redraw(tileFlip, 0.53f);  // just before: still a faint brightening
    EXPECT_GT(pixelsChanged(), 0);
}

TEST_F(effectPicture, gridLinesDarkenOnlyAlongVerticalLinesInThisFrame) {
    draw(gridLines, 0.0f);
    // In the plane frame the horizontal lines lie at y 1.9 and up, out of view.
    int row = effectRow(0.3);
    auto darkest = [&](double x) {
        int least = 255;
        for (int dx = -2; dx <= 2; dx++) least = std::min(least, pixelAt(effectColumn(x) + dx, row)[0]);
        return least;
    };
    for (double x : {-1.505, -0.705, 0.095, 0.995}) EXPECT_NEAR(darkest(x), int(grey * 0.7), 2) << x;
    for (double x : {-1.455, -0.655, 0.145, 1.045}) EXPECT_NEAR(darkest(x), grey, 1) << x;
}

TEST_F(effectPicture, stripeShadeLaysTenSlantedBands) {
    draw(stripeShade, 0.0f);
    int shaded = int(grey * 0.95 + 0.5);
    expectProbes({{0, 0.22, shaded},
                  {0, 0.42, grey},
                  {0, 0.62, shaded},
                  {-2.2 + 4 * 0.2, -1.7 + 0.4 + 0.08 + 0.1, shaded}},
                 "bands");
}

}  // namespace
