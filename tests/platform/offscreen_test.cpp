// The offscreen backend's rehearsal drawable: small, of the drawable's own kind, and gone again.
#include "platform/offscreen.h"
#include "platform/platform.h"
#include "tests/support/offscreen_gl.h"

#include <gtest/gtest.h>

namespace {

// Two drawables count as the same kind when these seven values agree. Size is not among them, so a
// small rehearsal surface can still equal the full drawable.
struct kind {
    GLint red, green, blue, alpha, depth, stencil, samples;
    bool operator==(const kind& k) const {
        return red == k.red && green == k.green && blue == k.blue && alpha == k.alpha && depth == k.depth &&
               stencil == k.stencil && samples == k.samples;
    }
};

kind currentKind() {
    kind k = {};
    glGetIntegerv(GL_RED_BITS, &k.red);
    glGetIntegerv(GL_GREEN_BITS, &k.green);
    glGetIntegerv(GL_BLUE_BITS, &k.blue);
    glGetIntegerv(GL_ALPHA_BITS, &k.alpha);
    glGetIntegerv(GL_DEPTH_BITS, &k.depth);
    glGetIntegerv(GL_STENCIL_BITS, &k.stencil);
    glGetIntegerv(GL_SAMPLES, &k.samples);
    return k;
}

TEST(rehearsalDrawable, isSmallOfTheDrawablesKindAndLeavesTheDrawableAsItWas) {
    for (int multisampled : {0, 1}) {
        SCOPED_TRACE(multisampled ? "scale 2, multisampled" : "scale 1");
        // Closed first, so that openDisplay below runs with this pass's scale and multisampling
        // already set.
        closeDisplay();
        setDrawableScale(multisampled ? 2.0f : 1.0f);
        setMultisampling(multisampled);
        ASSERT_EQ(openDisplay(), nullptr);
        // Red marks the drawable, so that any of the rehearsal's blue that reached it would show
        // at the end.
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        kind drawable = currentKind();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);

        beginRehearsal();
        EXPECT_TRUE(currentKind() == drawable);
        GLint during[4];
        glGetIntegerv(GL_VIEWPORT, during);
        EXPECT_EQ(during[2], viewport[2]) << "the viewport stays the show's";
        glClearColor(0, 0, 1, 1);
        // glClear is not bounded by the viewport, so on a full-size drawable the blue would reach
        // (100, 100) too. That point therefore tells the small surface from the large one.
        glClear(GL_COLOR_BUFFER_BIT);
        readyForCopy();  // multisampled: the samples resolved for the reads
        EXPECT_EQ(pixelAt(10, 10), (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ(pixelAt(100, 100), (std::array<int, 3>{0, 0, 0})) << "64 x 48 pixels: nothing out here";
        endRehearsal();

        readyForCopy();
        EXPECT_EQ(pixelAt(10, 10), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pixelAt(100, 100), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The last pass leaves scale 2 behind, so the settings are put back for whatever opens the
    // display next in this process.
    closeDisplay();
    setDrawableScale(1);
    setMultisampling(1);
}

}  // namespace
