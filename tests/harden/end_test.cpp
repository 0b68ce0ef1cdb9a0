// Where the show ends on modules that would not end it at order 15, on the headless backends: a
// module that jumps over order 15 ends as the later order is heard, one that never gets anywhere
// after 20 minutes of music.
#include <gtest/gtest.h>
#include <string>

#include "app/app.h"
#include "music/music.h"
#include "platform/offscreen.h"
#include "platform/platform.h"
#include "show/show.h"
#include "tests/support/output.h"

namespace {

const std::string fixtures = HARDEN_FIXTURES;

// Orders 0 to 14 of 64 rows at 0.63 s each, then a jump to order 16, heard at 9.404 s: by frame 565 at
// 60 frames a second, which the program presents as its last (the module plays on for 150 s more,
// through order 255).
TEST(showEnd, aModuleThatJumpsOverOrderFifteenEndsAsTheLaterOrderIsHeard) {
    int status = -1, presented = 0;
    setFrameSink([](const uint8_t*, int, int, int, void* user) { ++*static_cast<int*>(user); }, &presented);
    {
        caughtoutput greeting;  // "jojojo!" is not this test's output
        status = runShow((fixtures + "/skips-order-15.xm").c_str());
    }
    setFrameSink(nullptr, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(presented, 566);  // frames 0 to 565
}

// A first row that never ends (speed 65535): the show ends once 20 minutes of it are heard.
TEST(showEnd, aModuleThatGetsToNeitherOrderFifteenNorItsEndIsEndedAfterTwentyMinutes) {
    ASSERT_EQ(openDisplay(), nullptr);
    ASSERT_EQ(startShow((fixtures + "/speed-65535.xm").c_str()), nullptr);
    const double minutes20 = 1200 * 1000.0;
    struct moment {
        double ms;  // of music since the start
        int over;
    } moments[] = {{1000, 0}, {minutes20 - 1000.0 / 60, 0}, {minutes20, 1}};
    for (const moment& m : moments) {
        setClockMs(double(musicStartMs) + m.ms);
        directFrame();
        EXPECT_EQ(musicOrder(), 0) << m.ms;
        EXPECT_EQ(exitRequested, m.over) << m.ms;
    }
    endShow();
    closeDisplay();
}

}  // namespace
