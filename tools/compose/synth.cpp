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

// A sine swept from 160 Hz down to 52 Hz in about 40 ms, a short body (20 dB down within 250 ms) and a
// click of darkened noise at its start; only gently driven, so that its tail does not hang on.
xminstrument synthKick() {
    double phase = 0;
    biquad lp = lowPass(3000, 0.7);
    return drum("kick", 0.4, 128, 0x1234567u, [=](double t, noisesource& n) mutable {
        double hz = 52.0 + 108.0 * std::exp(-t * 28.0);
        phase += 2 * pi * hz / sampleRate;
        double body = std::sin(phase) * std::exp(-t * 12.0);
        double click = filterStep(lp, nextNoise(n)) * std::exp(-t * 300.0) * 0.5;
        return std::tanh(1.6 * (body + click));
    });
}

// Two drum-head tones under the wires: noise band-limited to 4–6.5 kHz, where bright percussion lives,
// and a short crack near 1.2 kHz, so that the snare leaves 2–4 kHz and the top octave alone.
xminstrument synthSnare() {
    biquad hp1 = highPass(4000, 0.7), hp2 = highPass(4000, 0.7), lp1 = lowPass(6500, 0.7),
           lp2 = lowPass(6500, 0.7), bp = bandPass(1200, 1.2), after = lowPass(7000, 0.7);
    return drum("snare", 0.3, 120, 0x2345678u, [=](double t, noisesource& n) mutable {
        double white = nextNoise(n);
        double band = filterStep(lp2, filterStep(lp1, filterStep(hp2, filterStep(hp1, white))));
        double noise = band * std::exp(-t * 14.0) + 0.7 * filterStep(bp, white) * std::exp(-t * 40.0);
        double tone =
            (std::sin(2 * pi * 185.0 * t) + 0.6 * std::sin(2 * pi * 330.0 * t)) * std::exp(-t * 24.0);
        return filterStep(after, std::tanh(2.0 * (0.9 * noise + 0.45 * tone)));  // no fizz from the drive
    });
}

// Three quick bursts of noise band-passed around 1.25 kHz, below the ear's most sensitive octave, then a
// short room tail.
xminstrument synthClap() {
    biquad bp = bandPass(1250, 1.1), hp = highPass(700, 0.7), lp = lowPass(2400, 0.7),
           lp2 = lowPass(2400, 0.7);
    return drum("clap", 0.3, 140, 0x3456789u, [=](double t, noisesource& n) mutable {
        double e = std::exp(-t * 18.0) * 0.55;
        for (double start : {0.0, 0.009, 0.018, 0.027})
            if (t >= start) e += std::exp(-(t - start) * 260.0) * (start < 0.027 ? 1.0 : 1.3);
        return std::tanh(2.0 * filterStep(lp2, filterStep(lp, filterStep(hp, filterStep(bp, nextNoise(n))))) *
                         e);
    });
}

// Hats and cymbals: noise and metal above 5–6 kHz, the metal's square waves high-passed twice so that
// their lower harmonics stay out of 2–4 kHz.
xminstrument synthClosedHat() {
    biquad hp = highPass(6500, 0.8), hpm = highPass(5500, 0.8), hpm2 = highPass(5500, 0.8),
           lp = lowPass(11000, 0.7);
    return drum("closed hat", 0.07, 168, 0x456789Au, [=](double t, noisesource& n) mutable {
        double e = std::exp(-t * 70.0);
        double metallic = filterStep(hpm2, filterStep(hpm, metal(t, 2.1)));
        return filterStep(lp, 0.7 * filterStep(hp, nextNoise(n)) + 0.5 * metallic) * e;
    });
}

xminstrument synthOpenHat() {
    biquad hp = highPass(6000, 0.8), hpm = highPass(5000, 0.8), hpm2 = highPass(5000, 0.8),
           lp = lowPass(11000, 0.7);
    return drum("open hat", 0.4, 176, 0x56789ABu, [=](double t, noisesource& n) mutable {
        double e = std::exp(-t * 9.0) * (1 - std::exp(-t * 800.0));
        double metallic = filterStep(hpm2, filterStep(hpm, metal(t, 2.1)));
        return filterStep(lp, 0.7 * filterStep(hp, nextNoise(n)) + 0.6 * metallic) * e;
    });
}

