// paperlantern-compose: writes the show's music module.
#include "piece.h"
#include "xm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Command-line front end that reads the options, has composePiece fill a module in memory and
// passes it to writeXm. Nothing is composed until all arguments have parsed and a path is known.
// Exit status is 0 on success or help, 2 for bad arguments or a failed composition, and 1 when
// writing fails.
const char* usage =
    "usage: paperlantern-compose -o PATH [--fast] [--orders N] [--rows N]\n"
    "\n"
    "Writes the show's music as an Extended Module (XM) file.\n"
    "\n"
    "  -o PATH       the file to write (for the show: Contents/Resources/TUNDRAS.XM)\n"
    "  --fast        speed 1 at 255 BPM instead of speed 6 at 128 BPM: same orders and patterns\n"
    "  --orders N    only the first N orders, 1-16 (default 16)\n"
    "  --rows N      only the first N rows of every pattern, 1-64 (default 64)\n"
    "  --help        this text\n";

// Leaves value untouched on failure. Trailing characters are refused, so "12x" fails, and the
// bounds make the narrowing to int lossless; the ranges in the usage text are not checked here.
bool parseCount(const char* text, int& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < -100000 || v > 100000) return false;
    value = int(v);
    return true;
}

// Returns the status rather than exiting, so callers must return it from main.
int usageError(const std::string& message) {
    std::fprintf(stderr, "paperlantern-compose: %s\n%s", message.c_str(), usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    pieceoptions options;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!std::strcmp(a, "-o")) {
            if (!hasValue) return usageError("-o needs a path");
            path = argv[++i];
        } else if (!std::strcmp(a, "--fast")) {
            options.fast = true;
        } else if (!std::strcmp(a, "--orders") || !std::strcmp(a, "--rows")) {
            // The character after the two dashes tells the options apart: 'o' for --orders, 'r'
            // for --rows.
            int& target = a[2] == 'o' ? options.orders : options.rows;
            if (!hasValue || !parseCount(argv[i + 1], target))
                return usageError(std::string(a) + " needs a number");
            ++i;
        } else {
            return usageError(std::string("unknown argument: ") + a);
        }
    }
    // Checked after the loop so that -o may come anywhere; an empty path is refused too.
    if (path.empty()) return usageError("no output file given (-o PATH)");

    xmmodule module;
    std::string error;
    if (!composePiece(options, module, error)) return usageError(error);
    if (!writeXm(module, path, error)) {
        std::fprintf(stderr, "paperlantern-compose: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
