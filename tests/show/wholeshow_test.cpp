// The whole show on the headless backends: the offline music in lockstep with the virtual clock,
// from the first frame to the one that hears order 15. At 60 frames a second, as the show plays,
// and at 120, above the fast module's row rate (a row lasts 9.8 ms at speed 1 and 255 BPM), at
// which every row of the module is heard on some frame.
#include "app/app.h"
#include "effects/effects.h"
#include "music/music.h"
#include "music/offline.h"
#include "platform/offscreen.h"
#include "show/show.h"
#include "tests/support/output.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct frameLog {
    int frames = 0;
    std::vector<std::pair<int, GLenum>> glErrors;  // frame index, first error of that frame
    std::vector<int> exitFrames;                   // frames that ended with exitRequested set
    std::vector<int> exitOrders;                   // the order heard on those frames
    std::set<std::pair<int, int>> heard;           // positions heard at the end of a frame
    std::set<std::tuple<int, int, int>> recorded;  // (type, order, row) of every new effect record
    std::map<std::tuple<int, int, int>, std::pair<float, float>> times;  // its start and end
    int recordsSeen = 0;
    std::vector<int> flags;  // onceFlags as the last frame left them
};
frameLog logged;

// Called at every presented frame, right after directFrame.
void checkFrame(const uint8_t*, int, int, int frameIndex, void*) {
    logged.frames++;
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) logged.glErrors.push_back({frameIndex, error});
    while (glGetError() != GL_NO_ERROR) {}
    logged.flags.assign(onceFlags.begin(), onceFlags.end());
    if (exitRequested) {
        logged.exitFrames.push_back(frameIndex);
        logged.exitOrders.push_back(musicOrder());
    }
    logged.heard.insert({musicOrder(), musicRow()});
    // A record still holds its type on the frame it is made: it expires only after its end.
    for (int i = logged.recordsSeen; i <= showEffects.lastIndex; i++) {
        std::tuple<int, int, int> key{showEffects.types[i], showEffects.orders[i], showEffects.rows[i]};
        logged.recorded.insert(key);
        logged.times[key] = {showEffects.startTimes[i], showEffects.endTimes[i]};
    }
    logged.recordsSeen = showEffects.lastIndex + 1;
}

class wholeShow : public ::testing::TestWithParam<int> {};

TEST_P(wholeShow, playsFromTheTitleToOrderFifteen) {
    const std::string module = SHOW_MODULE;
    const int rate = GetParam();
    const bool everyRowHeard = rate > 102;  // a frame more often than every 9.8 ms
    logged = frameLog();
    setFrameRate(rate);
    setFrameSink(checkFrame, nullptr);
    caughtoutput greeting;
    ASSERT_EQ(runShow(module.c_str()), 0);
    EXPECT_EQ(greeting.text(), "jojojo!");

    EXPECT_GT(logged.frames, 60);
    EXPECT_TRUE(logged.glErrors.empty())
        << logged.glErrors.size() << " frames with a GL error, the first at frame "
        << logged.glErrors.front().first << ": 0x" << std::hex << logged.glErrors.front().second;
    // Exactly one frame raises the exit: the last one, at order 15.
    ASSERT_EQ(logged.exitFrames.size(), 1u);
    EXPECT_EQ(logged.exitFrames[0], logged.frames - 1);
    EXPECT_EQ(logged.exitOrders[0], 15);

    // A cue starts its effect when its position is heard, and nothing else starts one.
    std::set<std::tuple<int, int, int>> table;
    for (int i = 0; i < cueCount; i++) table.insert({cueTable[i].type, cueTable[i].order, cueTable[i].row});
    for (auto& r : logged.recorded)
        EXPECT_TRUE(table.count(r)) << "order " << std::get<1>(r) << " row " << std::get<2>(r) << " type "
                                    << std::get<0>(r) << " is no cue";
    int heardCues = 0;
    for (int i = 0; i < cueCount; i++) {
        const cue& c = cueTable[i];
        if (!logged.heard.count({c.order, c.row})) continue;
        heardCues++;
        EXPECT_TRUE(logged.recorded.count({c.type, c.order, c.row}))
            << "cue " << i << ": order " << c.order << " row " << c.row << " type " << c.type;
    }
    // Wipes last two pulses, but for the long one into the last quarter of order 5.
    for (auto& t : logged.times) {
        int type = std::get<0>(t.first);
        if (type != pieCover && type != pieUncover) continue;
        bool longOne = std::get<1>(t.first) == 5 && std::get<2>(t.first) == 26;
        EXPECT_EQ(t.second.second, t.second.first + (longOne ? 0.5859375f : 0.234375f))
            << "order " << std::get<1>(t.first) << " row " << std::get<2>(t.first);
    }
    if (everyRowHeard) {
        EXPECT_EQ(heardCues, cueCount);
    }
    const int slots[] = {4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 99};
    for (int slot = 0; slot < onceFlagCount; slot++) {
        bool tabled = std::find(std::begin(slots), std::end(slots), slot) != std::end(slots);
        EXPECT_EQ(logged.flags[size_t(slot)], tabled ? 1 : 0) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(rates, wholeShow, ::testing::Values(60, 120),
                         [](const ::testing::TestParamInfo<int>& rate) {
                             return "at" + std::to_string(rate.param) + "fps";
                         });

}  // namespace
