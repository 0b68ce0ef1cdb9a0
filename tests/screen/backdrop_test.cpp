#include "screen/screen.h"
#include "show/show.h"
#include "tests/effects/plane.h"
#include "tests/support/casename.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The band as it shows across the middle row of the frame. Left of its darkest line the band
// darkens by about a tenth of a level per pixel, right of it by almost a level: the darkest line
// is the right end of the darkest run.
struct bandProfile {
    int darkestColumn;
    int darkestRed;
};

bandProfile middleRow() {
    bandProfile b = {-1, 256};
    for (int x = 0; x < 1024; x++) {
        int red = pixelAt(x, 384)[0];
        if (red <= b.darkestRed) b = {x, red};
    }
    return b;
}

struct swayCase {
    float time;
    double left;  // left edge of the band, in the effects' plane
};

class backdrop : public ::testing::TestWithParam<swayCase> {};

TEST_P(backdrop, bandIsUnchangedAtItsEdgesAndDarkestOneUnitIn) {
    swayCase c = GetParam();
    viewEffectPlane();
    showTime = c.time;
    drawBackdrop(1.5f);
    double darkest = c.left + 1.0, right = c.left + 1.4;

    EXPECT_NEAR(greyInView(c.left - 0.02, 0), backgroundGrey, 1);
    EXPECT_LT(greyInView(c.left + 0.04, 0), backgroundGrey - 1);
    EXPECT_LT(greyInView(right - 0.04, 0), backgroundGrey - 1);
    EXPECT_NEAR(greyInView(right + 0.02, 0), backgroundGrey, 1);
    bandProfile b = middleRow();
    EXPECT_NEAR(b.darkestColumn, effectColumn(darkest), 2);
    // Along x = 1 the alpha runs from 0.4 at the bottom to 0.8 at the top, 4 units up; the middle
    // row lies 1.76 up the band.
    EXPECT_NEAR(b.darkestRed, backgroundGrey * (0.4 + 0.4 * 1.76 / 4), 2);
    EXPECT_GT(greyInView(darkest, 1.1), greyInView(darkest, -1.1)) << "darker at the bottom";
}

INSTANTIATE_TEST_SUITE_P(screen, backdrop,
                         ::testing::Values(swayCase{0.0f, -0.62}, swayCase{1.5707964f, -0.52},
                                           swayCase{4.712389f, -0.72}),
                         [](const auto& info) { return "time" + numberName(info.param.time); });

TEST(backdropState, leavesTheBlendOnTheDepthClearedAndTheBandsFrame) {
    viewEffectPlane();
    glEnable(GL_DEPTH_TEST);
    glRectf(-1, -1, 1, 1);  // something nearer than the far plane in the depth buffer
    glDisable(GL_DEPTH_TEST);
    showTime = 0;
    drawBackdrop(1.5f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_DST_COLOR);
    EXPECT_EQ(destination, GL_SRC_ALPHA);
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[3], 0.8f);
    EXPECT_EQ(colour[0], 0.0f);
    float depth = 0;
    glReadPixels(512, 384, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], -0.62f);
    EXPECT_FLOAT_EQ(m[13], -1.76f);
    EXPECT_FLOAT_EQ(m[14], -1.21f);
    EXPECT_EQ(m[0], 1.0f);
}

}  // namespace
