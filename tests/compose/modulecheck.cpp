#include "modulecheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void collectLog(const char* message, void* user) {
    if (message) static_cast<loadedmodule*>(user)->log.push_back(message);
}

}  // namespace

bool loadWithOpenmpt(const std::vector<uint8_t>& bytes, loadedmodule& loaded) {
    int error = 0;
    const char* message = nullptr;
    loaded.mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), collectLog, &loaded, nullptr,
                                                    nullptr, &error, &message, nullptr);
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

// A biquad over doubles, for the K-weighting of the loudness measure.
class kfilter {
public:
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two stages of the K-weighting at 44100 Hz, from the bilinear transform of their analogue
// prototypes (a high shelf of +4 dB above 1.7 kHz, a high pass at 38 Hz); at 48 kHz these give the
// published coefficients exactly.
void kWeighting(kfilter& shelf, kfilter& highPass) {
    const double fs = 44100;
    {
        double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
        double k = std::tan(pi * f0 / fs), vh = std::pow(10.0, g / 20), vb = std::pow(vh, 0.4996667741545416);
        double a0 = 1 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2 * (k * k - 1) / a0;
        shelf.a2 = (1 - k / q + k * k) / a0;
    }
    {
        double f0 = 38.13547087602444, q = 0.5003270373238773;
        double k = std::tan(pi * f0 / fs), a0 = 1 + k / q + k * k;
        highPass.b0 = 1, highPass.b1 = -2, highPass.b2 = 1;
        highPass.a1 = 2 * (k * k - 1) / a0;
        highPass.a2 = (1 - k / q + k * k) / a0;
    }
}

}  // namespace

double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right, size_t first,
                          size_t last) {
    const size_t block = 17640, hop = 4410;  // 400 ms blocks every 100 ms
    std::vector<double> power(last - first);
    for (const std::vector<float>* channel : {&left, &right}) {
        kfilter shelf, highPass;
        kWeighting(shelf, highPass);
        for (size_t i = first; i < last; ++i) {
            double y = highPass.step(shelf.step((*channel)[i]));
            power[i - first] += y * y;
        }
    }
    std::vector<double> blocks;
    for (size_t start = 0; start + block <= power.size(); start += hop) {
        double sum = 0;
        for (size_t i = start; i < start + block; ++i) sum += power[i];
        blocks.push_back(sum / block);
    }
    auto loudness = [](double meanSquare) { return -0.691 + 10 * std::log10(meanSquare); };
    auto gatedMean = [&](double threshold) {
        double sum = 0;
        int n = 0;
        for (double b : blocks)
            if (loudness(b) > threshold) sum += b, ++n;
        return n ? sum / n : 0.0;
    };
    double relative = loudness(gatedMean(-70.0)) - 10.0;
    return loudness(gatedMean(relative));
}

double magnitudeAt(const std::vector<float>& frames, double hz) {
    // a rotating phasor instead of a sine and cosine per frame; the window likewise
    const double n = double(frames.size()), w = 2 * pi * hz / 44100.0, v = 2 * pi / n;
    double re = 0, im = 0, pr = 1, pi_ = 0, hr = 1, hi = 0;
    const double cr = std::cos(w), ci = -std::sin(w), vr = std::cos(v), vi = std::sin(v);
    for (size_t i = 0; i < frames.size(); ++i) {
        double x = frames[i] * (0.5 - 0.5 * hr);
        re += x * pr;
        im += x * pi_;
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
