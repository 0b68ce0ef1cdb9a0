// The module part of info.
#include "moduleinfo.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "music/module.h"
#include "music/offline.h"

// Prints what libopenmpt reports of an already loaded module, then how long the show would run on
// it. Two sources feed the report: the open handle answers the queries, while the show's end comes
// from showTimeline, which is given the path and not the handle. The handle stays the caller's to
// destroy.
void printModuleInfo(openmpt_module* module, const char* path) {
    const char* title = openmpt_module_get_metadata(module, "title");
    int orders = openmpt_module_get_num_orders(module);
    // Patterns may differ in length, so the distinct row counts are listed in ascending order:
    // orders of 64, 32 and 64 rows print "32, 64".
    std::set<int> patternRows;
    for (int o = 0; o < orders; o++)
        patternRows.insert(
            openmpt_module_get_pattern_num_rows(module, openmpt_module_get_order_pattern(module, o)));
    std::string rows;
    for (int r : patternRows) rows += (rows.empty() ? "" : ", ") + std::to_string(r);
    // These are the values at the handle's current position, so they are the initial ones only
    // while nothing has been played from it.
    int speed = openmpt_module_get_current_speed(module), tempo = openmpt_module_get_current_tempo(module);
    const char* why = "";
    std::vector<rowstart> timeline = showTimeline(path, &why, timelineCapSeconds);

    std::printf("module       %s\n", path);
    std::printf("title        %s\n", title && *title ? title : "(none)");
    std::printf("orders       %d\n", orders);
    std::printf("rows         %s per pattern\n", rows.c_str());
    std::printf("channels     %d\n", openmpt_module_get_num_channels(module));
    std::printf("instruments  %d\n", openmpt_module_get_num_instruments(module));
    std::printf("speed        %d ticks per row\n", speed);
    std::printf("tempo        %d\n", tempo);
    auto minutes = [](double seconds) {
        // libopenmpt's estimate of a module that loops without end is infinite (or past any clock)
        if (!std::isfinite(seconds) || seconds > 1e9)
            return std::string("endless (it never gets to its end)");
        char text[64];
        // 125.5 seconds gives 125 / 60 = 2 minutes and 5.5 left over, printed as "2:05.500
        // (125.500 s)". The limit tested above also keeps the conversion to int in range.
        std::snprintf(text, sizeof text, "%d:%06.3f (%.3f s)", int(seconds) / 60,
                      seconds - 60 * (int(seconds) / 60), seconds);
        return std::string(text);
    };
    // libopenmpt's own estimate of the whole module; the show's end from walking it.
    std::printf("duration     %s\n", minutes(openmpt_module_get_duration_seconds(module)).c_str());
    // An empty timeline means the walk failed and why holds the reason; back() may be called only
    // in the other branch, where a negative order marks the module's end.
    if (timeline.empty())
        std::printf("show end     none: %s\n", why);
    else
        std::printf("show end     %s, %s\n", minutes(timeline.back().seconds).c_str(),
                    timeline.back().order < 0
                        ? "the module's end"
                        : ("order " + std::to_string(timeline.back().order) + " begins").c_str());
    // libopenmpt hands the metadata string over to its caller, so it is released here, after its
    // last use.
    openmpt_free_string(title);
}
