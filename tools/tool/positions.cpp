// positions: the module's row timeline over its first pass.
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "music/offline.h"

namespace {

// Lists when each row of the module starts, in playing order, by having showTimeline walk the
// whole stretch first and printing afterwards. A module that yields no timeline is therefore
// refused before any row reaches standard output.
int run(int argc, char** argv) {
    const char* module = nullptr;
    const option options[] = {moduleOption(module, "the XM module to read instead of the bundle's own")};
    int status = 0;
    if (!readArguments(positionsCommand, options, argc, argv, status)) return status;
    std::string path = modulePath(module);
    const char* why = "";
    std::vector<rowstart> rows = showTimeline(path.c_str(), &why, timelineCapSeconds);
    if (rows.empty()) return refuseModule(positionsCommand, module, path, why);
    // An entry with a negative order has a time but stands for no row, so it is left out. A row 1
    // of order 0 that starts at frame 5292 prints as "0.120000 0 1", since 5292 / 44100 = 0.12.
    for (const rowstart& r : rows)
        if (r.order >= 0) std::printf("%.6f %d %d\n", r.seconds, r.order, r.row);
    return 0;
}

}  // namespace

const command positionsCommand = {
    "positions",
    "the module's row timeline: when each row starts",
    "usage: paperlantern-tool positions [--module PATH]\n",
    "Plays the module on the offline player as far as the show goes (to the first row of order 15,\n"
    "or the module's end) and prints one line per row start, 'SECONDS ORDER ROW', in playing order:\n"
    "SECONDS is the row's first audio frame / 44100, from the start of playback, with six decimals.\n"
    "A module that plays 20 minutes without getting there is refused.\n",
    nullptr,
    run};
