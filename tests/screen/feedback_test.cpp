/*
 * Checks the feedback texture's creation and the strips drawn from it by reading pixels back. The
 * fixture fills the texture with colours that encode texel positions, draws the strips over the
 * plain background, and each strip test compares the colours on screen with those expected from
 * the texture coordinates at that pixel. The texture must be filled before the strips are drawn.
 */
#include "screen/screen.h"
#include "tests/effects/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const float showShift = 0.0108571425f;  // 0.076 / 7, the strips' shift in the show

TEST(feedbackTexture, isANewSquareOf1024WithLinearFiltersAndRepeat) {
    useOffscreenGl();
    // Two calls show that each makes a new name. The second texture is expected to be left bound,
    // and the size, filter and wrap queries below read whatever is bound.
    unsigned first = createFeedbackTexture();
    unsigned name = createFeedbackTexture();
    EXPECT_NE(name, 0u);
    EXPECT_NE(name, first);
    GLint bound = 0, width = 0, height = 0, format = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1024);
    // Old GL accepts a plain component count as internal format, so either answer is accepted.
    EXPECT_TRUE(format == 4 || format == GL_RGBA) << "four components";
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(wrapT, GL_REPEAT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A texture whose red tells the texel column, coarsely (column / 4) or finely (column mod 256), and
// whose green tells the texel row (row / 4).
class feedbackStrips : public ::testing::Test {
protected:
    unsigned texture = 0;
    void SetUp() override {
        viewFlatPlane();
        texture = createFeedbackTexture();
        // With nothing bound, the strips show the ramp only if drawFeedbackGrid binds the texture
        // it is given.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The coarse ramp is unambiguous over the full width but moves one level per four texels; the
    // fine one resolves single texels but repeats every 256. Column 600 gives 150 coarse and 88
    // fine.
    void fillRamp(bool fine) {
        std::vector<uint8_t> ramp(1024 * 1024 * 4);
        for (int y = 0; y < 1024; y++)
            for (int x = 0; x < 1024; x++) {
                uint8_t* t = &ramp[(size_t(y) * 1024 + x) * 4];
                t[0] = uint8_t(fine ? x % 256 : x / 4);
                t[1] = uint8_t(y / 4);
                t[2] = 0;
                t[3] = 255;
            }
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1024, 1024, GL_RGBA, GL_UNSIGNED_BYTE, ramp.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void drawStrips(int count, int mode, float shift) {
        beginOverlay();
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        drawFeedbackGrid(count, mode, shift, texture);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        endOverlay();
    }
};

// Red the coarse ramp shows at texture coordinate u, wrapped by the repeat mode.
double redOf(double u) { return (u - std::floor(u)) * 256 - 0.5; }

// Texel column (between texel centres) that coordinate u samples, modulo 256: the fine ramp's red.
double fineRedOf(double u) {
    // Texel centres lie at half texels, hence the 0.5. Using floor also brings a negative s into
    // range: u = 0 gives -0.5, which becomes 255.5.
    double s = u * 1024 - 0.5;
    return s - 256 * std::floor(s / 256);
}

// Ten strips of 102 pixels cover columns 0 to 1019, and rows 100 to 667 span coordinates 0 to
// 0.58. Row 400 thus expects 300.5 / 568 * 0.58 * 256 - 0.5, about 78. The last two loops check
// that nothing is drawn just past these limits.
TEST_F(feedbackStrips, tenStripsWithoutShiftShowTheLower58PercentEvenly) {
    fillRamp(false);
    drawStrips(10, 0, 0.0f);
    for (int x = 0; x < 1016; x += 7)
        for (int y : {100, 250, 400, 550, 667}) {
            auto p = pixelAt(x, y);
            EXPECT_NEAR(p[0], redOf((x + 0.5) / 1020), 2) << x << ", " << y;
            EXPECT_NEAR(p[1], (y + 0.5 - 100) / 568 * 0.58 * 256 - 0.5, 2) << x << ", " << y;
        }
    for (int x : {1020, 1023}) EXPECT_NEAR(pixelAt(x, 400)[0], backgroundGrey, 1) << "column " << x;
    for (int y : {99, 668}) EXPECT_NEAR(pixelAt(500, y)[1], backgroundGrey, 1) << "row " << y;
}

// The shift moves only a strip's left coordinate, by i times showShift, while the right one stays
// at (i + 1) / 20. Strip 4 still spans 0.05 - 0.0434 = 0.0066 forwards; strip 5 spans 0.05 -
// 0.0543 = -0.0043 and so runs backwards.
TEST_F(feedbackStrips, twentyStripsWithTheShowsShiftMirrorFromStripFive) {
    fillRamp(true);
    drawStrips(20, 0, showShift);
    for (int i = 0; i < 20; i++) {
        double u0 = double(float(i) / 20 + float(i) * showShift);
        double u1 = double(float(i + 1) / 20);
        // Strips are 1020 / 20 = 51 pixels wide; these columns stay well clear of the seams.
        int left = 51 * i + 12, right = 51 * i + 38;
        auto uAt = [&](int x) { return u0 + (u1 - u0) * (x + 0.5 - 51 * i) / 51; };
        for (int x : {left, 51 * i + 25, right}) {
            double red = fineRedOf(uAt(x));
            if (red > 254.5) continue;  // between texel 255 and 256 the ramp falls back to 0
            EXPECT_NEAR(pixelAt(x, 400)[0], red, 1.5) << "strip " << i << ", column " << x;
        }
        // Numbers the 256-texel run a column samples. Left and right reds can be compared only
        // within one run, since the fine ramp drops to 0 between runs.
        auto block = [&](int x) { return std::floor((uAt(x) * 1024 - 0.5) / 256); };
        if (block(left) == block(right)) {
            int leftRed = pixelAt(left, 400)[0], rightRed = pixelAt(right, 400)[0];
            if (i < 5)
                EXPECT_LT(leftRed, rightRed) << "strip " << i << " runs forwards";
            else
                EXPECT_GT(leftRed, rightRed) << "strip " << i << " is mirrored";
        }
    }
    EXPECT_NEAR(pixelAt(1021, 400)[0], backgroundGrey, 1);
}

TEST_F(feedbackStrips, modeOneRaisesTheTopLeftCornerOfEachStrip) {
    fillRamp(false);
    drawStrips(10, 1, 0.0f);
    // Green expected where the coordinate is 0.7 at the raised corner and 0.58 at the other: about
    // 179 and 148. Columns 103 and 202 lie just inside strip 1, which covers 102 to 203.
    double topLeft = 0.7 * 256, topRight = 0.58 * 256;
    EXPECT_NEAR(pixelAt(103, 667)[1], topLeft, 6);
    EXPECT_NEAR(pixelAt(202, 667)[1], topRight, 6);
    EXPECT_NEAR(pixelAt(150, 100)[1], 0, 2);
}

}  // namespace
