// The offline backend and module loading, with the composer's fast test modules.
#include "music/offline.h"
#include "music/module.h"
#include "music/music.h"
#include "music/wav.h"
#include "platform/offscreen.h"
#include "platform/platform.h"
#include "tools/files/files.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A path of this test process's own in the temporary folder: parallel runs never share a file.
std::string scratch(const std::string& name) {
    return testing::TempDir() + "paperlantern-" + std::to_string(getpid()) + "-" + name;
}

const std::string modules = TEST_MODULES;
const std::string fastModule = modules + "/fast.xm";

std::string writeFile(const char* name, const std::vector<unsigned char>& bytes) {
    std::string path = scratch(name);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

std::vector<unsigned char> garbage(size_t n) {
    std::vector<unsigned char> bytes(n);
    uint32_t x = 12345;
    for (auto& b : bytes) b = (x = x * 1103515245 + 12345) >> 24;
    return bytes;
}

TEST(module, loadErrorsNameTheFault) {
    struct loadCase {
        const char* name;
        std::string path;
        const char* why;  // nullptr: loads
    };
    const loadCase cases[] = {
        {"missing", scratch("no-such-module.xm"), "File not found"},
        {"missing folder", scratch("no-such-folder/TUNDRAS.XM"), "File not found"},
        {"a folder", testing::TempDir(), "Error loading file"},
        {"garbage", writeFile("garbage.xm", garbage(8192)), "Unknown file format"},
        {"empty", writeFile("empty.xm", {}), "Unknown file format"},
        {"a module", fastModule, nullptr},
    };
    for (const auto& c : cases) {
        const char* why = "unset";
        openmpt_module* module = loadModule(c.path.c_str(), &why);
        if (c.why) {
            EXPECT_EQ(module, nullptr) << c.name;
            EXPECT_STREQ(why, c.why) << c.name;
        } else {
            EXPECT_NE(module, nullptr) << c.name;
            if (module) openmpt_module_destroy(module);
        }
    }
    std::remove(scratch("garbage.xm").c_str());
    std::remove(scratch("empty.xm").c_str());
}

TEST(module, theTimelineRunsOnceThroughAndStops) {
    const char* why = "";
    std::vector<rowstart> rows = moduleTimeline(fastModule.c_str(), &why);
    ASSERT_EQ(rows.size(), size_t(16 * 64 + 1));  // every row of 16 orders once, then the end
    EXPECT_EQ(rows[0].seconds, 0.0);
    for (size_t i = 0; i + 1 < rows.size(); i++) {
        EXPECT_EQ(rows[i].order, int(i / 64));
        EXPECT_EQ(rows[i].row, int(i % 64));
        EXPECT_GT(rows[i + 1].seconds, rows[i].seconds);
    }
    EXPECT_EQ(rows.back().order, -1);
    EXPECT_GT(rows.back().seconds, 5.0);  // the fast module plays for about 10 s, and does not loop
    EXPECT_LT(rows.back().seconds, 20.0);
    EXPECT_TRUE(moduleTimeline("/no/such/module.xm", &why).empty());
    EXPECT_STREQ(why, "File not found");
}

struct audioCount {
    int64_t frames = 0;
    double energy = 0;
};

void countAudio(const float* stereo, int frames, void* user) {
    auto* count = static_cast<audioCount*>(user);
    count->frames += frames;
    for (int i = 0; i < 2 * frames; i++) count->energy += double(stereo[i]) * stereo[i];
}

// One process, one offline player: the whole run, checked frame by frame at 60 frames a second.
TEST(offline, followsTheVirtualClockRowByRowToTheEnd) {
    const char* why = "";
    std::vector<rowstart> rows = moduleTimeline(fastModule.c_str(), &why);
    ASSERT_FALSE(rows.empty());
    // The position read is that of the last frame rendered, one before the clock's own: a row that
    // starts on the very frame the clock reaches is heard from the next frame on. One frame either
    // way, and half a frame for the rounding of the timeline's seconds.
    const double tolerance = 1.5 / 44100;

    EXPECT_EQ(musicOrder(), -1);
    EXPECT_EQ(musicRow(), -1);
    audioCount audio;
    setAudioSink(countAudio, &audio);
    setClockMs(1000);  // playback starts at this virtual time
    ASSERT_EQ(startMusic(fastModule.c_str(), exactClockMs), nullptr);
    size_t at = 0;
    int lastOrder = 0, lastRow = 0;
    for (int n = 0; n <= 60 * 30; n++) {
        setClockMs(1000 + n * 1000.0 / 60);
        double t = n / 60.0;
        while (at + 1 < rows.size() && rows[at + 1].seconds <= t) at++;
        int order = musicOrder(), row = musicRow();
        if (rows[at].order < 0) {  // past the end: the last position stays, and the end is reported
            EXPECT_EQ(musicEnded(), t - rows[at].seconds >= tolerance ? 1 : musicEnded());
            EXPECT_EQ(order, 15);
            continue;
        }
        bool exact = order == rows[at].order && row == rows[at].row;
        bool justBefore = at > 0 && t - rows[at].seconds < tolerance && order == rows[at - 1].order &&
                          row == rows[at - 1].row;
        bool justAfter = at + 1 < rows.size() && rows[at + 1].seconds - t < tolerance &&
                         order == rows[at + 1].order && row == rows[at + 1].row;
        ASSERT_TRUE(exact || justBefore || justAfter)
            << "at " << t << " s: " << order << "/" << row << ", expected " << rows[at].order << "/"
            << rows[at].row;
        EXPECT_TRUE(order > lastOrder || (order == lastOrder && row >= lastRow));
        EXPECT_EQ(musicEnded(), 0) << "at " << t << " s";
        lastOrder = order;
        lastRow = row;
        EXPECT_EQ(musicFramesRendered(), int64_t(n) * 735);  // 44100 / 60 frames a video frame
    }
    EXPECT_EQ(musicEnded(), 1);
    EXPECT_EQ(audio.frames, int64_t(60 * 30) * 735);  // silence after the end keeps the lockstep
    EXPECT_GT(audio.energy, 1.0);                     // and the module was heard
}

// The bytes of a WAV written from samples, the file removed.
std::vector<uint8_t> wavBytes(wavSamples format, const float* samples, int frames) {
    std::string path = scratch("out.wav");
    wavfile wav;
    std::vector<uint8_t> b;
    if (!openWav(wav, path.c_str(), format)) return b;
    wavSink(samples, frames, &wav);
    bool closed = closeWav(wav);
    readFile(path.c_str(), b);
    std::remove(path.c_str());
    if (!closed) b.clear();
    return b;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(wav, writesAPlayableHeaderAndTheSamples) {
    const float samples[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -3.0f};  // the last two clip
    std::vector<uint8_t> b = wavBytes(wavPcm16, samples, 3);
    ASSERT_EQ(b.size(), size_t(44 + 12));
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 36u + 12);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(b[20], 1);             // PCM
    EXPECT_EQ(b[22], 2);             // stereo
    EXPECT_EQ(le32(b, 24), 44100u);  // frames a second
    EXPECT_EQ(le32(b, 28), 44100u * 4);
    EXPECT_EQ(b[32], 4);          // bytes a frame
    EXPECT_EQ(b[34], 16);         // bits a sample
    EXPECT_EQ(le32(b, 40), 12u);  // data bytes
    auto sample = [&](int i) { return int16_t(b[44 + 2 * i] | b[45 + 2 * i] << 8); };
    const int16_t expected[] = {0, 32767, -32767, 16384, 32767, -32767};
    for (int i = 0; i < 6; i++) EXPECT_EQ(sample(i), expected[i]) << i;
    wavfile wav;
    EXPECT_FALSE(openWav(wav, "/no/such/folder/out.wav"));
}

TEST(wav, floatSamplesAreStoredAsRendered) {
    const float samples[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -3.0f};  // nothing clips
    std::vector<uint8_t> b = wavBytes(wavFloat32, samples, 3);
    ASSERT_EQ(b.size(), size_t(44 + 24));
    EXPECT_EQ(le32(b, 4), 36u + 24);
    EXPECT_EQ(b[20], 3);  // IEEE float
    EXPECT_EQ(b[22], 2);
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le32(b, 28), 44100u * 8);
    EXPECT_EQ(b[32], 8);
    EXPECT_EQ(b[34], 32);
    EXPECT_EQ(le32(b, 40), 24u);
    for (int i = 0; i < 6; i++) {
        uint32_t bits = le32(b, 44 + 4 * size_t(i));
        float v;
        std::memcpy(&v, &bits, 4);
        EXPECT_EQ(v, samples[i]) << i;
    }
}

// While a rehearsal position is set the backend answers it and renders nothing; then the music's.
TEST(offlineMusic, aRehearsalPositionIsAnsweredWithoutPlaying) {
    static double now = 0;
    now = 0;
    ASSERT_EQ(startMusic(fastModule.c_str(), [] { return now; }), nullptr);
    now = 2000;
    setRehearsalPosition(11, 41);
    EXPECT_EQ(musicOrder(), 11);
    EXPECT_EQ(musicRow(), 41);
    EXPECT_EQ(musicEnded(), 0);
    EXPECT_EQ(musicFramesRendered(), 0);
    setRehearsalPosition(-1, -1);
    EXPECT_GE(musicOrder(), 0);
    EXPECT_LT(musicOrder(), 11);
    EXPECT_EQ(musicFramesRendered(), 88200);
    stopMusic();
}

}  // namespace
