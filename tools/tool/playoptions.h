// The arguments of play, read alike by paperlantern-tool (which checks them) and by
// paperlantern-play (the show on the live backends, which the tool starts with them).
#pragma once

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

// A size "WxH" (or "WXH"): two whole numbers from 16 to 16384; false, and nothing set, for anything else.
bool readSize(const char* text, int& width, int& height);
// Reads the arguments; 0, or 2 after one line "paperlantern-tool play: ..." on standard error.
int readPlayOptions(int argc, char** argv, playoptions& options);
// The name of the live program, beside paperlantern-tool in the bundle.
const char* const playProgram = "paperlantern-play";