// Noise and metal between 4.5 and 9 kHz with a long, slowly falling wash: 3 s, long enough to ring
// under the last chord to the end of the show.
xminstrument synthCrash() {
    biquad hp = highPass(4500, 0.7), hp2 = highPass(4500, 0.7), hpm = highPass(4000, 0.7),
           hpm2 = highPass(4000, 0.7), lp = lowPass(9000, 0.7), lp2 = lowPass(9000, 0.7);
    return drum("crash", 3.0, 96, 0x6789ABCu, [=](double t, noisesource& n) mutable {
        double e = 0.65 * std::exp(-t * 1.9) + 0.35 * std::exp(-t * 9.0);
        double wash = filterStep(hp2, filterStep(hp, nextNoise(n))) +
                      0.55 * filterStep(hpm2, filterStep(hpm, metal(t, 3.3)));
        return filterStep(lp2, filterStep(lp, wash)) * e * (1 - std::exp(-t * 1500.0));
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

// A rim click: a short knock of wood at 820 Hz and a tick of noise.
xminstrument synthRim() {
    biquad bp = bandPass(1800, 1.5);
    return drum("rim", 0.09, 150, 0x89ABCDEu, [=](double t, noisesource& n) mutable {
        double knock = std::sin(2 * pi * 820.0 * t) * std::exp(-t * 70.0);
        return 0.8 * knock + 1.2 * filterStep(bp, nextNoise(n)) * std::exp(-t * 160.0);
    });
}

// A tambourine: jingles of metal in four quick shakes, between 5.5 and 8.5 kHz.
xminstrument synthTambourine() {
    biquad hp = highPass(5500, 0.8), hp2 = highPass(5500, 0.8), lp = lowPass(8500, 0.7),
           lp2 = lowPass(8500, 0.7);
    return drum("tambourine", 0.25, 196, 0x9ABCDEFu, [=](double t, noisesource& n) mutable {
        double e = 0;
        for (double start : {0.0, 0.012, 0.026, 0.041})
            if (t >= start) e += std::exp(-(t - start) * 45.0) * (1 - std::exp(-(t - start) * 900.0));
        double jingle = metal(t, 4.3) * 0.6 + nextNoise(n);
        return filterStep(lp2, filterStep(lp, filterStep(hp2, filterStep(hp, jingle)))) * e;
    });
}

// A shaker: a breath of noise between 5 and 8 kHz that swells for 15 ms and falls away.
xminstrument synthShaker() {
    biquad hp = highPass(5000, 0.7), hp2 = highPass(5000, 0.7), lp = lowPass(8000, 0.7),
           lp2 = lowPass(8000, 0.7);
    return drum("shaker", 0.12, 60, 0xABCDEF1u, [=](double t, noisesource& n) mutable {
        double e = (1 - std::exp(-t * 120.0)) * std::exp(-t * 38.0);
        return filterStep(lp2, filterStep(lp, filterStep(hp2, filterStep(hp, nextNoise(n))))) * e;
    });
}

// A ride: the bell of a cymbal (metal, high-passed twice at 4.5 kHz) over a quiet, long wash, below
// 7.5 kHz.
xminstrument synthRide() {
    biquad hpm = highPass(4500, 0.7), hpm2 = highPass(4500, 0.7), hp = highPass(4500, 0.7),
           lp = lowPass(7500, 0.7), lp2 = lowPass(7500, 0.7);
    return drum("ride", 1.2, 72, 0xBCDEF12u, [=](double t, noisesource& n) mutable {
        double bell = filterStep(hpm2, filterStep(hpm, metal(t, 1.9))) * std::exp(-t * 6.0);
        double wash = 0.35 * filterStep(hp, nextNoise(n)) * std::exp(-t * 3.2);
        return filterStep(lp2, filterStep(lp, bell + wash)) * (1 - std::exp(-t * 2000.0));
    });
}

// A saw with its second and third harmonics raised, so that it is heard on small speakers, brighter in
// its first moment.
xminstrument synthBass() {
    auto spectrum = [](double cutoff) {
        return [cutoff](int h) {
            static const double lift[] = {0, 2.0, 2.0, 2.0, 1.4};  // harmonics 1–4 over the saw's 1/h
            return (h <= 4 ? lift[h] : 1.0) / h * lowPassShape(h, cutoff, 4);
        };
    };
    xminstrument ins =
        singleSample("bass", tonalSample(32768, 55.0, 1, {partialvoice{}}, 48, spectrum(12), spectrum(4.5)),
                     128);  // home: A-1
    ins.volumeEnvelope = envelope({0, 2, 14, 40}, {64, 62, 56, 52}, 3);
    ins.fadeout = 0xC00;
    return ins;
}

// A growling bass for the harbour: two saws a cycle apart, bright, with a punch at the start.
xminstrument synthGrowl() {
    auto saw = [](double cutoff) { return [cutoff](int h) { return 1.0 / h * lowPassShape(h, cutoff, 3); }; };
    std::vector<partialvoice> voices(2);
    voices[1].detune = 2, voices[1].gain = 0.8;
    xminstrument ins = singleSample("growl", tonalSample(32768, 55.0, 1, voices, 64, saw(24), saw(11)), 128);
    ins.volumeEnvelope = envelope({0, 1, 6, 20}, {64, 62, 58, 56}, 3);
    ins.fadeout = 0xE00;
    return ins;
}

// Three detuned saws, darkly filtered, with a slow swell: chords in the middle of the field. The release
// takes about 0.4 s, so the chord has cleared by the fourth row of the next.
xminstrument synthPad() {
    auto saw = [](int h) { return 1.0 / h * lowPassShape(h, 3, 2); };
    std::vector<partialvoice> voices(3);
    voices[0].detune = -1, voices[0].gain = 0.7;  // one cycle per loop: about 5 cents
    voices[2].detune = 1, voices[2].gain = 0.7;
    xminstrument ins =
        singleSample("pad", tonalSample(65536, 220.0, 0, voices, 24, saw, saw), 128);  // home: A-3
    ins.volumeEnvelope = envelope({0, 18, 48}, {0, 64, 60}, 2);
    ins.fadeout = 0xC00;
    return ins;
}

// The lead: a soft reed whose second harmonic is stronger than its fundamental, the third and fourth
// falling away, so that it sings in the octave above its note and leaves 2–4 kHz, where the ear tires,
// nearly alone; a second voice a few cents above. The sustain keeps its harmonics, so it sings rather
// than rings at one frequency.
xminstrument synthLead() {
    auto reed = [](double cutoff) {
        return [cutoff](int h) {
            static const double body[] = {0, 0.5, 0.62, 0.28, 0.12, 0.06, 0.03};  // harmonics 1–6
            return (h <= 6 ? body[h] : 2.0 / (h * h * h)) * lowPassShape(h, cutoff, 3);
        };
    };
    std::vector<partialvoice> voices(2);
    voices[1].detune = 1, voices[1].gain = 0.3;
    xminstrument ins = singleSample("lead", tonalSample(32768, 440.0, 1, voices, 24, reed(9), reed(6)), 112);
    ins.volumeEnvelope = envelope({0, 1, 8, 24}, {0, 64, 62, 61}, 3);
    ins.fadeout = 0x900;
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

// A lantern bell: a glassy fundamental with a touch of its third and fifth harmonics at the strike,
// ringing away nearly pure, so that it can stand in front without crowding 2–4 kHz.
xminstrument synthBell() {
    auto struck = [](int h) {
        static const double a[] = {0, 1.0, 0.12, 0.16, 0.03, 0.07};
        return h < 6 ? a[h] : 0.0;
    };
    auto ringing = [](int h) { return h == 1 ? 1.0 : h == 3 ? 0.05 : 0.0; };
    xminstrument ins =
        singleSample("bell", tonalSample(32768, 880.0, 1, {partialvoice{}}, 7, struck, ringing), 72);
    ins.volumeEnvelope = envelope({0, 2, 12, 40, 90}, {64, 48, 28, 10, 0}, -1);
    ins.fadeout = 0x600;
    return ins;
}

// A fairground organ of flute pipes, a calliope: the fundamental with a little of its octave and
// twelfth; on at once, off at once.
xminstrument synthOrgan() {
    auto drawbars = [](int h) {
        static const double a[] = {0, 1.0, 0.12, 0.06};
        return h < 4 ? a[h] : 0.0;
    };
    xminstrument ins =
        singleSample("organ", tonalSample(32768, 440.0, 0, {partialvoice{}}, 8, drawbars, drawbars), 200);
    ins.volumeEnvelope = envelope({0, 1, 4}, {0, 64, 56}, 2);
    ins.fadeout = 0xFFF;
    return ins;
}

// A celesta: a soft fundamental with a little of the fourth harmonic of its struck bar, falling quickly.
xminstrument synthCelesta() {
    auto bar = [](int h) { return h == 1 ? 1.0 : h == 2 ? 0.05 : h == 4 ? 0.08 : 0.0; };
    auto held = [](int h) { return h == 1 ? 1.0 : h == 4 ? 0.02 : 0.0; };
    xminstrument ins =
        singleSample("celesta", tonalSample(32768, 880.0, 1, {partialvoice{}}, 4, bar, held), 180);
    ins.volumeEnvelope = envelope({0, 2, 10, 30, 60}, {64, 40, 20, 6, 0}, -1);
    ins.fadeout = 0x800;
    return ins;
}

// Brass for the climax: three saws a few cents apart under a filter, with a blown attack.
xminstrument synthBrass() {
    auto horn = [](double cutoff) {
        return [cutoff](int h) { return 1.0 / h * lowPassShape(h, cutoff, 3); };
    };
    std::vector<partialvoice> voices(3);
    voices[0].detune = -1, voices[0].gain = 0.8;
    voices[2].detune = 1, voices[2].gain = 0.8;
    xminstrument ins =
        singleSample("brass", tonalSample(65536, 220.0, 1, voices, 32, horn(10), horn(5)), 128);
    ins.volumeEnvelope = envelope({0, 3, 8, 20}, {20, 64, 56, 52}, 3);
    ins.fadeout = 0xC00;
    return ins;
}

// The last chord's voice: a struck tone (an electric piano's tine, or a glass struck softly) that is not
// looped but rings out in its own sample. Each harmonic falls in two stages, a prompt sound and a long
// aftersound, the higher ones sooner, as struck strings and bars do. The sample sounds A-4 at 440 Hz for
// 3.2 s; lower notes ring longer.
xminstrument synthRing() {
    const double seconds = 3.2, a4FromC4 = std::pow(2.0, 9.0 / 12.0);
    xmsample s;
    setPlaybackRate(s, sampleRate / a4FromC4);  // A-4 plays the sample near its synthesis rate
    // the fundamental in cycles per sample frame that sounds 440 Hz at the rate players will use
    const double cycle = 440.0 / (playbackRate(s) * a4FromC4);
    static const double amplitude[] = {0, 1.0, 0.45, 0.2, 0.1, 0.05};
    std::vector<double> f(size_t(sampleRate * seconds));
    for (size_t i = 0; i < f.size(); ++i) {
        const double t = double(i) / sampleRate;
        double sum = 0;
        for (int h = 1; h <= 5; ++h) {
            double prompt = std::exp(-t * 7.0 * std::sqrt(h)), after = std::exp(-t * 1.6 * h);
            sum += amplitude[h] * (0.85 * prompt + 0.15 * after) * std::sin(2 * pi * h * cycle * double(i));
        }
        f[i] = sum * (1 - std::exp(-t * 900.0));
    }
    size_t fade = size_t(sampleRate * 0.002);  // no step at the end
    for (size_t i = 0; i < fade; ++i) f[f.size() - 1 - i] *= double(i) / fade;
    s.data = normalisedPcm(f, headroom);
    xminstrument ins = singleSample("ring", s, 128);
    ins.fadeout = 0xFFF;  // a key off damps it within 16 ticks
    return ins;
}
