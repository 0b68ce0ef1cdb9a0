// The ffmpeg program as a video encoder: raw frames and audio streamed to it through two pipes,
// H.264 and AAC out, into an MP4 file. No frame ever touches the disk.
#pragma once

#include <cstdint>
#include <sys/types.h>

class encoder {
public:
    virtual ~encoder() {}
    pid_t process = -1;
    int video = -1;  // our end of the pipe ffmpeg reads as pipe:3: RGBA 1024 × 768, bottom row first
    int audio = -1;  // our end of pipe:4: interleaved stereo 32-bit floats at 44100 Hz
    bool broken = false;  // a write failed: ffmpeg is gone
};

// Starts ffmpeg writing the file at path (which it overwrites) at fps frames a second.
// False when the program cannot be started.
bool startEncoder(encoder& e, const char* path, int fps);
void encodeFrame(encoder& e, const uint8_t* rgba, int width, int height);
void encodeAudio(encoder& e, const float* stereo, int frames);
// Closes the pipes and waits for ffmpeg; true when it wrote the file. why says what went wrong.
bool finishEncoder(encoder& e, const char** why);
