// bundlePath for every platform backend: the folder of the running executable.
#include <cstring>
#include <unistd.h>

#include "platform/platform.h"

const char* bundlePath() {
    static char path[65536];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n < 0) n = 0;
    path[n] = 0;
    char* slash = strrchr(path, '/');
    if (slash) slash[slash == path ? 1 : 0] = 0;  // "/paperlantern" lives in "/"
    return path;
}

std::string bundleModulePath() { return std::string(bundlePath()) + "/Contents/Resources/TUNDRAS.XM"; }
