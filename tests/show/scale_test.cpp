// The show at render scale 2: the same picture, every length the script gives GL in pixels doubled.
// Frames at scale 2 are reduced 2 × 2 (the mean of each block) and set beside the frames at scale 1.
#include "tests/show/golden_shots.h"
#include "tests/show/show_support.h"
#include "tests/support/edges.h"
#include "tests/world/fixtures.h"

#include "screen/screen.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// RGB, bottom row first.
struct frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    int at(int x, int y, int channel) const { return rgb[(size_t(y) * width + x) * 3 + channel]; }
};

frame readDrawable() {
    readyForCopy();  // a multisampled drawable resolved, so that it can be read
    frame f;
    f.width = drawableWidth();
    f.height = drawableHeight();
    f.rgb.resize(size_t(f.width) * f.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.width, f.height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    return f;
}

// Each n × n block of f as its mean, rounded.
frame reduced(const frame& f, int n) {
    frame r;
    r.width = f.width / n;
    r.height = f.height / n;
    r.rgb.resize(size_t(r.width) * r.height * 3);
    for (int y = 0; y < r.height; y++)
        for (int x = 0; x < r.width; x++)
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int dy = 0; dy < n; dy++)
                    for (int dx = 0; dx < n; dx++) sum += f.at(x * n + dx, y * n + dy, c);
                r.rgb[(size_t(y) * r.width + x) * 3 + c] = uint8_t((sum + n * n / 2) / (n * n));
            }
    return r;
}

// Per-channel differences of two frames of one size: their mean and 99th percentile.
struct difference {
    double mean = 0;
    int p99 = 0;
};
difference compare(const frame& a, const frame& b) {
    std::vector<int> counts(256, 0);
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i++) {
        int d = std::abs(int(a.rgb[i]) - int(b.rgb[i]));
        counts[size_t(d)]++;
        sum += d;
    }
    difference r;
    r.mean = sum / double(a.rgb.size());
    size_t below = 0;
    while (below + size_t(counts[size_t(r.p99)]) < size_t(0.99 * double(a.rgb.size())))
        below += size_t(counts[size_t(r.p99++)]);
    return r;
}

frame shotAt(const shot& s, float scale, int multisampling) {
    freshShow(scale, multisampling);
    for (int i = 0; i < s.stepCount; i++) frameAt(s.steps[i].order, s.steps[i].row, s.steps[i].seconds);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << s.name << " at scale " << scale;
    return readDrawable();
}

// Measured on Mesa 22.3 llvmpipe over the sixteen shots: at most a mean of 1.50 and a p99 of 46
// plain, 1.91 and 46 multisampled (order 5, rows 0-29; an earlier drawing of the worlds reached 1.76
// and 2.25): the tolerances leave room above them for the worlds as they grow.
// Edges land on half pixels of the scale-1 grid, so a reduced edge pixel is a blend where scale 1
// drew all or nothing: the edges are about 1 % of a picture, which the p99 reaches. The line grid of
// orders 4-5 and 10-11 is a hairline at every scale (GL draws any width below 1.5 one pixel wide),
// so reduced it darkens half as much: 27 levels on some 6 % of those pictures, which sets their p99
// and most of their mean. Multisampling smooths every polygon edge besides, not only the lines.
const double meanTolerance = 2.1, multisampledMeanTolerance = 2.7;
const int p99Tolerance = 56, multisampledP99Tolerance = 63;

// The shots drawn multisampled too: a title, a camera scene with the grid, the strips, a spin.
const char* const multisampledShots[] = {"title-order2-tidewright", "order5-style1-no-markers",
                                         "order8-ten-strips", "order13-spin-ring-orbit"};

bool multisampledToo(const shot& s) {
    for (const char* name : multisampledShots)
        if (std::string(name) == s.name) return true;
    return false;
}

TEST(scale, everyGoldenShotAtScaleTwoReducedIsTheShotAtScaleOne) {
    std::vector<frame> one, two, smooth;
    for (const shot& s : shots) one.push_back(shotAt(s, 1, 0));
    for (const shot& s : shots) two.push_back(shotAt(s, 2, 0));
    for (const shot& s : shots)
        if (multisampledToo(s)) smooth.push_back(shotAt(s, 2, 1));
    ASSERT_EQ(drawableSamples(), 4) << "the GL offers no multisampled drawable";
    size_t k = 0;
    for (size_t i = 0; i < one.size(); i++) {
        SCOPED_TRACE(shots[i].name);
        ASSERT_EQ(two[i].width, 2048);
        ASSERT_EQ(two[i].height, 1536);
        difference plain = compare(one[i], reduced(two[i], 2));
        std::printf("%-32s plain mean %.2f p99 %3d", shots[i].name, plain.mean, plain.p99);
        EXPECT_LE(plain.mean, meanTolerance);
        EXPECT_LE(plain.p99, p99Tolerance);
        if (multisampledToo(shots[i])) {
            difference multisampled = compare(one[i], reduced(smooth[k++], 2));
            std::printf("   multisampled mean %.2f p99 %3d", multisampled.mean, multisampled.p99);
            EXPECT_LE(multisampled.mean, multisampledMeanTolerance);
            EXPECT_LE(multisampled.p99, multisampledP99Tolerance);
        }
        std::printf("\n");
    }
}

