// A WAV file writer for rendered audio: stereo at 44100 Hz, as 16-bit PCM or 32-bit float samples.
#pragma once

#include <cstdint>
#include <cstdio>

// How the samples are stored: 16-bit PCM, clamped to [-1, 1], as the show's captures have them,
// or the rendered floats unchanged, for measuring what the composer wrote.
enum wavSamples { wavPcm16, wavFloat32 };

class wavfile {
public:
    FILE* file = nullptr;
    int64_t frames = 0;  // written so far
    wavSamples samples = wavPcm16;

    wavfile() {}
    wavfile(const wavfile&) = delete;
    wavfile& operator=(const wavfile&) = delete;
    virtual ~wavfile();  // closes the file, with its lengths filled in, if closeWav has not
};

// Creates the file; false when it cannot be written.
bool openWav(wavfile& wav, const char* path, wavSamples samples = wavPcm16);
// Appends interleaved stereo floats (clamped to [-1, 1] for 16-bit PCM).
void writeWav(wavfile& wav, const float* stereo, int frames);
// Fills in the lengths and closes; false when a write failed.
bool closeWav(wavfile& wav);
// An audio sink (music/offline.h) that writes to the wavfile passed as user.
void wavSink(const float* stereo, int frames, void* user);
