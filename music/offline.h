// The offline music backend's own controls (tests and paperlantern-tool).
//
// The module is rendered in lockstep with the clock given to startMusic (the offscreen platform's
// virtual clock, in tests and tools): each position query first renders the audio up to that clock's
// time since startMusic, at 44100 frames a second, and then answers with the position of the audio
// frame at that time.
// The audio goes to the sink, if one is set, in the order it is rendered; after the module's end the
// sink gets silence, so the audio always runs as long as the pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "music/music.h"

// Called with rendered audio: interleaved stereo floats, frames frames.
typedef void (*audioSink)(const float* stereo, int frames, void* user);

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
// The row timeline of the module at path, over its first pass up to its end; the last entry is the
// end itself, with order and row -1. Empty, with why set to the load error, when the module cannot be
// loaded, or to timelineTooLong when it plays on past timelineCapSeconds.
std::vector<rowstart> moduleTimeline(const char* path, const char** why);
// The timeline as far as the show needs it: up to and including the first row of order 15 or more, or up
// to the module's end (the entry with order and row -1), whichever comes first; at most capSeconds
// of music are walked (a module that reaches neither by then gives an empty timeline, why set to
// timelineTooLong).
std::vector<rowstart> showTimeline(const char* path, const char** why, double capSeconds);

const double timelineCapSeconds = showMusicCapSeconds;  // where the show ends a module that plays on
const char* const timelineTooLong = "it plays 20 minutes without reaching order 15 or its end";
