// Loading the module: the whole file read, then handed to libopenmpt.
#include "music/module.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

openmpt_module* loadModule(const char* path, const char** why) {
    struct stat info;
    if (stat(path, &info) != 0) {
        *why = errno == ENOENT || errno == ENOTDIR ? "File not found" : "Error loading file";
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = "Error loading file";
        return nullptr;
    }
    FILE* f = fopen(path, "rb");
    if (!f) {
        *why = "Error loading file";
        return nullptr;
    }
    std::vector<char> data;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
    bool readError = ferror(f) != 0;
    fclose(f);
    if (readError) {
        *why = "Error loading file";
        return nullptr;
    }
    int error = OPENMPT_ERROR_OK;
    openmpt_module* module =
        openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
    if (!module) {
        *why = error == OPENMPT_ERROR_OUT_OF_MEMORY ? "Not enough memory " : "Unknown file format";
        return nullptr;
    }
    // The library's default end fades out and reports order 0 row 0: the show would start over.
    openmpt_module_ctl_set_text(module, "play.at_end", "stop");
    return module;
}
