/*
 * Renders a tracker module to a stereo buffer through libopenmpt and reduces that buffer to
 * figures. Loudness goes from samples to K-weighted power per frame, then to sliding window means,
 * then to gated averages or percentiles. Spectral figures go through the shared in-place FFT to
 * summed bin powers and then to levels per band. Apart from the render, each step is a plain
 * function of its arguments, so a caller renders once, computes the power or spectrum once, and
 * passes frame ranges of it to the later measures.
 */
#include "measure.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <algorithm>
#include <cmath>

namespace {

const double pi = 3.14159265358979323846;

// A biquad over doubles, for the K-weighting.
class kstage {
public:
    // The default coefficients pass the input through unchanged, and the zeroed history starts the
    // filter from silence.
    virtual ~kstage() = default;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

double stepStage(kstage& f, double x) {
    double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
    // Older values move first: x2 must take x1 before x1 is overwritten, and the same holds for y.
    f.x2 = f.x1, f.x1 = x, f.y2 = f.y1, f.y1 = y;
    return y;
}

// The two stages of the K-weighting at 44100 Hz, from the bilinear transform of their analogue
// prototypes (a high shelf of +4 dB above 1.7 kHz, a high pass at 38 Hz); at 48 kHz these give the
// published coefficients exactly.
void kWeighting(kstage& shelf, kstage& highPass) {
    const double fs = measureRate;
    double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
    // The tangent prewarps the corner frequency, so the bilinear transform leaves it where the
    // analogue filter had it. vh is the shelf's linear gain at high frequencies, about 1.585 for 4
    // dB.
    double k = std::tan(pi * f0 / fs), vh = std::pow(10.0, g / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    shelf.b0 = (vh + vb * k / q + k * k) / a0;
    shelf.b1 = 2 * (k * k - vh) / a0;
    shelf.b2 = (vh - vb * k / q + k * k) / a0;
    shelf.a1 = 2 * (k * k - 1) / a0;
    shelf.a2 = (1 - k / q + k * k) / a0;

    f0 = 38.13547087602444, q = 0.5003270373238773;
    // k is replaced before a0 is computed from it; both now describe the high pass.
    k = std::tan(pi * f0 / fs), a0 = 1 + k / q + k * k;
    // These sum to 0, so a constant offset is removed completely.
    highPass.b0 = 1, highPass.b1 = -2, highPass.b2 = 1;
    highPass.a1 = 2 * (k * k - 1) / a0;
    highPass.a2 = (1 - k / q + k * k) / a0;
}

// The −0.691 is BS.1770's calibration offset: a mean square of 1 reads −0.691 LUFS. Zero power has
// no logarithm, so it reads −200, far below both gates.
double lufsOf(double meanSquare) { return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -200.0; }

// Mean power of the windows of `length` frames every `hop` frames that lie inside [first, last).
std::vector<double> windowPowers(const std::vector<double>& power, size_t first, size_t last, size_t length,
                                 size_t hop) {
    std::vector<double> out;
    if (last > power.size()) last = power.size();
    // A range shorter than one window gives an empty result, which callers must accept.
    if (last < first + length) return out;
    double sum = 0;
    for (size_t i = first; i < first + length; ++i) sum += power[i];
    // Keeps a running sum instead of adding up every window anew, so the cost grows with the range
    // and not with the window length. The end is tested before sliding, so nothing at or past last
    // is read. With 44100 frames, a length of 17640 and a hop of 4410, windows start at 0, 4410
    // and so on to 26460: seven in all.
    for (size_t start = first;;) {
        out.push_back(sum / double(length));
        if (start + hop + length > last) break;
        for (size_t i = start; i < start + hop; ++i) sum -= power[i];
        for (size_t i = start + length; i < start + length + hop; ++i) sum += power[i];
        start += hop;
    }
    return out;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Interpolates linearly between neighbouring ranks. With five values, p = 95 gives position
    // 3.8, which is values[3] plus 0.8 of the step to values[4].
    double position = p / 100 * double(values.size() - 1);
    size_t i = size_t(position);
    double frac = position - double(i);
    return i + 1 < values.size() ? values[i] + (values[i + 1] - values[i]) * frac : values[i];
}

// Handed to libopenmpt as its log callback, so its messages are dropped.
void collectNothing(const char*, void*) {}

}  // namespace

bool renderModule(const std::vector<uint8_t>& bytes, const std::vector<int>& muted, double seconds,
                  stereo& out, std::string& error) {
    int code = 0;
    const char* message = nullptr;
    openmpt_module_ext* ext = openmpt_module_ext_create_from_memory(
        bytes.data(), bytes.size(), collectNothing, nullptr, nullptr, nullptr, &code, &message, nullptr);
    if (!ext) {
        // The text is copied into error before libopenmpt's string is released; the order matters.
        error = message ? message : "not a module";
        openmpt_free_string(message);
        return false;
    }
    openmpt_free_string(message);
    // mod is a view into ext and is not destroyed separately: destroying ext ends both, so each
    // return below does that once.
    openmpt_module* mod = openmpt_module_ext_get_module(ext);
    if (!muted.empty()) {
        // Muting goes through an extension interface, requested only when there is something to
        // mute; a plain render doesn't depend on it.
        openmpt_module_ext_interface_interactive interactive{};
        if (!openmpt_module_ext_get_interface(ext, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &interactive,
                                              sizeof interactive)) {
            openmpt_module_ext_destroy(ext);
            error = "libopenmpt offers no mute controls";
            return false;
        }
        int channels = openmpt_module_get_num_channels(mod);
        for (int channel : muted)
            if (channel < 0 || channel >= channels || !interactive.set_channel_mute_status(ext, channel, 1)) {
                openmpt_module_ext_destroy(ext);
                error = "no channel " + std::to_string(channel) + " to mute";
                return false;
            }
    }
    // Position is read only between blocks, so the block size bounds the error of each row's
    // start. A row beginning at frame 5300 falls in the block from 5280 and is recorded there.
    // Larger blocks would render with fewer calls but blur the rows.
    const size_t wanted = size_t(std::llround(seconds * measureRate)), block = 32;
    out.left.assign(wanted, 0.0f);
    out.right.assign(wanted, 0.0f);
    out.rows.clear();
    size_t done = 0;
    int order = -1, row = -1;
    while (done < wanted) {
        // the position after a block is the row the block ended in: a new one began inside it
        size_t n = openmpt_module_read_float_stereo(mod, measureRate, std::min(block, wanted - done),
                                                    out.left.data() + done, out.right.data() + done);
        // No frames means the song has ended; the buffers are cut to the rendered length below.
        if (n == 0) break;
        int o = openmpt_module_get_current_order(mod), r = openmpt_module_get_current_row(mod);
        // Order and row start at −1, so the first block always records a row at frame 0.
        if (o != order || r != row) {
            rowstart start;
            start.frame = done;  // it began in (done, done + n]: never later than this
            start.order = order = o;
            start.row = row = r;
            out.rows.push_back(start);
        }
        done += n;
    }
    out.left.resize(done);
    out.right.resize(done);
    openmpt_module_ext_destroy(ext);
    return true;
}

// Takes the first match in playing order, so an order played again later still reports its first
// start.
size_t orderStart(const stereo& s, int order) {
    for (const rowstart& r : s.rows)
        if (r.order == order) return r.frame;
    return s.left.size();
}

size_t rowStart(const stereo& s, int order, int row) {
    for (const rowstart& r : s.rows)
        if (r.order == order && r.row == row) return r.frame;
    return s.left.size();
}

std::vector<double> kWeightedPower(const stereo& s) {
    std::vector<double> power(s.left.size(), 0.0);
    for (const std::vector<float>* channel : {&s.left, &s.right}) {
        // Fresh stages for each channel, so the left channel's history doesn't leak into the
        // right. Filtering runs over the whole render, so a later range starts with filters
        // already settled by what came before it.
        kstage shelf, highPass;
        kWeighting(shelf, highPass);
        for (size_t i = 0; i < channel->size() && i < power.size(); ++i) {
            double y = stepStage(highPass, stepStage(shelf, (*channel)[i]));
            power[i] += y * y;
        }
    }
    return power;
}

// Gates twice, averaging powers and not decibels. If half the blocks have power 1 and half 0.001,
// the first mean is 0.5005, or −3.7 LUFS; the second gate at −13.7 drops the quiet half (−30.7)
// and the result is −0.691.
double integratedLoudness(const std::vector<double>& power, size_t first, size_t last) {
    std::vector<double> blocks = windowPowers(power, first, last, measureRate * 4 / 10, measureRate / 10);
    auto gatedMean = [&](double threshold) {
        double sum = 0;
        int n = 0;
        for (double b : blocks)
            if (lufsOf(b) > threshold) sum += b, ++n;
        return n ? sum / n : 0.0;
    };
    double absolute = gatedMean(-70.0);
    // No block passed the absolute gate, or there were no blocks at all.
    if (absolute <= 0) return -70.0;
    return lufsOf(gatedMean(lufsOf(absolute) - 10.0));
}

// Windows are 132300 frames long, so a 10 s range gives 71 readings and one under 3 s gives none.
std::vector<double> shortTermLoudness(const std::vector<double>& power, size_t first, size_t last) {
    std::vector<double> out = windowPowers(power, first, last, measureRate * 3, measureRate / 10);
    for (double& v : out) v = lufsOf(v);
    return out;
}

double loudnessRange(const std::vector<double>& shortTerm) {
    std::vector<double> loud;
    double sum = 0;
    // Undoes lufsOf to get power back, because the relative gate hangs on the mean power, not on
    // the mean of the readings.
    for (double l : shortTerm)
        if (l > -70.0) loud.push_back(l), sum += std::pow(10.0, (l + 0.691) / 10);
    if (loud.empty()) return 0;
    double relative = lufsOf(sum / double(loud.size())) - 20.0;
    std::vector<double> gated;
    for (double l : loud)
        if (l > relative) gated.push_back(l);
    return percentile(gated, 95) - percentile(gated, 10);
}

double samplePeak(const stereo& s) {
    double peak = 0;
    for (const std::vector<float>* channel : {&s.left, &s.right})
        for (float v : *channel) peak = std::max(peak, double(std::fabs(v)));
    return peak;
}

double truePeak(const stereo& s) {
    // windowed-sinc interpolation at a quarter, a half and three quarters of a frame: 16 taps per phase
    // under a Blackman window, flat to within 0.1 dB up to 18 kHz
    const int half = 8;
    double taps[3][2 * half];
    for (int phase = 1; phase <= 3; ++phase) {
        double sum = 0;
        for (int k = -half + 1; k <= half; ++k) {
            // The phase is 1 to 3, so u is never 0 and the sinc needs no special case. Its
            // magnitude reaches at most 7.75, inside the window's zero at 8.
            double u = double(k) - phase / 4.0;  // distance of frame i + k from the point i + phase / 4
            double sinc = std::sin(pi * u) / (pi * u);
            double w = 0.42 + 0.5 * std::cos(pi * u / half) + 0.08 * std::cos(2 * pi * u / half);
            taps[phase - 1][k + half - 1] = sinc * w;
            sum += sinc * w;
        }
        for (double& t : taps[phase - 1]) t /= sum;  // unity gain at 0 Hz
    }
    // Starts from the frames themselves, so the result is never below the sample peak. That also
    // covers the frames near both ends, where 16 taps don't fit, and renders under 17 frames.
    double peak = samplePeak(s);
    for (const std::vector<float>* channel : {&s.left, &s.right}) {
        const std::vector<float>& x = *channel;
        for (size_t i = half; i + half < x.size(); ++i)
            for (int phase = 0; phase < 3; ++phase) {
                double y = 0;
                for (int k = -half + 1; k <= half; ++k) y += x[i + k] * taps[phase][k + half - 1];
                peak = std::max(peak, std::fabs(y));
            }
    }
    return peak;
}

double decibels(double power) { return power > 0 ? 10 * std::log10(power) : -200.0; }

double rmsDbfs(const stereo& s, size_t first, size_t last) {
    last = std::min(last, s.left.size());
    if (last <= first) return -200.0;
    double sum = 0;
    for (size_t i = first; i < last; ++i)
        sum += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
    // With a full-scale sine in both channels each frame adds 1 on average, so sum equals the
    // frame count and the ratio is 1, or 0 dB.
    return decibels(2 * sum / double(2 * (last - first)));  // twice the mean square: a sine reads its peak
}

size_t longestSilence(const stereo& s, size_t first, size_t last, size_t& at) {
    const float zero = 0.5f / 32768;  // below half a step of 16 bits
    last = std::min(last, s.left.size());
    size_t longest = 0, run = 0;
    at = first;
    for (size_t i = first; i < last; ++i) {
        run = std::fabs(s.left[i]) < zero && std::fabs(s.right[i]) < zero ? run + 1 : 0;
        // The strict comparison keeps the earliest of equally long runs. If frames 5 to 7 are
        // silent, run is 3 at i = 7 and at becomes 5. Without any silence, at stays at first and
        // the length is 0.
        if (run > longest) longest = run, at = i + 1 - run;
    }
    return longest;
}

void fft(std::vector<double>& re, std::vector<double>& im) {
    const size_t n = re.size();
    // Puts the input in bit-reversed order. j counts upwards with its carry running from the top
    // bit down: for n = 8 it goes 4, 2, 6 as i goes 1, 2, 3. Testing i < j swaps each pair once;
    // without it the second swap would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(re[i], re[j]), std::swap(im[i], im[j]);
    }
    // Butterflies merge transforms of half the length into full ones, doubling until n. The
    // rotation cr + i·ci advances by multiplication, so sine and cosine are computed once per
    // length. The result is not scaled by n.
    for (size_t length = 2; length <= n; length <<= 1) {
        double angle = -2 * pi / double(length);
        double wr = std::cos(angle), wi = std::sin(angle);
        for (size_t start = 0; start < n; start += length) {
            double cr = 1, ci = 0;
            for (size_t k = 0; k < length / 2; ++k) {
                size_t a = start + k, b = a + length / 2;
                double tr = re[b] * cr - im[b] * ci, ti = re[b] * ci + im[b] * cr;
                re[b] = re[a] - tr, im[b] = im[a] - ti;
                re[a] += tr, im[a] += ti;
                double t = cr * wr - ci * wi;
                ci = cr * wi + ci * wr;
                cr = t;
            }
        }
    }
}

// Sums the two channels' powers and averages over windows only, without correcting for the Hann
// window or the size. The bins are therefore meaningful as ratios, as thirdOctaveLevels uses them.
// A range shorter than size leaves the spectrum at zero.
std::vector<double> powerSpectrum(const stereo& s, size_t first, size_t last, int size) {
    const size_t n = size_t(size);
    std::vector<double> spectrum(n / 2 + 1, 0.0), window(n), re(n), im(n);
    for (size_t i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n));
    last = std::min(last, s.left.size());
    int windows = 0;
    for (size_t start = first; start + n <= last; start += n / 2, ++windows)
        for (const std::vector<float>* channel : {&s.left, &s.right}) {
            for (size_t i = 0; i < n; ++i) re[i] = (*channel)[start + i] * window[i], im[i] = 0;
            fft(re, im);
            for (size_t k = 0; k <= n / 2; ++k) spectrum[k] += re[k] * re[k] + im[k] * im[k];
        }
    if (windows > 0)
        for (double& v : spectrum) v /= windows;
    return spectrum;
}

