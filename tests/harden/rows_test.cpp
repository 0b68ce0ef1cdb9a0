// Modules whose patterns are shorter than the cue table's 64 rows, on the headless backends: the
// show plays to the module's end, and cues on rows the patterns lack never fire.
#include "app/app.h"
#include "effects/effects.h"
#include "music/offline.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct cueRun {
    int status = -1;      // exit status of the show's process
    int events = -1;      // effect events recorded over the run
    int highestRow = -1;  // the highest row any of them fired on
};

// One show per process: the child runs it and writes what the effect list recorded.
cueRun runAndRecordCues(const std::string& module) {
    int out[2];
    if (pipe(out) != 0) return {};
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        setOfflineModulePath(module.c_str());
        freopen("/dev/null", "w", stdout);
        int status = runShow();
        int highest = -1;
        for (int i = 0; i <= showEffects.lastIndex; i++) highest = std::max(highest, showEffects.rows[i]);
        dprintf(out[1], "%d %d", showEffects.lastIndex + 1, highest);
        _exit(status);
    }
    close(out[1]);
    char text[64] = {};
    ssize_t n = read(out[0], text, sizeof text - 1);
    close(out[0]);
    cueRun r;
    if (n > 0) sscanf(text, "%d %d", &r.events, &r.highestRow);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

TEST(shortPatterns, playToTheEndAndFireOnlyTheCuesOfRowsTheyHave) {
    struct rowsCase {
        const char* module;
        int rows;  // rows of every pattern
    };
    const rowsCase cases[] = {{"fast.xm", 64}, {"rows32.xm", 32}};
    for (const auto& c : cases) {
        cueRun r = runAndRecordCues(std::string(TEST_MODULES) + "/" + c.module);
        EXPECT_EQ(r.status, 0) << c.module;
        EXPECT_GT(r.events, 20) << c.module;  // cues of the rows it has fire as usual
        EXPECT_LT(r.highestRow, c.rows) << c.module;
        EXPECT_GE(r.highestRow, c.rows / 2) << c.module;  // a full module reaches its later rows
    }
}

}  // namespace
