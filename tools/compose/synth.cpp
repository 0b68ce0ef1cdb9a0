#include "synth.h"

#include <cmath>

namespace {

const double pi = 3.14159265358979323846;
const double c4Rate = 8363.0;  // frames per second at which note C-4 plays a sample of relative note 0

xminstrument singleSample(const char* name, xmsample sample) {
  xminstrument ins;
  ins.name = name;
  sample.name = name;
  ins.samples.push_back(sample);
  return ins;
}

}  // namespace

double nextNoise(noisesource& n) {
  uint32_t x = n.state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  n.state = x;
  return double(x) / 2147483648.0 - 1.0;
}

void setPlaybackRate(xmsample& sample, double rate) {
  long steps = std::lround(1536.0 * std::log2(rate / c4Rate));  // 1/128 semitones above C-4 at 8363 Hz
  long semitones = (steps + 64 + 128 * 1000) / 128 - 1000;      // nearest semitone, finetune in −64…63
  sample.relativeNote = int8_t(semitones);
  sample.finetune = int8_t(steps - semitones * 128);
}

void tuneToA440(xmsample& sample, double framesPerCycle) {
  double rateAtA4 = 440.0 * framesPerCycle;
  setPlaybackRate(sample, rateAtA4 / std::pow(2.0, 9.0 / 12.0));  // A-4 is 9 semitones above C-4
}

std::vector<int16_t> toPcm(const std::vector<double>& frames, double gain) {
  std::vector<int16_t> out(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    double v = std::lround(frames[i] * gain * 32767.0);
    out[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
  return out;
}

// A sine that falls from 160 Hz to 45 Hz with a click of noise at its start.
xminstrument kickInstrument() {
  const int n = int(sampleRate * 0.45);
  std::vector<double> f(n);
  noisesource noise;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = i / sampleRate;
    double hz = 45.0 + 115.0 * std::exp(-t * 28.0);
    phase += 2 * pi * hz / sampleRate;
    double body = std::sin(phase) * std::exp(-t * 6.5);
    double click = nextNoise(noise) * std::exp(-t * 400.0) * 0.3;
    f[i] = std::tanh(1.6 * (body + click)) / std::tanh(1.6);
  }
  xmsample s;
  s.data = toPcm(f, 0.95);
  setPlaybackRate(s, sampleRate);
  return singleSample("kick", s);
}

// Noise through a gentle high-pass over a 185 Hz tone, both decaying fast.
xminstrument snareInstrument() {
  const int n = int(sampleRate * 0.3);
  std::vector<double> f(n);
  noisesource noise;
  double previous = 0, phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = i / sampleRate;
    double white = nextNoise(noise);
    double bright = white - 0.6 * previous;
    previous = white;
    phase += 2 * pi * 185.0 / sampleRate;
    f[i] = 0.55 * bright * std::exp(-t * 16.0) + 0.5 * std::sin(phase) * std::exp(-t * 30.0);
  }
  xmsample s;
  s.data = toPcm(f, 0.9);
  setPlaybackRate(s, sampleRate);
  return singleSample("snare", s);
}