double bandEnergy(const std::vector<double>& spectrum, double low, double high) {
    if (spectrum.size() < 2) return 0;
    // The bin width is recovered from the spectrum's length: 2049 bins mean a size of 4096 and
    // about 10.77 Hz per bin.
    const double binHz = measureRate / (2.0 * double(spectrum.size() - 1));
    double sum = 0;
    for (size_t k = 0; k < spectrum.size(); ++k) {
        double hz = double(k) * binHz;
        // Half-open, so a bin on the edge shared by two adjoining ranges is counted once.
        if (hz >= low && hz < high) sum += spectrum[k];
    }
    return sum;
}

double totalEnergy(const std::vector<double>& spectrum) {
    double sum = 0;
    for (double v : spectrum) sum += v;
    return sum;
}

std::vector<double> thirdOctaveEdges() {
    std::vector<double> edges;
    // Edges come in pairs, low then high, a sixth of an octave either side of the centre. For k =
    // −12 the centre is 62.5 Hz and the pair is about 55.7 and 70.2 Hz.
    for (int k = -12; k <= 9; ++k) {
        double centre = 1000 * std::pow(2.0, k / 3.0);
        edges.push_back(centre * std::pow(2.0, -1.0 / 6));
        edges.push_back(centre * std::pow(2.0, 1.0 / 6));
    }
    return edges;
}

