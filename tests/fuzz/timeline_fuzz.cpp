// Fuzz target: bytes as the module, through the tool's timeline, the walk every command that runs
// the show makes first: to order 15 or the module's end, within a cap. Each timeline must be in
// time order, start at 0 and end where the walk stopped; a refusal must have its reason.
//
// The cap here is 60 s of music, not the tool's 20 minutes: an input is a module, and one that
// plays on for minutes would only slow the fuzzer down.
#include "music/offline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int fd = memfd_create("module", 0);
    static char path[64];
    if (fd < 0) abort();
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) abort();

    const char* why = "";
    std::vector<rowstart> rows = showTimeline(path, &why, 60.0);
    if (rows.empty()) {
        if (!why || !*why) abort();  // every refusal has its reason
        return 0;
    }
    if (rows.front().seconds != 0.0) abort();
    for (size_t i = 1; i < rows.size(); i++)
        if (rows[i].seconds <= rows[i - 1].seconds) abort();
    for (size_t i = 0; i + 1 < rows.size(); i++)
        if (rows[i].order < 0 || rows[i].order >= showEndOrder) abort();  // only the last one ends it
    const rowstart& last = rows.back();
    if (!(last.order < 0 || last.order >= showEndOrder) || last.seconds > 60.0 + 1.0) abort();
    return 0;
}
