// open(2) for a path of any length.
#include "base/openpath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

int openAnyLength(const std::string& path, int flags) {
    if (path.size() < PATH_MAX) return open(path.c_str(), flags | O_CLOEXEC);
    const int folder = O_PATH | O_DIRECTORY | O_CLOEXEC;
    bool absolute = path[0] == '/';
    int at = open(absolute ? "/" : ".", folder);
    size_t from = absolute ? 1 : 0;
    while (at >= 0 && path.size() - from >= PATH_MAX) {
        size_t cut = path.rfind('/', from + PATH_MAX - 1);  // the longest piece that ends a folder
        if (cut == std::string::npos || cut <= from) {
            close(at);
            errno = ENAMETOOLONG;  // one name longer than a whole path may be
            return -1;
        }
        int next = openat(at, path.substr(from, cut - from).c_str(), folder);
        close(at);
        at = next;
        from = cut + 1;
    }
    if (at < 0) return -1;
    int fd = openat(at, path.c_str() + from, flags | O_CLOEXEC);
    close(at);
    return fd;
}