// From scale 1.5 on the picture has 4 samples a pixel: where a slanted edge crosses a pixel, the
// pixel takes a shade between the two sides. Without them every pixel is one side or the other.
// Order 5, rows 0-29: world 0 tumbling, drawn without markers, so no smooth line softens an edge.
TEST(scale, multisampledEdgesAreSmoothWhereThePlainOnesAreStairStepped) {
    const shot& tumbling = shots[4];
    ASSERT_STREQ(tumbling.name, "order5-style1-no-markers");
    frame smooth = shotAt(tumbling, 2, 1);
    ASSERT_EQ(drawableSamples(), 4) << "the GL offers no multisampled drawable";
    frame plain = shotAt(tumbling, 2, 0);
    ASSERT_EQ(drawableSamples(), 0);
    edgecount withSamples = countEdges(smooth.rgb.data(), smooth.width, smooth.height, 3);
    edgecount without = countEdges(plain.rgb.data(), plain.width, plain.height, 3);
    std::printf("smooth steps: %.1f %% of %ld multisampled, %.1f %% of %ld plain\n",
                100 * withSamples.share(), withSamples.steps, 100 * without.share(), without.steps);
    EXPECT_GT(without.steps, 5000);
    EXPECT_LT(without.share(), 0.05) << "the measure tells a stair-stepped edge";
    EXPECT_GT(withSamples.share(), 0.4);
}

// The pixels of a row between x0 and x1: how many are black, and how dark they are together in
// pixels of black (each one's darkening of the 0.7 grey, 1 for black).
struct rowdark {
    int black = 0;
    double coverage = 0;
};
rowdark darkOf(const frame& f, int y, int x0, int x1) {
    rowdark r;
    for (int x = x0; x < x1; x++) {
        r.black += f.at(x, y, 1) < 20;
        r.coverage += std::max(0, 178 - f.at(x, y, 1)) / 178.0;
    }
    return r;
}

// A square's outline drawn by the marker pass alone: style 1 at time 0 squeezes the prism to
// nothing. The row through the square's middle crosses its left edge far from the corner discs.
// Blended, a smooth line's pixels are as dark as the line covers them.
rowdark leftOutline(float scale, bool blended) {
    freshShow(scale, 0);
    freshView(false);  // parallel: 320 pixels a GL unit at scale 1
    world w;
    giveBodies(w, 1);
    makeSquare(w.bodies[0], 100.0f, {0.9f, 0.5f, 0.1f}, 0.0f, 0.0f);  // 0.4 GL units: 128 pixels
    w.bodyStyle = 1;
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    renderWorld(w, 0.0f);
    glDisable(GL_BLEND);
    frame f = readDrawable();
    int middle = f.height / 2, edge = f.width / 2 - scaledPixels(128);
    return darkOf(f, middle, edge - scaledPixels(20), edge + scaledPixels(20));
}

TEST(scale, anOutlineIsTwiceAsWideAtScaleTwo) {
    // As the show draws it, unblended: the line's 4 s pixels and the one-pixel fringe of a smooth
    // line, all black.
    EXPECT_EQ(leftOutline(1, false).black, 5);
    EXPECT_EQ(leftOutline(2, false).black, 9);
    // Blended, the row's darkness is the line's width: 4, then 8.
    double one = leftOutline(1, true).coverage, two = leftOutline(2, true).coverage;
    EXPECT_NEAR(one, 4.0, 0.3);
    EXPECT_NEAR(two / one, 2.0, 0.05);
}

TEST(scale, theScriptGivesGlEveryPixelLengthTwiceOver) {
    freshShow(2, 0);
    GLint viewport[4], side[2];
    GLfloat width = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 2048);
    EXPECT_EQ(viewport[3], 1536);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 10.0f);  // the start-up width 5
    glBindTexture(GL_TEXTURE_2D, feedbackTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &side[1]);
    EXPECT_EQ(side[0], 2048);
    EXPECT_EQ(side[1], 2048);

    frameAt(6, 10, 50.0f);  // a camera scene: renderWorld's width 4
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 8.0f);
    glLoadIdentity();
    drawEffects(showEffects, 18, 0);  // the grid's hairline
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 0.02f);

    frameAt(8, 10, 62.0f);  // the feedback scene copies 2048 × 2048 and sets the viewport back
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 2048);
    EXPECT_EQ(viewport[3], 1536);
    glBindTexture(GL_TEXTURE_2D, feedbackTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &side[1]);
    EXPECT_EQ(side[0], 2048);
    EXPECT_EQ(side[1], 2048);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The mean of one channel over a rectangle of picture pixels [x0, x1) × [y0, y1).
double meanOf(const frame& f, int x0, int y0, int x1, int y1, int channel) {
    double sum = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) sum += f.at(x, y, channel);
    return sum / double((x1 - x0) * (y1 - y0));
}

TEST(scale, theStripsShowTheSameSlicesOfThePictureAtScaleTwo) {
    const shot& tenStrips = shots[8];
    ASSERT_STREQ(tenStrips.name, "order8-ten-strips");
    frame one = shotAt(tenStrips, 1, 0), two = reduced(shotAt(tenStrips, 2, 0), 2);
    for (int i = 0; i < 10; i++)  // strips of 102 picture pixels from y 100 to 668
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(meanOf(two, 102 * i + 2, 102, 102 * i + 100, 666, c),
                        meanOf(one, 102 * i + 2, 102, 102 * i + 100, 666, c), 2.0)
                << "strip " << i << " channel " << c;
    // The four columns right of the last strip stay the clear grey at both scales.
    EXPECT_NEAR(meanOf(two, 1020, 200, 1024, 568, 1), 178, 1);
    EXPECT_NEAR(meanOf(one, 1020, 200, 1024, 568, 1), 178, 1);
}

}  // namespace
