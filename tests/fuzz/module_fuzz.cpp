// Fuzz target: bytes as the music module, through the offline backend's start of the music and two
// seconds of the show's position queries at 60 frames a second.
//
// A module the player refuses would end the process with "::<why>" from startMusic; that path is
// taken here by asking loadModule first, so one process tries many inputs.
#include "app/offscreen.h"
#include "music/module.h"
#include "music/music.h"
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

    const char* why = nullptr;
    openmpt_module* module = loadModule(path, &why);
    if (!module) {
        if (!why || !*why) abort();  // every refusal has a line to print
        return 0;
    }
    openmpt_module_destroy(module);

    setOfflineModulePath(path);
    setClockMs(0.0);
    startMusic();
    for (int frame = 0; frame <= 120; frame++) {
        setClockMs(frame * 1000.0 / 60.0);
        int order = musicOrder(), row = musicRow();
        if (order < -1 || row < -1) abort();
        musicEnded();
    }
    return 0;
}
