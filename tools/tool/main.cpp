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

int badArgument(const command& c, const char* message, const char* argument) {
    std::fprintf(stderr, "paperlantern-tool %s: %s '%s' (see paperlantern-tool %s --help)\n", c.name, message,
                 argument, c.name);
    return 2;
}

bool wantsHelp(int argc, char** argv) {
    for (int i = 0; i < argc; i++)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return true;
    return false;
}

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
        if (!std::strcmp(argv[1], c->name)) {
            if (wantsHelp(argc - 2, argv + 2)) {
                std::fputs(c->help, stdout);
                return 0;
            }
            return c->run(argc - 2, argv + 2);
        }
    std::fprintf(stderr, "paperlantern-tool: unknown command '%s' (see paperlantern-tool --help)\n", argv[1]);
    return 2;
}
