// Fuzz target: bytes as the music module, through the offline backend's start of the music and two
// seconds of the show's position queries at 60 frames a second.
//
// A module the player refuses is reported by startMusic with "::<why>"; every refusal must have its
// reason. One process tries many inputs: each start replaces the one before.
#include "music/music.h"
#include "music/offline.h"
#include "platform/offscreen.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int fd = memfd_create("module", 0);
    static char path[64];
    if (fd < 0) abort();
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) abort();

    setClockMs(0.0);
    if (const char* why = startMusic(path, exactClockMs)) {
        if (std::strncmp(why, "::", 2) != 0 || !why[2]) abort();  // every refusal has its reason
        return 0;
    }
    for (int frame = 0; frame <= 120; frame++) {
        setClockMs(frame * 1000.0 / 60.0);
        int order = musicOrder(), row = musicRow();
        if (order < -1 || row < -1) abort();
        musicEnded();
    }
    stopMusic();
    return 0;
}
