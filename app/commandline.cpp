// The show's command line.
#include "app/commandline.h"
#include "base/values.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Turns the words after the program's name into filled-in options or a finished exit status. Two
// passes run over the arguments: the first looks only for help and version, the second reads the
// window options and stops at the first word it can't use. Text for standard output goes through
// one path that also decides its status, while complaints go to standard error with status 2.
const char* const showVersion = LANTERN_VERSION;

static const char help[] =
    "usage: paperlantern [--window [WxH]]\n"
    "\n"
    "paper lantern, a real-time audiovisual demo: it plays its own music and draws its show in\n"
    "step with it, from start to end by itself, in about two minutes, over the whole desktop.\n"
    "\n"
    "  --window [WxH]  play in a resizable window, 1024x768 unless a size is given (like 1440x1080)\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "\n"
    "Escape, a mouse button or closing the window ends the show early.\n"
    "paperlantern-tool makes videos and stills of it; man paperlantern tells more.\n";

int finishOutput(const char* program) {
    // The flush can succeed with nothing left to write after an earlier write already failed; the
    // stream's error flag still remembers that failure, so both are asked.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(errno));
    return 1;
}

static int print(const char* text) {
    std::fputs(text, stdout);
    return finishOutput("paperlantern");
}

static int bad(const char* message, const char* argument) {
    std::fprintf(stderr, "paperlantern: %s '%s' (see paperlantern --help)\n", message, argument);
    return 2;
}

static bool startsWithDigit(const char* text) { return *text >= '0' && *text <= '9'; }

int readShowArguments(int argc, char** argv, showoptions& options) {
    // Help and version win wherever they stand, so that "paperlantern --wndow --help" still helps.
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return print(help);
        if (!std::strcmp(argv[i], "--version")) {
            char line[64];
            std::snprintf(line, sizeof line, "paperlantern %s\n", showVersion);
            return print(line);
        }
    }
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* size = nullptr;
        // With "--window 800x600" the index moves past the size; with "--window foo" it stays, and
        // foo is refused on the next turn as an unknown argument.
        if (!std::strcmp(a, "--window")) {
            // An optional size: the next word when it begins with a digit.
            if (i + 1 < argc && startsWithDigit(argv[i + 1])) size = argv[++i];
        } else if (!std::strncmp(a, "--window=", 9)) {
            // "--window=" alone gives an empty size, not a null one, so it still reaches readSize
            // and is refused.
            size = a + 9;
        } else {
            return bad("unknown argument", a);
        }
        options.window = 1;
        if (size && !readSize(size, options.windowWidth, options.windowHeight))
            return bad("--window takes WIDTHxHEIGHT, each 16 to 16384 (like 1440x1080), found", size);
    }
    // Negative, so it can't be mistaken for the exit statuses 0, 1 and 2.
    return -1;
}
