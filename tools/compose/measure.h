// measure: a module as a listener hears it, in figures: libopenmpt's render at 44100 Hz, whole or with
// channels muted (stems), its loudness after ITU-R BS.1770 and EBU Tech 3342, its true peak, its spectrum
// in bands, and the pitch of a held line.
//
//   stereo mix;  std::string error;
//   if (!renderModule(bytes, {}, 112.5, mix, error)) ...
//   std::vector<double> power = kWeightedPower(mix);
//   double lufs = integratedLoudness(power, 0, power.size());
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const int measureRate = 44100;  // frames per second of every render and measure

// Where a row began in a render: libopenmpt counts ticks in whole frames, so rows fall a little earlier
// than their nominal time (order 15 of the piece begins at 112.457 s, not 112.5 s).
class rowstart {
public:
    virtual ~rowstart() = default;
    size_t frame = 0;  // at most 32 frames before the row's first frame, never after it
    int order = 0, row = 0;
};

// Two channels of frames at 44100 Hz, and the rows in the order they played.
class stereo {
public:
    virtual ~stereo() = default;
    std::vector<float> left, right;
    std::vector<rowstart> rows;
};
// The frame at which `order` first began in `s`, or the render's length when it never did; likewise
// for a row of an order.
size_t orderStart(const stereo& s, int order);
size_t rowStart(const stereo& s, int order, int row);

// The first `seconds` of the module's first pass, rendered by libopenmpt with its default settings (as
// the show plays it), the channels of `muted` silenced through libopenmpt's own mute controls. False with
// a message when libopenmpt refuses the bytes or a channel is out of range. A module shorter than
// `seconds` renders to its end.
bool renderModule(const std::vector<uint8_t>& bytes, const std::vector<int>& muted, double seconds,
                  stereo& out, std::string& error);

// Loudness. The K-weighted power of every frame, summed over both channels; the loudness of frames
// [first, last) from it.
std::vector<double> kWeightedPower(const stereo& s);
// Gated integrated loudness in LUFS: 400 ms blocks every 100 ms, the −70 LUFS absolute gate and the
// relative gate 10 LU below; −70 for silence.
double integratedLoudness(const std::vector<double>& power, size_t first, size_t last);
// Short-term loudness in LUFS of every 3 s window that lies inside [first, last), one every 100 ms.
std::vector<double> shortTermLoudness(const std::vector<double>& power, size_t first, size_t last);
// Loudness range in LU of short-term readings: the 10th to the 95th percentile of those above the
// −70 LUFS gate and above the relative gate 20 LU under their mean.
double loudnessRange(const std::vector<double>& shortTerm);

// Peaks and levels. The largest magnitude of the frames (1 = full scale); the true peak, the largest
// magnitude of the signal between frames too, found by 4× oversampling; both as linear values.
double samplePeak(const stereo& s);
double truePeak(const stereo& s);
// RMS of frames [first, last) over both channels, in dBFS as AES17 reads it (a full-scale sine reads
// 0 dBFS); −200 for digital silence.
double rmsDbfs(const stereo& s, size_t first, size_t last);
double decibels(double power);  // 10 log10, −200 for 0
// The longest run of digital silence in frames [first, last): frames that a 16-bit output would write
// as zero in both channels. Its length and its first frame.
size_t longestSilence(const stereo& s, size_t first, size_t last, size_t& at);

// Spectra. The power spectrum of frames [first, last), both channels, averaged over Hann windows of
// `size` frames (a power of two) overlapping by half: size / 2 + 1 bins of 44100 / size Hz.
std::vector<double> powerSpectrum(const stereo& s, size_t first, size_t last, int size);
// Energy of the bins whose centre lies in [low, high) Hz.
double bandEnergy(const std::vector<double>& spectrum, double low, double high);
double totalEnergy(const std::vector<double>& spectrum);
// The third-octave bands from 63 Hz to 8 kHz (centres 1000 × 2^(k/3) Hz, k from −12 to 9): low and high
// edges in Hz, 22 bands.
std::vector<double> thirdOctaveEdges();
// Level in dB of each third-octave band relative to the spectrum's total energy.
std::vector<double> thirdOctaveLevels(const std::vector<double>& spectrum);
// The spread of spectra: for each band the standard deviation (over the spectra) of its level, averaged
// over the bands; in dB.
double spectralSpread(const std::vector<std::vector<double>>& bandLevels);

// Pitch. The frequency of the strongest line between `low` and `high` Hz in `count` frames from `frames`
// (one channel), from a Hann-windowed spectrum refined between bins; 0 when the range holds no line.
double strongestFrequency(const float* frames, size_t count, double low, double high);

// In-place radix-2 FFT of `re` and `im` (both of a power-of-two length).
void fft(std::vector<double>& re, std::vector<double>& im);
