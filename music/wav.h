// A WAV file writer for rendered audio: 16-bit PCM stereo at 44100 Hz.
#pragma once

#include <cstdint>
#include <cstdio>

class wavFile {
public:
    virtual ~wavFile() {}
    FILE* file = nullptr;
    int64_t frames = 0;  // written so far
};

// Creates the file; false when it cannot be written.
bool openWav(wavFile& wav, const char* path);
// Appends interleaved stereo floats, clamped to [-1, 1].
void writeWav(wavFile& wav, const float* stereo, int frames);
// Fills in the lengths and closes; false when a write failed.
bool closeWav(wavFile& wav);
// An audio sink (music/offline.h) that writes to the wavFile passed as user.
void wavSink(const float* stereo, int frames, void* user);
