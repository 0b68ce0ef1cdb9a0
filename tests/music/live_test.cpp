// The live backend on SDL's dummy audio driver: the real callback on SDL's audio thread publishing
// into the heard ring while this thread asks for the position, as the show does every frame.
#include "music/live.h"
#include "music/music.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

TEST(live, theHeardPositionRunsThroughTheModuleAndStopsAtItsEnd) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string module = std::string(TEST_MODULES) + "/two-orders.xm";
    EXPECT_EQ(musicOrder(), -1);  // before playback
    EXPECT_EQ(musicRow(), -1);
    EXPECT_EQ(musicEnded(), 0);
    ASSERT_EQ(startMusic(module.c_str(), nullptr), nullptr);

    int lastOrder = -1, lastRow = -1;
    // A safety cap only: the two orders play for about 1.3 s.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!musicEnded() && std::chrono::steady_clock::now() < giveUp) {
        int order = musicOrder(), row = musicRow();
        ASSERT_TRUE(order > lastOrder || (order == lastOrder && row >= lastRow))
            << order << "/" << row << " after " << lastOrder << "/" << lastRow;
        ASSERT_LE(order, 1);
        lastOrder = order;
        lastRow = row;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(musicEnded(), 1);
    EXPECT_EQ(musicOrder(), 1);  // the last position stays, not order 0 of a restart
    EXPECT_EQ(musicRow(), 63);

    // Stopped, the device is closed and nothing is heard; a second start plays from the top again.
    stopMusic();
    EXPECT_EQ(musicOrder(), -1);
    EXPECT_EQ(musicEnded(), 0);
    ASSERT_EQ(startMusic(module.c_str(), nullptr), nullptr);
    giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (musicOrder() < 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    EXPECT_EQ(musicOrder(), 0);
    stopMusic();
}

TEST(live, aModuleThatCannotBeLoadedIsReportedAndLeavesTheDeviceClosed) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_STREQ(startMusic("/no/such/module.xm", nullptr), "::File not found");
    EXPECT_EQ(musicOrder(), -1);
    std::string module = std::string(TEST_MODULES) + "/two-orders.xm";
    EXPECT_EQ(startMusic(module.c_str(), nullptr), nullptr);  // the device opens again
    stopMusic();
}

}  // namespace
