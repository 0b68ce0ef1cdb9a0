// Modules whose patterns are shorter than the cue table's 64 rows, on the headless backends: the
// show plays to the module's end, and the cues that fire are exactly those of the rows heard.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "effects/effects.h"
#include "music/music.h"
#include "platform/offscreen.h"
#include "show/show.h"
#include "tests/support/output.h"

namespace {

typedef std::pair<int, int> position;        // order, row
typedef std::tuple<int, int, int> firedcue;  // order, row, effect type

struct cueRun {
    int status = -1;                 // the program's exit status
    std::set<position> heard;        // every position a presented frame was drawn at
    std::vector<firedcue> recorded;  // the effect list's records, each as it was first seen
};

// At every presented frame: the position it was drawn at, and the records the list holds by then
// (a record's type turns to -1 once it has expired, so each is taken the first time it is seen).
void recordCues(const uint8_t*, int, int, int, void* user) {
    auto* r = static_cast<cueRun*>(user);
    r->heard.insert({musicOrder(), musicRow()});
    for (int i = int(r->recorded.size()); i <= showEffects.lastIndex; i++)
        r->recorded.push_back({showEffects.orders[i], showEffects.rows[i], showEffects.types[i]});
}

cueRun runAndRecordCues(const std::string& module) {
    cueRun r;
    setFrameSink(recordCues, &r);
    caughtoutput greeting;  // "jojojo!" is not this test's output
    r.status = runShow(module.c_str());
    setFrameSink(nullptr, nullptr);
    return r;
}

TEST(shortPatterns, playToTheEndAndFireExactlyTheCuesOfTheRowsHeard) {
    struct rowsCase {
        const char* module;
        int rows;  // rows of every pattern
    };
    const rowsCase cases[] = {{"fast.xm", 64}, {"rows32.xm", 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        cueRun r = runAndRecordCues(std::string(TEST_MODULES) + "/" + c.module);
        EXPECT_EQ(r.status, 0);
        // Every cue of the table at a position a frame heard, once; none other.
        std::multiset<firedcue> expected, fired(r.recorded.begin(), r.recorded.end());
        for (int i = 0; i < cueCount; i++)
            if (r.heard.count({cueTable[i].order, cueTable[i].row}))
                expected.insert({cueTable[i].order, cueTable[i].row, cueTable[i].type});
        EXPECT_EQ(fired, expected);
        EXPECT_GT(fired.size(), 20u);
        // The cues of rows 32 to 63: the full patterns reach them, the short ones never do.
        size_t late = 0;
        for (const firedcue& f : fired) late += std::get<1>(f) >= 32;
        if (c.rows > 32)
            EXPECT_GT(late, 0u);
        else
            EXPECT_EQ(late, 0u);
    }
}

}  // namespace
