// The show's command line: none plays the show over the whole desktop; --window [WxH] plays it in a
// resizable window; --help and --version print and end. Read before anything opens a display.
#pragma once

extern const char* const showVersion;  // the release, "1.0.0", for every program's --version

// After a help or a version written to standard output: 0 once it is all out, 1 after one line
// "PROGRAM: cannot write to standard output: WHY" on standard error (a closed or full output), as a
// help that vanished is no success.
int finishOutput(const char* program);

struct showoptions {
    int window = 0;       // a window instead of the whole desktop
    int windowWidth = 0;  // its size; 0 × 0: 1024 × 768
    int windowHeight = 0;
};

// Reads the arguments after the program's name. Returns -1 when the show is to play; otherwise the
// exit status once everything is printed: 0 after the help or the version on standard output, 2
// after one line naming the argument that is wrong and the hint to --help on standard error.
int readShowArguments(int argc, char** argv, showoptions& options);
