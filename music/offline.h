// The offline music backend's own controls (tests and paperlantern-tool).
//
// With the offscreen platform, the module is rendered in lockstep with the virtual clock: each
// position query first renders the audio up to the virtual time (virtualClockMs() since startMusic,
// at 44100 frames a second) and then answers with the position of the audio frame at that time.
// The audio goes to the sink, if one is set, in the order it is rendered; after the module's end the
// sink gets silence, so the audio always runs as long as the pictures.
#pragma once

#include <cstdint>
#include <vector>

// Called with rendered audio: interleaved stereo floats, frames frames.
typedef void (*audioSink)(const float* stereo, int frames, void* user);

// Plays the module at path instead of Contents/Resources/TUNDRAS.XM below bundlePath().
void setOfflineModulePath(const char* path);
void setAudioSink(audioSink sink, void* user);
// Renders the audio up to the virtual time now (what a position query does first).
void renderMusicToNow();
int64_t musicFramesRendered();

// One row start of the module's first pass.
struct rowstart {
    double seconds;  // from the start of playback: the row's first audio frame / 44100
    int order;
    int row;
};
// The row timeline of the module at path, up to its end; the last entry is the end itself, with
// order and row -1. Empty, with why set to the load error, when the module cannot be loaded.
std::vector<rowstart> moduleTimeline(const char* path, const char** why);
