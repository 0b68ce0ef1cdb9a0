// An allocation that fails ends the program with its one line, instead of an abort on an uncaught
// std::bad_alloc: whatever allocates with new (the worlds, the arrays, the module's bytes, the
// player's own tables) calls the handler when the memory is gone.
#include <cstdio>
#include <new>
#include <unistd.h>

#include "app/app.h"

static void outOfMemory() {
    // Nothing here may allocate: the greeting already buffered goes first, then the line, then out.
    fflush(stdout);
    static const char line[] = "Not enough memory \n";
    ssize_t written = write(STDOUT_FILENO, line, sizeof line - 1);
    (void)written;
    _exit(1);  // the audio thread may be mixing: no destructors behind its back
}

void endOnExhaustedMemory() { std::set_new_handler(outOfMemory); }
