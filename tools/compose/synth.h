// synth: the instruments of the piece, synthesised in code as 16-bit XM samples.
//
// Drums are one-shot samples played at note C-4. Tonal instruments are sums of harmonics whose every
// frequency is a whole number of cycles per loop, so the loop is seamless; a bright head that darkens
// into the loop gives them an attack. Each is tuned by relative note and finetune so that A-4 sounds at
// 440 Hz. Every builder is deterministic: noise comes from a fixed-seed generator of our own.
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

// A second-order filter (direct form I), coefficients normalised by a0.
class biquad {
public:
    virtual ~biquad() = default;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
biquad lowPass(double hz, double q);
biquad highPass(double hz, double q);
biquad bandPass(double hz, double q);  // 0 dB at the centre
double filterStep(biquad& f, double x);

// Sets relative note and finetune so that note C-4 plays the sample as near `rate` frames per second
// as players can: they apply finetune in steps of 8, a sixteenth of a semitone, as FastTracker 2 did.
void setPlaybackRate(xmsample& sample, double rate);
// The rate at which note C-4 plays the sample, from its relative note and finetune.
double playbackRate(const xmsample& sample);
// Frames scaled so that the largest magnitude is `peak` (of full scale), into 16-bit data.
std::vector<int16_t> normalisedPcm(const std::vector<double>& frames, double peak);

xminstrument synthKick();
xminstrument synthSnare();
xminstrument synthClap();
xminstrument synthClosedHat();
xminstrument synthOpenHat();
xminstrument synthCrash();
xminstrument synthTom();  // pitched by the note it is played on; C-4 is a mid tom
xminstrument synthBass();
xminstrument synthPad();
xminstrument synthLead();
xminstrument synthPluck();
xminstrument synthBell();     // the lantern night's
xminstrument synthOrgan();    // the fair's
xminstrument synthCelesta();  // the snowy fir's
xminstrument synthGrowl();    // the harbour's bass
xminstrument synthBrass();    // the koi pond's, the climax
xminstrument synthRim();
xminstrument synthTambourine();
xminstrument synthShaker();
xminstrument synthRide();
xminstrument synthRing();  // the last chord's, a struck tone that rings out unlooped
