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
    auto p = pixelAt(512, 384);
    EXPECT_NEAR(p[0], 179, 1);
    EXPECT_NEAR(p[1], 179, 1);
    EXPECT_NEAR(p[2], 179, 1);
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
