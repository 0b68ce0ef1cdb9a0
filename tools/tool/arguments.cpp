// Argument reading shared by the commands.
#include "arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/platform.h"
#include "music/module.h"

const char* optionValue(const command& c, int argc, char** argv, int& i) {
    if (i + 1 >= argc) {
        badArgument(c, "missing value after", argv[i]);
        return nullptr;
    }
    i = i + 1;
    return argv[i];
}

bool wholeNumber(const command& c, const char* option, const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (end == text || *end || errno || n < low || n > high) {
        std::string message = std::string(option) + " takes a whole number from " + std::to_string(low) +
                              " to " + std::to_string(high) + ", found";
        badArgument(c, message.c_str(), text);
        return false;
    }
    value = int(n);
    return true;
}

bool secondsValue(const command& c, const char* option, const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    double s = std::strtod(text, &end);
    if (end == text || *end || errno || !std::isfinite(s) || s < 0 || s > 3600) {
        std::string message = std::string(option) + " takes seconds from 0 to 3600, found";
        badArgument(c, message.c_str(), text);
        return false;
    }
    value = s;
    return true;
}

int findModule(const command& c, const char* given, std::string& path) {
    std::string folder = moduleFolder;
    if (folder.compare(0, 2, "./") == 0) folder.erase(0, 2);
    path = given ? given : std::string(bundlePath()) + "/" + folder + moduleName;
    const char* why = "";
    openmpt_module* module = loadModule(path.c_str(), &why);
    if (module) {
        openmpt_module_destroy(module);
        return 0;
    }
    if (given) {
        std::string message = std::string("--module cannot be played (") + why + "):";
        return badArgument(c, message.c_str(), given);
    }
    std::fprintf(stderr, "paperlantern-tool %s: the bundle's module %s cannot be played (%s)\n", c.name,
                 path.c_str(), why);
    return 1;
}
