// Modules whose patterns are shorter than the cue table's 64 rows, on the headless backends: the
// show plays to the module's end, and cues on rows the patterns lack never fire.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "app/app.h"
#include "effects/effects.h"
#include "platform/offscreen.h"
#include "tests/support/output.h"

namespace {

struct cueRun {
    int status = -1;      // the program's exit status
    int events = -1;      // effect events recorded over the run
    int highestRow = -1;  // the highest row any of them fired on
};

// At every presented frame: what the effect list holds by then (the last frame's is the run's).
void recordCues(const uint8_t*, int, int, int, void* user) {
    auto* r = static_cast<cueRun*>(user);
    r->events = showEffects.lastIndex + 1;
    for (int i = 0; i <= showEffects.lastIndex; i++)
        r->highestRow = std::max(r->highestRow, showEffects.rows[i]);
}

cueRun runAndRecordCues(const std::string& module) {
    cueRun r;
    setFrameSink(recordCues, &r);
    caughtoutput greeting;  // "jojojo!" is not this test's output
    r.status = runShow(module.c_str());
    setFrameSink(nullptr, nullptr);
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
