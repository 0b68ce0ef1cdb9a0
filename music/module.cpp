// Loading the module: the whole file read, then handed to libopenmpt.
#include "music/module.h"
#include "base/openpath.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Opened without waiting: a FIFO in the module's place would otherwise hold the open until
// something writes to it (readModuleFile refuses anything but a file).
static const int readFlags = O_RDONLY | O_NONBLOCK;

const char* readModuleFile(const char* path, std::vector<char>& data) {
    int fd = openAnyLength(path, readFlags);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? "File not found" : "Error loading file";
    struct stat info;
    const char* why = nullptr;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        why = "Error loading file";
    else if (info.st_size > moduleSizeLimit)
        why = moduleTooLarge;
    else {
        data.resize(size_t(info.st_size));
        size_t got = 0;
        for (;;) {  // a file that grows meanwhile is read up to one byte past the limit
            if (got == data.size()) data.resize(got + (got < size_t(moduleSizeLimit) ? 65536 : 1));
            ssize_t n = read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why = "Error loading file";
            if (n <= 0) break;
            got += size_t(n);
            if (got > size_t(moduleSizeLimit)) {
                why = moduleTooLarge;
                break;
            }
        }
        data.resize(got);
    }
    close(fd);
    return why;
}

openmpt_module* loadModule(const char* path, const char** why) {
    std::vector<char> data;
    if (const char* failed = readModuleFile(path, data)) {
        *why = failed;
        return nullptr;
    }
    int error = OPENMPT_ERROR_OK;
    // Without this the library walks the whole order list while loading, to find the module's
    // subsongs and their lengths: a second for a header of 65535 orders, more on a busy machine, all
    // of it black screen before the show starts. Nothing here plays a subsong of its own; the
    // length, where a tool prints it, is walked when asked for. The audio and positions are the same.
    const openmpt_module_initial_ctl loading[] = {{"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
    openmpt_module* module =
        openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, &error, nullptr, loading);
    if (!module) {
        *why = error == OPENMPT_ERROR_OUT_OF_MEMORY ? "Not enough memory " : "Unknown file format";
        return nullptr;
    }
    // The library's default end fades out and reports order 0 row 0: the show would start over.
    openmpt_module_ctl_set_text(module, "play.at_end", "stop");
    return module;
}
