#include "app/app.h"
#include "app/offscreen.h"
#include "music/music.h"
#include "music/scripted.h"
#include "show/show.h"
#include "tests/support/offscreen_gl.h"

#include <gtest/gtest.h>

namespace {

class director : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        useOffscreenGl();
        prepareShow();
        startMusic();
    }
};

TEST_F(director, clearsToTheBackgroundGrey) {
    setMusicPosition(1, 10);
    directFrame();
    // The title draws its bands and the shadow band over the whole middle of the frame, so the
    // grey is read from the clear colour the frame was cleared with.
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.7f);
    EXPECT_FLOAT_EQ(clear[1], 0.7f);
    EXPECT_FLOAT_EQ(clear[2], 0.7f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(director, showTimeFollowsTheClock) {
    setClockMs(musicStartMs + 2500);
    directFrame();
    EXPECT_FLOAT_EQ(showTime, 2.5f);
}

TEST_F(director, orderFifteenAndTheModuleEndRaiseTheExit) {
    exitRequested = 0;
    setMusicPosition(14, 0);
    directFrame();
    EXPECT_EQ(exitRequested, 0);
    setMusicPosition(15, 0);
    directFrame();
    EXPECT_EQ(exitRequested, 1);
    exitRequested = 0;
    setMusicPosition(3, 0);
    setMusicEnded(1);
    directFrame();
    EXPECT_EQ(exitRequested, 1);
    setMusicEnded(0);
    exitRequested = 0;
}

}  // namespace
