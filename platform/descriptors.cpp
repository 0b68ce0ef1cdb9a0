// Standard input, output and error open before anything else runs: a descriptor 0, 1 or 2 that
// whoever started the program left closed (`paperlantern >&-`) is opened on /dev/null, so that no
// file or socket a library opens later takes its number. Without it the X connection became
// standard output, the greeting went into the X protocol and the show hung there, past every
// signal; a tool's output file became standard error and took in its progress bar.
//
// Linked into every program of the bundle as an object of its own (nothing calls it): it runs from
// the executable's pre-initialisers, ahead of every library's initialisers.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

static void openStandardDescriptors() {
    // Lowest first: with 0 to fd - 1 open, the open takes fd itself.
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

__attribute__((section(".preinit_array"), used)) static void (*const openFirst)() = openStandardDescriptors;
