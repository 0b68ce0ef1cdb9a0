// Output folders of the commands that write many files.
#include "folders.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static std::string failure;

// One folder whose parent exists: made (true, made set), already a folder (true), or neither.
static bool makeOne(const std::string& path, bool& made) {
    made = false;
    if (mkdir(path.c_str(), 0777) == 0) return made = true;
    int error = errno;
    struct stat info;
    if (error == EEXIST && stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        error = ENOTDIR;
    }
    failure = (path == "" ? std::string("/") : path) + ": " + std::strerror(error);
    return false;
}

const char* makeFolder(const char* path, int* made) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // Every folder on the way, from the top: a/b/c makes a, then a/b, then a/b/c.
    std::vector<std::string> steps;
    for (size_t at = p.find('/', 1); at != std::string::npos; at = p.find('/', at + 1))
        if (p[at - 1] != '/') steps.push_back(p.substr(0, at));
    steps.push_back(p);
    std::vector<std::string> madeHere;
    for (const std::string& step : steps) {
        bool madeIt = false;
        if (!makeOne(step, madeIt)) {
            // Nothing half made is left behind: a path too long for the system, say, failed only
            // after making the folders that still fitted.
            for (size_t k = madeHere.size(); k-- > 0;) rmdir(madeHere[k].c_str());
            if (made) *made = 0;
            return failure.c_str();
        }
        if (madeIt) madeHere.push_back(step);
    }
    if (made) *made = int(madeHere.size());
    return nullptr;
}
