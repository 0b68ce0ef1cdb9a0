// msSinceExec for every platform backend: the process's age, from the kernel's record of its start.
#include <cstdio>
#include <cstring>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"

double msSinceExec() {
    // /proc/self/stat: the 22nd field is the start time in clock ticks since boot. The command name
    // (the 2nd, in parentheses) may hold spaces, so the fields are counted from its closing one.
    FILE* f = std::fopen("/proc/self/stat", "re");
    if (!f) return -1;
    char line[1024];
    bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    const char* p = read ? std::strrchr(line, ')') : nullptr;
    if (!p) return -1;
    unsigned long long startTicks = 0;
    // after ")": the state (the 3rd field), then 18 more fields before the start time
    if (std::sscanf(p + 1,
                    " %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                    &startTicks) != 1)
        return -1;
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now;
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
    return nowMs - double(startTicks) * 1e3 / double(ticksPerSecond);
}
