// The whole program on the headless backends (offscreen GL, offline music): each run in a child
// process of its own, since a show runs once per process and a failed start ends the process.
#include "app/app.h"
#include "app/offscreen.h"
#include "music/music.h"
#include "music/offline.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A path of this test process's own in the temporary folder: parallel runs never share a file.
std::string scratch(const std::string& name) {
    return testing::TempDir() + "paperlantern-" + std::to_string(getpid()) + "-" + name;
}

const std::string modules = TEST_MODULES;

struct runResult {
    int status = -1;     // exit status, -1 when the child did not exit normally
    std::string output;  // everything the show printed on standard output
};

std::vector<int> ordersShown;  // in the child: the order heard at each presented frame

void recordFrame(const uint8_t*, int, int, int, void*) { ordersShown.push_back(musicOrder()); }

// Runs the show on the module at path; after a normal end the child adds a line
// "frames LAST-ORDER HIGHEST-ORDER-BEFORE-IT" to what the show printed.
runResult runWithModule(const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return {};
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        setOfflineModulePath(path.c_str());
        setFrameSink(recordFrame, nullptr);
        int status = runShow();
        int highest = -1;
        for (size_t i = 0; i + 1 < ordersShown.size(); i++) highest = std::max(highest, ordersShown[i]);
        printf("\n%d %d %d", framesPresented(), ordersShown.empty() ? -1 : ordersShown.back(), highest);
        fflush(stdout);
        _exit(status);
    }
    close(out[1]);
    runResult r;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) r.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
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
    };
    for (const auto& c : cases) {
        runResult r = runWithModule(c.path);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.output, c.output) << c.name;  // nothing after it: the child's frame line never came
    }
    std::remove(scratch("garbage.xm").c_str());
}

TEST(run, theShowEndsOnTheFrameThatHearsOrderFifteen) {
    runResult r = runWithModule(modules + "/fast.xm");
    EXPECT_EQ(r.status, 0);
    int frames = 0, last = 0, highest = 0;
    ASSERT_EQ(r.output.compare(0, 8, "jojojo!\n"), 0) << r.output;
    ASSERT_EQ(sscanf(r.output.c_str() + 8, "%d %d %d", &frames, &last, &highest), 3) << r.output;
    EXPECT_EQ(last, 15);     // that frame is still presented
    EXPECT_EQ(highest, 14);  // and every frame before it played the show
    EXPECT_GT(frames, 60 * 5);
}

TEST(run, aModuleThatStopsEarlyEndsTheShow) {
    runResult r = runWithModule(modules + "/two-orders.xm");
    EXPECT_EQ(r.status, 0);
    int frames = 0, last = 0, highest = 0;
    ASSERT_EQ(r.output.compare(0, 8, "jojojo!\n"), 0) << r.output;
    ASSERT_EQ(sscanf(r.output.c_str() + 8, "%d %d %d", &frames, &last, &highest), 3) << r.output;
    EXPECT_EQ(last, 1);  // the end is heard while order 1 is the last position
    EXPECT_LE(highest, 1);
    EXPECT_GT(frames, 10);
}

}  // namespace
