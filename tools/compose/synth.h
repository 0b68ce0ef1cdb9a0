// synth: the instruments of the piece, synthesised in code as 16-bit XM samples.
//
// Every builder is deterministic: noise comes from a fixed-seed generator of our own.
#pragma once

#include "xm.h"

#include <cstdint>
#include <vector>

const double sampleRate = 44100.0;  // rate at which every sample is synthesised

// xorshift32 with a fixed seed: the same noise on every run.
class noisesource {
public:
  virtual ~noisesource() = default;
  uint32_t state = 0x9E3779B9u;
};
// Next value, uniform in [−1, 1).
double nextNoise(noisesource& n);

// Sets relative note and finetune so that note C-4 plays the sample at `rate` frames per second
// (to the nearest 1/128 semitone).
void setPlaybackRate(xmsample& sample, double rate);
// Sets relative note and finetune so that note A-4 sounds at 440 Hz, for a sample whose waveform
// repeats `framesPerCycle` frames (a fraction allowed).
void tuneToA440(xmsample& sample, double framesPerCycle);
// Floating-point frames in −1…1 scaled by `gain` into 16-bit data, clamped.
std::vector<int16_t> toPcm(const std::vector<double>& frames, double gain);

xminstrument kickInstrument();
xminstrument snareInstrument();
