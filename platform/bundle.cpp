// bundlePath for every platform backend: the folder of the running executable, at any path length.
//
// The kernel names the executable in /proc/self/exe, but only while its path fits a page (4096
// bytes). Past that the path the program was started by (AT_EXECFN, made absolute with the working
// directory it was started in) is taken, and only once it is shown to name the running executable
// itself (the same file as /proc/self/exe); otherwise there is no bundle path, and the module is
// not found rather than looked for anywhere else.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/openpath.h"
#include "platform/platform.h"

// The path of the running executable, or "" when none can be shown to be it.
static std::string executablePath() {
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
    if (n > 0 && size_t(n) < path.size()) return path.substr(0, size_t(n));

    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!started || !*started) return "";
    std::string named = started;
    if (named[0] != '/') {
        char* folder = getcwd(nullptr, 0);  // glibc finds working directories of any length
        if (!folder) return "";
        named = std::string(folder) + "/" + named;
        free(folder);
    }
    struct stat running, found;
    int fd = openAnyLength(named, O_PATH);
    bool same = fd >= 0 && fstat(fd, &found) == 0 && stat("/proc/self/exe", &running) == 0 &&
                found.st_dev == running.st_dev && found.st_ino == running.st_ino;
    if (fd >= 0) close(fd);
    return same ? named : "";
}

const char* bundlePath() {
    static std::string folder;
    folder = executablePath();
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        folder.clear();
    else
        folder.resize(slash == 0 ? 1 : slash);  // "/paperlantern" lives in "/"
    return folder.c_str();
}

std::string bundleModulePath() {
    std::string folder = bundlePath();
    if (folder.empty()) return "";  // no folder of ours: nothing to open, not one of the working directory
    return folder + "/Contents/Resources/TUNDRAS.XM";
}
