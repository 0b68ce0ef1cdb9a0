// The arguments of play, read alike by paperlantern-tool (which checks them) and by
// paperlantern-play (the show on the live backends, which the tool starts with them).
#pragma once

struct playoptions {
    int window = 0;                // a window instead of the whole desktop
    int fromOrder = 0;             // the order playback starts at
    int stats = 0;                 // frame pacing and the music against the picture, at the end
    const char* module = nullptr;  // another XM module, or null for the bundle's own
};

// Reads the arguments; 0, or 2 after one line "paperlantern-tool play: ..." on standard error.
int readPlayOptions(int argc, char** argv, playoptions& options);
// The name of the live program, beside paperlantern-tool in the bundle.
const char* const playProgram = "paperlantern-play";
