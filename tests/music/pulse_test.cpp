// The live backend through a real sound server (run by pulse.sh, which starts a private PulseAudio
// with a null sink): the server is asked for its latency, and the music heard runs with the wall
// clock, behind what was mixed by the buffer just rendered and what the server holds.
#include "music/music.h"
#include "music/serverlatency.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

TEST(pulse, theMusicHeardCountsTheServersLatencyAndKeepsWithTheWallClock) {
    ASSERT_NE(getenv("PULSE_SERVER"), nullptr) << "run by tests/music/pulse.sh";
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    std::string module = std::string(TEST_MODULES) + "/fast.xm";
    ASSERT_EQ(startMusic(module.c_str(), nullptr), nullptr);
    // A safety cap only: the server answers within a few hundred milliseconds.
    double giveUp = wallMs() + 20000;
    while ((serverLatencyUs() < 0 || musicHeardMs() < 0) && wallMs() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(serverLatencyUs(), 0) << "the server was never asked, or never answered";
    EXPECT_LT(serverLatencyUs(), 2000000);  // a null sink starts at about a second and comes down

    // Over a second of wall time the music heard advances by about that much: it is the output's
    // clock, not the mixing's, which runs ahead in bursts.
    double heard0 = musicHeardMs(), wall0 = wallMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    double heard1 = musicHeardMs(), wall1 = wallMs();
    EXPECT_NEAR(heard1 - heard0, wall1 - wall0, 150.0);
    stopMusic();
    EXPECT_EQ(serverLatencyUs(), -1);  // stopped, nothing is asked any more
    EXPECT_EQ(musicHeardMs(), -1);
}

}  // namespace
