// Output folders of the commands that write many files.
#include "folders.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

static std::string failure;

// One folder whose parent exists: made, or already a folder.
static bool makeOne(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return true;
    int error = errno;
    struct stat info;
    if (error == EEXIST && stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        error = ENOTDIR;
    }
    failure = (path == "" ? std::string("/") : path) + ": " + std::strerror(error);
    return false;
}

const char* makeFolder(const char* path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // Every folder on the way, from the top: a/b/c makes a, then a/b, then a/b/c.
    for (size_t at = p.find('/', 1); at != std::string::npos; at = p.find('/', at + 1))
        if (p[at - 1] != '/' && !makeOne(p.substr(0, at))) return failure.c_str();
    return makeOne(p) ? nullptr : failure.c_str();
}