std::vector<double> thirdOctaveLevels(const std::vector<double>& spectrum) {
    std::vector<double> edges = thirdOctaveEdges(), levels;
    double total = totalEnergy(spectrum);
    // Steps by two to take one band's pair at a time. Subtracting decibels divides by the total,
    // so the render's overall level cancels out.
    for (size_t i = 0; i + 1 < edges.size(); i += 2)
        levels.push_back(decibels(bandEnergy(spectrum, edges[i], edges[i + 1])) - decibels(total));
    return levels;
}

// Every inner vector must have as many levels as the first. Levels of −10 and −14 dB in one band
// have a mean of −12 and add a deviation of 2. Fewer than two spectra have no spread and give 0.
double spectralSpread(const std::vector<std::vector<double>>& bandLevels) {
    if (bandLevels.size() < 2) return 0;
    const size_t bands = bandLevels[0].size();
    double sum = 0;
    for (size_t b = 0; b < bands; ++b) {
        double mean = 0, square = 0;
        for (const std::vector<double>& levels : bandLevels) mean += levels[b];
        mean /= double(bandLevels.size());
        for (const std::vector<double>& levels : bandLevels)
            square += (levels[b] - mean) * (levels[b] - mean);
        sum += std::sqrt(square / double(bandLevels.size()));
    }
    return sum / double(bands);
}

