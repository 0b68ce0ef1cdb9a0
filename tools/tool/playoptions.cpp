// The arguments of play.
#include "playoptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int bad(const char* message, const char* argument) {
    std::fprintf(stderr, "paperlantern-tool play: %s '%s' (see paperlantern-tool play --help)\n", message,
                 argument);
    return 2;
}

int readPlayOptions(int argc, char** argv, playoptions& options) {
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--window")) {
            options.window = 1;
        } else if (!std::strcmp(a, "--stats")) {
            options.stats = 1;
        } else if (!std::strcmp(a, "--from") || !std::strcmp(a, "--module")) {
            if (i + 1 >= argc) return bad("missing value after", a);
            const char* v = argv[++i];
            if (a[2] == 'm') {
                options.module = v;
                continue;
            }
            char* end = nullptr;
            errno = 0;
            long order = std::strtol(v, &end, 10);
            // Order 15 is the show's end: 14, the credits, is the last that shows anything.
            if (end == v || *end || errno || order < 0 || order > 14)
                return bad("--from takes an order from 0 to 14, found", v);
            options.fromOrder = int(order);
        } else {
            return bad("unknown argument", a);
        }
    }
    return 0;
}
