/*
 * Checks the GL state that beginOverlay sets up and endOverlay leaves behind, comparing both
 * matrices with copies read beforehand, so the order of the calls matters.
 */
#include "screen/screen.h"
#include "tests/effects/plane.h"

#include <gtest/gtest.h>

namespace {

void expectMatrix(GLenum which, const float* expected, const char* what) {
    float m[16];
    glGetFloatv(which, m);
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m[i], expected[i]) << what << " " << i;
}

TEST(overlay, bracketSetsPixelUnitsAndRestoresBothMatrices) {
    viewEffectPlane();
    glRotatef(20, 0, 0, 1);
    float projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Each switch starts opposite to the state checked after endOverlay, so those checks cannot
    // pass on leftovers.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    beginOverlay();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    expectMatrix(GL_MODELVIEW_MATRIX, modelview, "modelview kept inside");
    // Column by column, as GL returns it: x maps to x * 2 / 1024 - 1, so 0 gives -1, 512 gives 0
    // and 1024 gives 1.
    const float pixels[16] = {2.0f / 1024, 0, 0, 0, 0, 2.0f / 768, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    expectMatrix(GL_PROJECTION_MATRIX, pixels, "pixel projection");
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "the bracket opens without touching switches";

    // A pixel-unit quad lands on those pixels.
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(0, 0, 0);
    glRectf(10, 20, 30, 40);
    // Pixels count by their centres: 29.5 lies inside 10 to 30, 30.5 outside.
    EXPECT_EQ(pixelAt(10, 20)[0], 0);
    EXPECT_EQ(pixelAt(29, 39)[0], 0);
    EXPECT_NEAR(pixelAt(30, 39)[0], backgroundGrey, 1);
    EXPECT_NEAR(pixelAt(29, 40)[0], backgroundGrey, 1);
    // Switched back on so that endOverlay has to turn them off.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);

    endOverlay();
    expectMatrix(GL_PROJECTION_MATRIX, projection, "projection restored");
    expectMatrix(GL_MODELVIEW_MATRIX, modelview, "modelview restored");
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // A depth of 1 is GL's minimum: nothing pushed is left on either stack.
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
