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

bool readSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    errno = 0;
    long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X') || errno || !(end[1] >= '0' && end[1] <= '9'))
        return false;
    const char* second = end + 1;
    long h = std::strtol(second, &end, 10);
    if (end == second || *end || errno || w < 16 || w > 16384 || h < 16 || h > 16384) return false;
    width = int(w);
    height = int(h);
    return true;
}

int readPlayOptions(int argc, char** argv, playoptions& options) {
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--window")) {
            options.window = 1;
            // An optional size: the next word when it begins with a digit.
            if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
                const char* v = argv[++i];
                if (!readSize(v, options.windowWidth, options.windowHeight))
                    return bad("--window takes WIDTHxHEIGHT, each 16 to 16384 (like 1920x1080), found", v);
            }
        } else if (!std::strcmp(a, "--stats")) {
            options.stats = 1;
        } else if (!std::strcmp(a, "--no-multisample")) {
            options.multisample = 0;
        } else if (!std::strcmp(a, "--from") || !std::strcmp(a, "--module") || !std::strcmp(a, "--scale")) {
            if (i + 1 >= argc) return bad("missing value after", a);
            const char* v = argv[++i];
            if (!std::strcmp(a, "--module")) {
                options.module = v;
                continue;
            }
            char* end = nullptr;
            errno = 0;
            if (!std::strcmp(a, "--scale")) {
                if (!std::strcmp(v, "fill")) {
                    options.scale = -1;
                    continue;
                }
                double s = std::strtod(v, &end);
                if (end == v || *end || errno || !(s >= 0.0625 && s <= 16))
                    return bad("--scale takes fill or a number from 0.0625 to 16 (like 1.40625), found", v);
                options.scale = float(s);
                continue;
            }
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
