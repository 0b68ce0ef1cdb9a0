/*
 * Turns composed music into things a test can check: encoded bytes, a module loaded by libopenmpt,
 * rendered sound, and numbers measured from that sound. Bytes from composedBytes go to
 * loadWithOpenmpt, the loaded module goes to renderAll, and the two channels that come out feed
 * the loudness and peak measurements; the spectrum functions take a single run of frames. The
 * rates are fixed at 44100 Hz on both sides, in the render and in the spectrum, so they have to
 * change together.
 */
#include "modulecheck.h"

#include "measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The user pointer is the loadedmodule given at load time. libopenmpt may log throughout the
// module's life, so that object must stay at its address for as long as its module exists.
void collectLog(const char* message, void* user) {
    if (message) static_cast<loadedmodule*>(user)->log.push_back(message);
}

}  // namespace

bool loadWithOpenmpt(const std::vector<uint8_t>& bytes, loadedmodule& loaded) {
    int error = 0;
    const char* message = nullptr;
    loaded.mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), collectLog, &loaded, nullptr,
                                                    nullptr, &error, &message, nullptr);
    // The caller owns this string, so it is copied before being handed back to libopenmpt.
    if (message) {
        loaded.error = message;
        openmpt_free_string(message);
    }
    return loaded.mod != nullptr;
}

std::string instrumentName(openmpt_module* mod, int index) {
    const char* name = openmpt_module_get_instrument_name(mod, index);
    std::string copy = name ? name : "";
    openmpt_free_string(name);
    return copy;
}

// A failure is recorded without leaving the function, since gtest's fatal checks need a void
// return. The caller then goes on with whatever bytes there are.
std::vector<uint8_t> composedBytes(const pieceoptions& options) {
    xmmodule module;
    std::string error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(composePiece(options, module, error)) << error;
    EXPECT_TRUE(encodeXm(module, bytes, error)) << error;
    return bytes;
}

void renderAll(openmpt_module* mod, std::vector<float>& left, std::vector<float>& right) {
    const size_t block = 4096;
    std::vector<float> l(block), r(block);
    left.clear();
    right.clear();
    for (;;) {
        // Reads on from the module's current position until no frames are left. The last block may
        // be short, so only its first n frames are appended.
        size_t n = openmpt_module_read_float_stereo(mod, 44100, block, l.data(), r.data());
        if (n == 0) break;
        left.insert(left.end(), l.begin(), l.begin() + n);
        right.insert(right.end(), r.begin(), r.begin() + n);
    }
}

float peakOf(const std::vector<float>& left, const std::vector<float>& right) {
    float peak = 0;
    for (float v : left) peak = std::max(peak, std::fabs(v));
    for (float v : right) peak = std::max(peak, std::fabs(v));
    return peak;
}

namespace {

const double pi = 3.14159265358979323846;

}  // namespace

double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right, size_t first,
                          size_t last) {
    // The range is cut out before weighting, so the filter starts fresh at `first` and earlier
    // sound has no influence. Needs first <= last, with last within both channels.
    stereo s;
    s.left.assign(left.begin() + first, left.begin() + last);
    s.right.assign(right.begin() + first, right.begin() + last);
    std::vector<double> power = kWeightedPower(s);
    return ::integratedLoudness(power, 0, power.size());
}

// One term of a Fourier sum, at any frequency and not just at whole bins. The sum is not divided
// by the frame count: a steady sine of amplitude A gives about A * n / 4, so compare only runs of
// equal length.
double magnitudeAt(const std::vector<float>& frames, double hz) {
    // a rotating phasor instead of a sine and cosine per frame; the window likewise
    const double n = double(frames.size()), w = 2 * pi * hz / 44100.0, v = 2 * pi / n;
    double re = 0, im = 0, pr = 1, pi_ = 0, hr = 1, hi = 0;
    const double cr = std::cos(w), ci = -std::sin(w), vr = std::cos(v), vi = std::sin(v);
    for (size_t i = 0; i < frames.size(); ++i) {
        double x = frames[i] * (0.5 - 0.5 * hr);
        re += x * pr;
        im += x * pi_;
        // The new real part waits in t, because the imaginary part still needs the old one.
        double t = pr * cr - pi_ * ci;
        pi_ = pr * ci + pi_ * cr;
        pr = t;
        t = hr * vr - hi * vi;
        hi = hr * vi + hi * vr;
        hr = t;
    }
    return std::sqrt(re * re + im * im);
}

double strongestLine(const std::vector<float>& frames, double low, double high) {
    double best = low, bestMagnitude = -1;
    for (double step : {0.2, 0.01}) {
        double from = step == 0.2 ? low : best - 0.2, to = step == 0.2 ? high : best + 0.2;
        for (double hz = from; hz <= to; hz += step) {
            double m = magnitudeAt(frames, hz);
            if (m > bestMagnitude) bestMagnitude = m, best = hz;
        }
    }
    return best;
}
