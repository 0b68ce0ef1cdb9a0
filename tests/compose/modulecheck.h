// Helpers for the composer tests: load our bytes with libopenmpt, render them, read them with libxmp.
#pragma once

#include "piece.h"
#include "xm.h"

#include <libopenmpt/libopenmpt.h>

#include <string>
#include <vector>

// A module loaded by libopenmpt from bytes, with every message it logged while loading.
class loadedmodule {
public:
    virtual ~loadedmodule() {
        if (mod) openmpt_module_destroy(mod);
    }
    openmpt_module* mod = nullptr;
    std::vector<std::string> log;
    std::string error;
};

// Loads `bytes` into `loaded`; false (with loaded.error) when libopenmpt refuses them.
bool loadWithOpenmpt(const std::vector<uint8_t>& bytes, loadedmodule& loaded);

// Name of instrument `index` (from 0) as libopenmpt reads it.
std::string instrumentName(openmpt_module* mod, int index);

// The piece as `options` asks, encoded; fails the calling test on any error.
std::vector<uint8_t> composedBytes(const pieceoptions& options);

// Renders the whole module to interleaved-free stereo floats at 44100 Hz.
void renderAll(openmpt_module* mod, std::vector<float>& left, std::vector<float>& right);

// The largest absolute sample value of both channels.
float peakOf(const std::vector<float>& left, const std::vector<float>& right);

// Integrated loudness in LUFS (ITU-R BS.1770: K-weighting, 400 ms blocks, absolute and relative gates)
// of frames [first, last) of a 44100 Hz stereo render.
double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right, size_t first,
                          size_t last);

// Magnitude of the Hann-windowed spectrum of `frames` at `hz` (44100 Hz frames).
double magnitudeAt(const std::vector<float>& frames, double hz);
// The frequency of the strongest line between `low` and `high` Hz, to a hundredth of a hertz.
double strongestLine(const std::vector<float>& frames, double low, double high);