double strongestFrequency(const float* frames, size_t count, double low, double high) {
    size_t n = 1;
    while (n < 4 * count) n <<= 1;  // zero-padded fourfold: bins a quarter of the window's resolution
    std::vector<double> re(n, 0.0), im(n, 0.0);
    for (size_t i = 0; i < count; ++i)
        re[i] = frames[i] * (0.5 - 0.5 * std::cos(2 * pi * double(i) / double(count)));
    fft(re, im);
    const double binHz = double(measureRate) / double(n);
    size_t from = size_t(std::ceil(low / binHz)), to = size_t(high / binHz);
    // The search keeps off bin 0 and the top of the spectrum, so that best − 1 and best + 1 exist
    // for the refinement below. It also lets best == 0 stand for nothing found.
    if (from < 1) from = 1;
    if (to + 1 >= n / 2) to = n / 2 - 2;
    size_t best = 0;
    double bestPower = 0;
    for (size_t k = from; k <= to; ++k) {
        double p = re[k] * re[k] + im[k] * im[k];
        if (p > bestPower) bestPower = p, best = k;
    }
    if (best == 0) return 0;
    // The tiny addend keeps the logarithm finite when a neighbouring bin is exactly zero.
    auto logPower = [&](size_t k) { return std::log(re[k] * re[k] + im[k] * im[k] + 1e-300); };
    double a = logPower(best - 1), b = logPower(best), c = logPower(best + 1);
    // Fits a parabola through three log powers and moves towards the stronger neighbour. With a =
    // 1, b = 3, c = 2 the offset is 0.5 × (−1) / (−3), about +0.17 of a bin. Without a downward
    // curve there is no top, and the bin's own centre is used.
    double offset = a - 2 * b + c < 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;  // the parabola's top
    return (double(best) + offset) * binHz;
}
