// paperlantern-tool: a dispatcher of commands.
//
//   paperlantern-tool COMMAND [ARGUMENTS]
//   paperlantern-tool --help | --version | COMMAND --help
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "app/commandline.h"
#include "arguments.h"
#include "commands.h"
#include "destination.h"
#include "platform/offscreen.h"
#include "show/show.h"

static const command* const commands[] = {&captureCommand, &stillCommand,   &sheetCommand,
                                          &playCommand,    &infoCommand,    &positionsCommand,
                                          &benchCommand,   &framingCommand, &hashesCommand};

static void usage(FILE* out) {
    std::fprintf(out,
                 "usage: paperlantern-tool COMMAND [ARGUMENTS]\n"
                 "       paperlantern-tool --help | --version\n\n"
                 "The companion of paperlantern: it runs the show without a window or a sound device,\n"
                 "frame by frame as a viewer would see and hear it, and makes videos, stills and\n"
                 "measurements of it; play runs it live.\n\ncommands:\n");
    for (const command* c : commands) std::fprintf(out, "  %-10s %s\n", c->name, c->summary);
    std::fprintf(out,
                 "\npaperlantern-tool COMMAND --help shows a command's arguments;"
                 " man paperlantern-tool tells more.\n");
}

// An allocation that fails ends the tool with one line and status 1, not an abort.
static void outOfMemory() {
    static const char line[] = "paperlantern-tool: not enough memory\n";
    ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    _exit(1);
}

int main(int argc, char** argv) {
    std::set_new_handler(outOfMemory);
    drawableScaleLimit = largestDrawableScale;  // the commands draw on the offscreen backend
    // The warm-up makes what a live show needs before its first frame; the commands' frames are the
    // same without it, and would only wait for it. bench, which measures it, asks for it.
    setWarmUp(0);
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        usage(stdout);
        return finishOutput("paperlantern-tool");
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("paperlantern-tool %s\n", showVersion);
        return finishOutput("paperlantern-tool");
    }
    for (const command* c : commands)
        if (!std::strcmp(argv[1], c->name)) {
            handleEndSignals(c->name);
            int status = c->run(argc - 2, argv + 2);  // its help too
            // What went to standard output (a listing, the rows, a report) must have reached it.
            std::string program = std::string("paperlantern-tool ") + c->name;
            if (status == 0) status = finishOutput(program.c_str());
            return status;
        }
    const char* what = argv[1][0] == '-' ? "unknown argument" : "unknown command";
    std::fprintf(stderr, "paperlantern-tool: %s '%s' (see paperlantern-tool --help)\n", what, argv[1]);
    return 2;
}
