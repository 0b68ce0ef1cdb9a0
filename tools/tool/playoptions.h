// The play command, read alike by paperlantern-tool (which checks its arguments) and by
// paperlantern-play (the show on the live backends, which the tool starts with them).
#pragma once

#include "arguments.h"

struct playoptions {
    int window = 0;       // a window instead of the whole desktop
    int windowWidth = 0;  // its size; 0 × 0: 1024 × 768
    int windowHeight = 0;
    float scale = 0;               // the render scale; 0: picked for the screen, -1: filling it
    int multisample = 1;           // 4 samples per pixel from scale 1.5 on, where the GL offers them
    int fromOrder = 0;             // the order playback starts at
    int stats = 0;                 // frame pacing and the music against the picture, at the end
    const char* module = nullptr;  // another XM module, or null for the bundle's own
};

// Reads the arguments into options (readArguments: false when the command is to return status: 0
// after its help, 2 after one line "paperlantern-tool play: ..." on standard error), as the command
// c (playCommand, or paperlantern-play's, which answers in its own name).
bool readPlayOptions(int argc, char** argv, playoptions& options, int& status);
bool readPlayOptions(const command& c, int argc, char** argv, playoptions& options, int& status);
// The command, its help and its run: each program that links this has a runPlay of its own.
// paperlantern-tool's checks the module and becomes paperlantern-play; paperlantern-play's plays.
extern const command playCommand;
int runPlay(int argc, char** argv);
// The name of the live program, beside paperlantern-tool in the bundle.
const char* const playProgram = "paperlantern-play";
