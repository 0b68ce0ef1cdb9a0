// The whole program on the headless backends (offscreen GL, offline music), run in this process as
// many times as a test likes: runShow ends with the show's exact inverse.
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "music/music.h"
#include "platform/offscreen.h"
#include "state/state.h"
#include "tests/support/output.h"

namespace {

// A path of this test process's own in the temporary folder: parallel runs never share a file.
std::string scratch(const std::string& name) {
    return testing::TempDir() + "paperlantern-" + std::to_string(getpid()) + "-" + name;
}

const std::string modules = TEST_MODULES;

struct runResult {
    int status = -1;
    std::string output;            // everything the program printed on standard output
    std::vector<int> orders;       // the order heard at each presented frame
    std::vector<uint64_t> hashes;  // of each presented frame's pixels
};

uint64_t hashOf(const uint8_t* bytes, size_t n) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

void recordFrame(const uint8_t* rgba, int width, int height, int, void* user) {
    auto* r = static_cast<runResult*>(user);
    r->orders.push_back(musicOrder());
    r->hashes.push_back(hashOf(rgba, size_t(width) * height * 4));
}

// Runs the program on the module at path with its standard output caught.
runResult runWithModule(const std::string& path) {
    runResult r;
    caughtoutput output;
    setFrameSink(recordFrame, &r);
    r.status = runShow(path.c_str());
    setFrameSink(nullptr, nullptr);
    r.output = output.text();
    return r;
}

std::string writeFile(const char* name, const std::string& bytes) {
    std::string path = scratch(name);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

TEST(run, aFailedMusicStartPrintsOneLineAndPresentsNoFrame) {
    struct failCase {
        const char* name;
        std::string path;
        const char* output;
    };
    const failCase cases[] = {
        {"missing", scratch("missing.xm"), "jojojo!::File not found\n"},
        {"garbage", writeFile("garbage.xm", std::string(3000, '\x5a') + "no module here"),
         "jojojo!::Unknown file format\n"},
        {"folder", testing::TempDir(), "jojojo!::Error loading file\n"},
    };
    for (const auto& c : cases) {
        runResult r = runWithModule(c.path);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.output, c.output) << c.name;
        EXPECT_TRUE(r.orders.empty()) << c.name;
    }
    std::remove(scratch("garbage.xm").c_str());
}

TEST(run, theShowEndsOnTheFrameThatHearsOrderFifteen) {
    runResult r = runWithModule(modules + "/fast.xm");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "jojojo!");
    ASSERT_GT(r.orders.size(), size_t(60 * 5));
    EXPECT_EQ(r.orders.back(), 15);  // that frame is still presented
    int highest = -1;
    for (size_t i = 0; i + 1 < r.orders.size(); i++) highest = std::max(highest, r.orders[i]);
    EXPECT_EQ(highest, 14);  // and every frame before it played the show
}

TEST(run, aModuleThatStopsEarlyEndsTheShow) {
    runResult r = runWithModule(modules + "/two-orders.xm");
    EXPECT_EQ(r.status, 0);
    ASSERT_GT(r.orders.size(), size_t(10));
    EXPECT_EQ(r.orders.back(), 1);  // the end is heard while order 1 is the last position
    for (int order : r.orders) EXPECT_LE(order, 1);
}

// The show's end gives everything back: a second run in the same process, after a failed start even,
// presents the very same frames as the first.
TEST(run, runsInARowShowTheSameFrames) {
    runResult first = runWithModule(modules + "/fast.xm");
    runResult failed = runWithModule(scratch("missing.xm"));
    runResult second = runWithModule(modules + "/fast.xm");
    EXPECT_EQ(failed.status, 1);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (size_t i = 0; i < first.hashes.size(); i++)
        ASSERT_EQ(first.hashes[i], second.hashes[i]) << "frame " << i;
}

}  // namespace
