// Frame pacing and the music against the picture over a live run.
#include "app/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "music/music.h"
#include "platform/platform.h"
#include "show/show.h"
#include "state/state.h"

// Collects timings while the show runs and turns them into a short report when it ends. The main
// loop asks once whether they are wanted, reserves room, records after each buffer swap, and
// prints after the display is closed. Recording only appends raw samples; sorting and counting
// wait for the report, which works on copies.
bool statsWanted() {
    const char* v = getenv("LANTERN_STATS");
    return v && *v && strcmp(v, "0") != 0;
}

void reserveStats(framestats& s) {
    s.presentedMs.reserve(1 << 15);  // nine minutes at 60 Hz
    s.leadMs.reserve(1 << 15);
}

void recordFrame(framestats& s) {
    // Negative means no first picture was timed during start-up; only then does the first recorded
    // frame supply the time.
    if (s.presentedMs.empty() && s.firstPresentedMs < 0) s.firstPresentedMs = msSinceExec();
    s.presentedMs.push_back(exactClockMs());
    double heard = musicHeardMs();
    // A negative position adds no sample, so these two lists can be shorter than presentedMs but
    // stay equal in length to each other.
    if (heard >= 0) {
        s.leadMs.push_back(heard - double(showTime) * 1000.0);
        s.aheadMs.push_back(presentLeadMs());
    }
}

// The value at share q (0..1) of the sorted values: the nearest rank.
static double quantile(const std::vector<double>& sorted, double q) {
    // For four values and q 0.5 the rank is 2, so the second smallest is returned, with no
    // averaging. The list must not be empty.
    size_t i = size_t(std::ceil(q * double(sorted.size())));
    return sorted[i == 0 ? 0 : std::min(i, sorted.size()) - 1];
}

void printStats(const framestats& s, FILE* out) {
    size_t frames = s.presentedMs.size();
    double span = frames > 1 ? (s.presentedMs.back() - s.presentedMs.front()) / 1000.0 : 0;
    if (s.firstPresentedMs >= 0)
        fprintf(out, "the first frame presented %.0f ms after exec\n", s.firstPresentedMs);
    fprintf(out, "frames presented: %zu in %.2f s\n", frames, span);
    // One frame has no interval, and the quantiles and back() below need at least one.
    if (frames > 1) {
        std::vector<double> intervals;
        for (size_t i = 1; i < frames; i++) intervals.push_back(s.presentedMs[i] - s.presentedMs[i - 1]);
        double refresh = refreshPeriodMs();
        // With a 16.67 ms refresh period, an interval counts as late above 25 ms.
        long late =
            std::count_if(intervals.begin(), intervals.end(), [&](double d) { return d > 1.5 * refresh; });
        std::sort(intervals.begin(), intervals.end());
        fprintf(out,
                "frame interval: median %.2f ms, p99 %.2f ms, worst %.2f ms; %ld later than 1.5 refresh "
                "periods (%.2f ms)\n",
                quantile(intervals, 0.5), quantile(intervals, 0.99), intervals.back(), late, 1.5 * refresh);
    }
    if (!s.leadMs.empty()) {
        std::vector<double> lead = s.leadMs;
        std::sort(lead.begin(), lead.end());
        // Worst is the largest distance from zero with its sign kept: leads from -12 to 8 ms
        // report -12.
        double worst = std::fabs(lead.front()) > std::fabs(lead.back()) ? lead.front() : lead.back();
        fprintf(out,
                "music heard minus picture: median %+.2f ms, p5 %+.2f ms, p95 %+.2f ms, worst %+.2f ms\n",
                quantile(lead, 0.5), quantile(lead, 0.05), quantile(lead, 0.95), worst);
        std::vector<double> ahead = s.aheadMs;
        std::sort(ahead.begin(), ahead.end());
        fprintf(out, "each frame drawn ahead of the music heard, for its draw and present: median %.2f ms\n",
                quantile(ahead, 0.5));
    }
}
