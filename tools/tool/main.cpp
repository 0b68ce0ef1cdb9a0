// paperlantern-tool: a dispatcher of commands.
//
//   paperlantern-tool COMMAND [ARGUMENTS]
//   paperlantern-tool --help | COMMAND --help
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

#include "commands.h"

static const command* const commands[] = {&captureCommand, &stillCommand,   &sheetCommand,
                                          &playCommand,    &infoCommand,    &positionsCommand,
                                          &benchCommand,   &framingCommand, &hashesCommand};

static void usage(FILE* out) {
    std::fprintf(out, "usage: paperlantern-tool COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const command* c : commands) std::fprintf(out, "  %-10s %s\n", c->name, c->summary);
    std::fprintf(out, "\npaperlantern-tool COMMAND --help shows a command's arguments.\n");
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
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        usage(stdout);
        return 0;
    }
    for (const command* c : commands)
        if (!std::strcmp(argv[1], c->name)) return c->run(argc - 2, argv + 2);  // its help too
    std::fprintf(stderr, "paperlantern-tool: unknown command '%s' (see paperlantern-tool --help)\n", argv[1]);
    return 2;
}
