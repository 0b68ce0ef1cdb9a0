// Loading the module: the whole file read, then handed to libopenmpt.
#include "music/module.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// open(2) for a path of any length (a bundle may lie deeper than PATH_MAX bytes): a longer path is
// walked through its folders in pieces that fit. The same walk as the platform's bundle folder; the
// music and the platform share no code. Opened without waiting: a FIFO in the module's place would
// otherwise hold the open until something writes to it (readModuleFile refuses anything but a file).
static const int readFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

static int openAnyLength(const std::string& path) {
    if (path.size() < PATH_MAX) return open(path.c_str(), readFlags);
    bool absolute = path[0] == '/';
    int at = open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t from = absolute ? 1 : 0;
    while (at >= 0 && path.size() - from >= PATH_MAX) {
        size_t cut = path.rfind('/', from + PATH_MAX - 1);  // the longest piece that ends a folder
        if (cut == std::string::npos || cut <= from) {
            close(at);
            errno = ENAMETOOLONG;
            return -1;
        }
        int next = openat(at, path.substr(from, cut - from).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(at);
        at = next;
        from = cut + 1;
    }
    if (at < 0) return -1;
    int fd = openat(at, path.c_str() + from, readFlags);
    close(at);
    return fd;
}

// The bytes of the regular file at path, at most moduleSizeLimit of them; null or why it failed.
static const char* readModuleFile(const char* path, std::vector<char>& data) {
    int fd = openAnyLength(path);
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
