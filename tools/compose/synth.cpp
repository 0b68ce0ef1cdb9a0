#include "synth.h"

#include <cmath>
#include <functional>

namespace {

const double pi = 3.14159265358979323846;
const double c4Rate = 8363.0;  // frames per second at which note C-4 plays a sample of relative note 0
const double headroom = 0.97;  // every sample peaks here, of full scale

xminstrument singleSample(const char* name, xmsample sample, uint8_t panning) {
    xminstrument ins;
    ins.name = name;
    sample.name = name;
    sample.panning = panning;
    ins.samples.push_back(sample);
    return ins;
}

// A one-shot drum of `seconds`, frame by frame from `voice(t, noise)`, played at its own rate on C-4.
xminstrument drum(const char* name, double seconds, uint8_t panning, uint32_t seed,
                  const std::function<double(double, noisesource&)>& voice) {
    std::vector<double> f(size_t(sampleRate * seconds));
    noisesource noise;
    noise.state = seed;
    for (size_t i = 0; i < f.size(); ++i) f[i] = voice(i / sampleRate, noise);
    // a 2 ms fade at the end so that no sample stops on a step
    size_t fade = size_t(sampleRate * 0.002);
    for (size_t i = 0; i < fade && i < f.size(); ++i) f[f.size() - 1 - i] *= double(i) / fade;
    xmsample s;
    s.data = normalisedPcm(f, headroom);
    setPlaybackRate(s, sampleRate);
    return singleSample(name, s, panning);
}

// Six detuned square waves, the metal of hats and cymbals.
double metal(double t, double scale) {
    static const double hz[] = {263.0, 400.0, 421.0, 474.0, 587.0, 845.0};
    double sum = 0;
    for (double h : hz) sum += std::sin(2 * pi * h * scale * t) >= 0 ? 1.0 : -1.0;
    return sum / 6.0;
}

// One oscillator of a tonal sample: a harmonic spectrum (amplitude of harmonic h, from 1) at
// `detune` cycles per loop above the fundamental, mixed at `gain`.
class partialvoice {
public:
    virtual ~partialvoice() = default;
    int detune = 0;
    double gain = 1;
};

const int tableSize = 2048;

std::vector<double> harmonicTable(const std::function<double(int)>& amplitude, int harmonics) {
    std::vector<double> t(tableSize + 1);
    for (int i = 0; i <= tableSize; ++i) {
        double sum = 0;
        for (int h = 1; h <= harmonics; ++h) sum += amplitude(h) * std::sin(2 * pi * h * i / tableSize);
        t[i] = sum;
    }
    return t;
}

// A looped tonal sample that sounds A-4 at 440 Hz. Its fundamental plays at the synthesis rate on the
// note of `homeHz`, and its loop of about `nominalLoop` frames holds a whole number of cycles. As the
// player's tuning moves in sixteenths of a semitone, the loop length is chosen after the tuning, so that
// the cycle fits the rate the player will use. A head of `heads` loop lengths fades from the bright
// spectrum into the dark one, which the loop then holds. Both spectra have `harmonics` harmonics.
xmsample tonalSample(int nominalLoop, double homeHz, int heads, const std::vector<partialvoice>& voices,
                     int harmonics, const std::function<double(int)>& bright,
                     const std::function<double(int)>& dark) {
    const double a4FromC4 = std::pow(2.0, 9.0 / 12.0);  // A-4 is 9 semitones above C-4
    const int cycles = int(std::lround(nominalLoop * homeHz / sampleRate));
    xmsample s;
    setPlaybackRate(s, 440.0 * nominalLoop / cycles / a4FromC4);
    const int loop = int(std::lround(cycles * playbackRate(s) * a4FromC4 / 440.0));
    const int head = heads * loop;

    std::vector<double> tb = harmonicTable(bright, harmonics), td = harmonicTable(dark, harmonics);
    std::vector<double> f(size_t(head + loop));
    for (int n = 0; n < head + loop; ++n) {
        // weight of the bright spectrum: falls from 1 to exactly 0 at the end of the head
        double w = 0;
        if (n < head) {
            double tau = head / 5.0, end = std::exp(-head / tau);
            w = (std::exp(-n / tau) - end) / (1 - end);
        }
        double sum = 0;
        for (const partialvoice& v : voices) {
            int64_t p =
                (int64_t(cycles + v.detune) * n) % loop;  // phase in loop frames: exact, so the loop closes
            double position = double(p) * tableSize / loop;
            int i = int(position);
            double frac = position - i;
            double b = tb[i] + (tb[i + 1] - tb[i]) * frac, d = td[i] + (td[i + 1] - td[i]) * frac;
            sum += v.gain * (w * b + (1 - w) * d);
        }
        f[n] = sum;
    }
    s.data = normalisedPcm(f, headroom);
    s.loopType = xmLoopForward;
    s.loopStart = uint32_t(head);
    s.loopLength = uint32_t(loop);
    return s;
}

double lowPassShape(int h, double cutoff, double order) { return 1.0 / (1.0 + std::pow(h / cutoff, order)); }

xmenvelope envelope(std::vector<uint16_t> ticks, std::vector<uint8_t> values, int sustain) {
    xmenvelope e;
    e.on = true;
    e.ticks = ticks;
    e.values = values;
    e.sustain = sustain;
    return e;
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

namespace {

biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}

}  // namespace

biquad lowPass(double hz, double q) {
    double w = 2 * pi * hz / sampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

biquad highPass(double hz, double q) {
    double w = 2 * pi * hz / sampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

biquad bandPass(double hz, double q) {
    double w = 2 * pi * hz / sampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double filterStep(biquad& f, double x) {
    double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
    f.x2 = f.x1;
    f.x1 = x;
    f.y2 = f.y1;
    f.y1 = y;
    return y;
}

void setPlaybackRate(xmsample& sample, double rate) {
    long steps =
        8 * std::lround(192.0 * std::log2(rate / c4Rate));    // 1/128 semitones above C-4 at 8363 Hz, in 8s
    long semitones = (steps + 64 + 128 * 1000) / 128 - 1000;  // nearest semitone, finetune in −64…56
    sample.relativeNote = int8_t(semitones);
    sample.finetune = int8_t(steps - semitones * 128);
}

double playbackRate(const xmsample& sample) {
    return c4Rate * std::pow(2.0, (sample.relativeNote * 128 + sample.finetune) / 1536.0);
}

std::vector<int16_t> normalisedPcm(const std::vector<double>& frames, double peak) {
    double largest = 0;
    for (double v : frames) largest = std::max(largest, std::fabs(v));
    double gain = largest > 0 ? peak * 32767.0 / largest : 0;
    std::vector<int16_t> out(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) out[i] = int16_t(std::lround(frames[i] * gain));
    return out;
}

// A sine that falls from 170 Hz to 48 Hz, softly clipped, with a click of noise at its start.
xminstrument synthKick() {
    double phase = 0;
    return drum("kick", 0.5, 128, 0x1234567u, [&](double t, noisesource& n) {
        double hz = 48.0 + 122.0 * std::exp(-t * 30.0);
        phase += 2 * pi * hz / sampleRate;
        double body = std::sin(phase) * std::exp(-t * 4.8);
        double click = nextNoise(n) * std::exp(-t * 500.0) * 0.25;
        return std::tanh(2.6 * (body + click));  // driven: a fuller body at the same peak
    });
}

// Two drum-head tones under bright noise with a longer tail.
xminstrument synthSnare() {
    biquad hp = highPass(1400, 0.7), bp = bandPass(4500, 0.8);
    return drum("snare", 0.35, 120, 0x2345678u, [=](double t, noisesource& n) mutable {
        double white = nextNoise(n);
        double noise =
            filterStep(hp, white) * std::exp(-t * 10.0) + 0.5 * filterStep(bp, white) * std::exp(-t * 40.0);
        double tone =
            (std::sin(2 * pi * 185.0 * t) + 0.6 * std::sin(2 * pi * 330.0 * t)) * std::exp(-t * 22.0);
        return std::tanh(2.4 * (0.8 * noise + 0.45 * tone));  // driven, so it cuts through at the same peak
    });
}

// Three quick bursts of band-passed noise, then a short room tail.
xminstrument synthClap() {
    biquad bp = bandPass(1150, 1.4), hp = highPass(600, 0.7);
    return drum("clap", 0.35, 140, 0x3456789u, [=](double t, noisesource& n) mutable {
        double e = std::exp(-t * 16.0) * 0.55;
        for (double start : {0.0, 0.009, 0.018, 0.027})
            if (t >= start) e += std::exp(-(t - start) * 260.0) * (start < 0.027 ? 1.0 : 1.3);
        return std::tanh(2.0 * filterStep(hp, filterStep(bp, nextNoise(n))) * e);
    });
}

xminstrument synthClosedHat() {
    biquad hp = highPass(7000, 0.8), hpm = highPass(6000, 0.8);
    return drum("closed hat", 0.09, 168, 0x456789Au, [=](double t, noisesource& n) mutable {
        double e = std::exp(-t * 60.0);
        return (0.7 * filterStep(hp, nextNoise(n)) + 0.5 * filterStep(hpm, metal(t, 2.1))) * e;
    });
}

xminstrument synthOpenHat() {
    biquad hp = highPass(6500, 0.8), hpm = highPass(5500, 0.8);
    return drum("open hat", 0.5, 176, 0x56789ABu, [=](double t, noisesource& n) mutable {
        double e = std::exp(-t * 7.5) * (1 - std::exp(-t * 800.0));
        return (0.7 * filterStep(hp, nextNoise(n)) + 0.6 * filterStep(hpm, metal(t, 2.1))) * e;
    });
}

// Bright noise and metal with a long, slowly falling wash.
xminstrument synthCrash() {
    biquad hp = highPass(3500, 0.7), hpm = highPass(3000, 0.7), lp = lowPass(14000, 0.7);
    return drum("crash", 2.6, 96, 0x6789ABCu, [=](double t, noisesource& n) mutable {
        double e = 0.65 * std::exp(-t * 1.7) + 0.35 * std::exp(-t * 9.0);
        double wash = filterStep(hp, nextNoise(n)) + 0.55 * filterStep(hpm, metal(t, 3.3));
        return filterStep(lp, wash) * e * (1 - std::exp(-t * 1500.0));
    });
}

xminstrument synthTom() {
    double phase = 0;
    return drum("tom", 0.45, 100, 0x789ABCDu, [&](double t, noisesource& n) {
        double hz = 105.0 + 70.0 * std::exp(-t * 18.0);
        phase += 2 * pi * hz / sampleRate;
        return (std::sin(phase) + 0.15 * nextNoise(n) * std::exp(-t * 60.0)) * std::exp(-t * 7.0);
    });
}

// A filtered saw with a strong fundamental, brighter in its first moment.
xminstrument synthBass() {
    auto spectrum = [](double cutoff) {
        return [cutoff](int h) { return (h == 1 ? 1.6 : 1.0) / h * lowPassShape(h, cutoff, 4); };
    };
    xminstrument ins =
        singleSample("bass", tonalSample(32768, 55.0, 1, {partialvoice{}}, 48, spectrum(14), spectrum(5)),
                     128);  // home: A-1
    ins.volumeEnvelope = envelope({0, 2, 14, 40}, {64, 60, 46, 42}, 3);
    ins.fadeout = 0xC00;
    return ins;
}

// Three detuned saws, softly filtered, with a slow swell: chords in the middle of the field.
xminstrument synthPad() {
    auto saw = [](int h) { return 1.0 / h * lowPassShape(h, 9, 2); };
    std::vector<partialvoice> voices(3);
    voices[0].detune = -1, voices[0].gain = 0.7;  // one cycle per loop: about 5 cents
    voices[2].detune = 1, voices[2].gain = 0.7;
    xminstrument ins =
        singleSample("pad", tonalSample(65536, 220.0, 0, voices, 24, saw, saw), 128);  // home: A-3
    ins.volumeEnvelope = envelope({0, 18, 48}, {0, 64, 54}, 2);
    ins.fadeout = 0x1C0;
    return ins;
}

// A hollow square with a touch of even harmonics and a second voice a few cents above.
xminstrument synthLead() {
    auto square = [](double cutoff) {
        return [cutoff](int h) { return (h % 2 ? 1.0 : 0.25) / h * lowPassShape(h, cutoff, 2); };
    };
    std::vector<partialvoice> voices(2);
    voices[1].detune = 1, voices[1].gain = 0.45;
    xminstrument ins =
        singleSample("lead", tonalSample(32768, 440.0, 1, voices, 18, square(14), square(6)), 112);
    ins.volumeEnvelope = envelope({0, 1, 8, 24}, {0, 64, 52, 46}, 3);
    ins.fadeout = 0x700;
    return ins;
}

// A plucked string: bright at the pick, darkening and dying away.
xminstrument synthPluck() {
    auto string = [](double cutoff) {
        return [cutoff](int h) { return std::pow(h, -1.1) * lowPassShape(h, cutoff, 3); };
    };
    xminstrument ins = singleSample(
        "pluck", tonalSample(32768, 440.0, 1, {partialvoice{}}, 12, string(10), string(2.5)), 84);
    ins.volumeEnvelope = envelope({0, 3, 10, 28, 64}, {64, 44, 22, 8, 0}, -1);
    ins.fadeout = 0x800;
    return ins;
}
