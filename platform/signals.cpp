// The live platform's end signals: SIGINT, SIGTERM and SIGHUP ask the show to end as Escape does;
// SIGQUIT too, and the program then ends by it once the desktop is back (the quit signal's
// convention: the caller sees the signal, with a core file where they are enabled).
//
// The handlers go in before any other code runs (the executable's pre-initialiser, ahead of every
// library's initialisers and of static initialisation), and the four signals are unblocked there: one sent
// while the program was still being loaded, and held pending by whoever started it, arrives now. A signal
// ignored by whoever started the show (nohup, a shell's background job) stays ignored.
#include "platform/signals.h"

#include <csignal>
#include <initializer_list>

static volatile sig_atomic_t caught = 0;  // the first end signal that arrived; 0 for none

static void onSignal(int sig) {
    if (caught == 0) caught = sig;
}

static void installEndSignals() {
    sigset_t ours;
    sigemptyset(&ours);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction action = {}, previous = {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
        sigaddset(&ours, sig);
    }
    sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

// Run from the executable's pre-initialisers: once the loader has mapped and bound the libraries,
// before any of them runs its own initialisers (a constructor of ours would run after all of theirs).
// Only the loading itself, the first 10 to 15 ms of the process here, comes before it.
__attribute__((section(".preinit_array"), used)) static void (*const installFirst)() = installEndSignals;

int caughtSignal() { return caught; }
