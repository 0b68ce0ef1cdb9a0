// signalat: starts a program and sends it a signal a given time after it started.
//
//   signalat MILLISECONDS SIGNAL PROGRAM [ARGUMENTS...]
//
// The time counts from the exec, which the parent sees through a close-on-exec pipe. The signal is
// blocked in the child across the exec, so one sent while the dynamic loader still runs (before
// any code of the program can have a handler) waits, pending, for the program to take it: the
// program, not the loader, is what is tested. Prints "status N" or "signal N" on standard error and
// exits with N, or 128 + N for a signal, as a shell reports it.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: signalat MILLISECONDS SIGNAL PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    double ms = atof(argv[1]);
    int sig = atoi(argv[2]);
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) return 2;
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, sig);
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        close(started[0]);
        sigprocmask(SIG_BLOCK, &mask, nullptr);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    close(started[1]);
    char c;
    while (read(started[0], &c, 1) > 0) {}  // end of file: the exec has happened
    timespec wait = {time_t(ms / 1000), long(std::fmod(ms, 1000.0) * 1e6)};
    while (nanosleep(&wait, &wait) != 0) {}
    kill(pid, sig);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    if (WIFSIGNALED(status)) {
        fprintf(stderr, "signal %d\n", WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    fprintf(stderr, "status %d\n", WEXITSTATUS(status));
    return WEXITSTATUS(status);
}
