// A WAV file writer for rendered audio: 16-bit PCM stereo at 44100 Hz.
#pragma once

#include <cstdint>
#include <cstdio>

class wavfile {
public:
    FILE* file = nullptr;
    int64_t frames = 0;  // written so far

    wavfile() {}
    wavfile(const wavfile&) = delete;
    wavfile& operator=(const wavfile&) = delete;
    virtual ~wavfile();  // closes the file, with its lengths filled in, if closeWav has not
};

// Creates the file; false when it cannot be written.
bool openWav(wavfile& wav, const char* path);
// Appends interleaved stereo floats, clamped to [-1, 1].
void writeWav(wavfile& wav, const float* stereo, int frames);
// Fills in the lengths and closes; false when a write failed.
bool closeWav(wavfile& wav);
// An audio sink (music/offline.h) that writes to the wavfile passed as user.
void wavSink(const float* stereo, int frames, void* user);
