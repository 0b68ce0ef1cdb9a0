// How the piece sounds, measured on libopenmpt's own render: every tonal instrument in tune, and the
// whole piece loud enough without ever clipping.
#include "measure.h"
#include "modulecheck.h"
#include "piece.h"
#include "synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const double rate = 44100;
const double orderSeconds = 7.5;  // 64 rows of 6 ticks at 128 BPM

// One instrument of the piece alone, holding A-4 for a whole pattern.
std::vector<uint8_t> soloModule(int sound) {
    xmmodule m;
    m.channels = 2;
    m.speed = pieceSpeed;
    m.bpm = pieceBpm;
    m.instruments = {pieceInstruments()[sound - 1]};
    m.patterns.push_back(makePattern(64, 2));
    cellAt(m.patterns[0], 0, 0) = xmnote{noteNumber("A-4"), 1, 0x50, 0, 0};
    m.orders = {0};
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encodeXm(m, bytes, error)) << error;
    return bytes;
}

double cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

class renderedPiece : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadedmodule loaded;
        ASSERT_TRUE(loadWithOpenmpt(composedBytes(pieceoptions{}), loaded));
        renderAll(loaded.mod, left, right);
    }
    static std::vector<float> left, right;
};
std::vector<float> renderedPiece::left, renderedPiece::right;

}  // namespace

TEST(sound, everyTonalInstrumentPlaysA4At440Hz) {
    for (piecesound sound : tonalSounds) {
        loadedmodule loaded;
        ASSERT_TRUE(loadWithOpenmpt(soloModule(sound), loaded));
        std::vector<float> left(size_t(rate * 4.5)), right(left.size());
        openmpt_module_read_float_stereo(loaded.mod, 44100, left.size(), left.data(), right.data());
        std::vector<float> held(left.begin() + size_t(rate * 0.5), left.end());  // past the attack: 4 s
        std::string name = instrumentName(loaded.mod, 0);

        double hz = strongestLine(held, 420, 460);
        // well inside the 5 cents an ear forgives, so that a rounding in the tuning shows
        EXPECT_NEAR(cents(hz, 440), 0, 1) << name << " sounds " << hz << " Hz";
        // and 440 Hz is the fundamental, not an overtone of a lower note
        EXPECT_LT(magnitudeAt(held, hz / 2), 0.01 * magnitudeAt(held, hz)) << name;
    }
}

TEST(sound, theLastChordsStruckToneIsInTuneAndRingsOutOnItsOwn) {
    loadedmodule loaded;
    ASSERT_TRUE(loadWithOpenmpt(soloModule(ringSound), loaded));
    std::vector<float> left(size_t(rate * 4), 0.0f), right(left.size());
    openmpt_module_read_float_stereo(loaded.mod, 44100, left.size(), left.data(), right.data());
    auto stretch = [&](double from, double to) {
        return std::vector<float>(left.begin() + size_t(from * rate), left.begin() + size_t(to * rate));
    };
    const std::vector<float> early = stretch(0.1, 0.6), late = stretch(2.0, 2.5);
    EXPECT_NEAR(cents(strongestLine(early, 420, 460), 440), 0, 1);
    // no loop and no envelope holds it: it falls by itself, but is still ringing two seconds on
    const double fall = 20 * std::log10(magnitudeAt(late, 440) / magnitudeAt(early, 440));
    EXPECT_LT(fall, -20) << "dB";
    EXPECT_GT(fall, -60) << "dB";
    // and it darkens as it rings: its octave falls away faster than its fundamental
    const double octaveFall = 20 * std::log10(magnitudeAt(late, 880) / magnitudeAt(early, 880));
    EXPECT_LT(octaveFall, fall - 6) << "dB";
    EXPECT_LT(peakOf(stretch(3.3, 3.9), stretch(3.3, 3.9)), 1e-4) << "the sample has ended by 3.3 s";
    const std::vector<xminstrument> instruments = pieceInstruments();
    EXPECT_EQ(instruments[ringSound - 1].samples[0].loopType, xmLoopNone);
}

TEST(sound, playbackRatesRoundToTheSixteenthsOfASemitonePlayersUse) {
    for (double rate : {8363.0, 16726.0, 4181.5, 44100.0, 26216.5, 351656.0, 9000.0, 8100.0}) {
        xmsample s;
        setPlaybackRate(s, rate);
        EXPECT_EQ(s.finetune % 8, 0) << rate;
        EXPECT_GE(s.finetune, -64) << rate;
        EXPECT_LE(s.finetune, 63) << rate;
        EXPECT_LE(std::fabs(cents(playbackRate(s), rate)), 100.0 / 32 + 1e-9) << rate;  // half a sixteenth
    }
    xmsample octave;
    setPlaybackRate(octave, 2 * 8363.0);
    EXPECT_EQ(octave.relativeNote, 12);
    EXPECT_EQ(octave.finetune, 0);
}

TEST_F(renderedPiece, peakAtMostMinusOneDbfs) {
    ASSERT_GT(left.size(), size_t(rate * orderSeconds * pieceOrders));  // the whole piece
    float peak = peakOf(left, right);
    EXPECT_LE(peak, 0.8912509f) << "peak " << 20 * std::log10(peak) << " dBFS";  // −1 dBFS
}

TEST_F(renderedPiece, theWorldsAreAsLoudAsReleasedMusic) {
    // orders 4–13, the main part of the show
    double lufs =
        integratedLoudness(left, right, size_t(rate * orderSeconds * 4), size_t(rate * orderSeconds * 14));
    EXPECT_NEAR(lufs, -14.0, 2.0) << lufs << " LUFS";
}

TEST(sound, loudnessMeterReadsAFullScaleSineInOneChannelAtMinusThreeLufs) {
    // by definition of the scale: a 997 Hz sine at full scale in one channel of two
    std::vector<float> sine(size_t(rate * 3)), silence(sine.size());
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = float(std::sin(2 * 3.14159265358979323846 * 997 * i / rate));
    double lufs = integratedLoudness(sine, silence, 0, sine.size());
    EXPECT_NEAR(lufs, -3.01, 0.05) << lufs;
    // silence after it falls below the gates: without them the reading would drop by 3 dB; only the
    // few blocks that straddle the edge lower it a little
    std::vector<float> withSilence = sine, moreSilence = silence;
    withSilence.resize(sine.size() * 2, 0.0f);
    moreSilence.resize(sine.size() * 2, 0.0f);
    EXPECT_NEAR(integratedLoudness(withSilence, moreSilence, 0, withSilence.size()), lufs, 0.3);
}

namespace {

// The frames of instrument `sound`'s sample as floats at the synthesis rate.
std::vector<float> sampleFrames(int sound) {
    // The instruments held here: a range-for over a member of the returned temporary would read
    // freed memory, since only the member's reference, not the temporary, is kept alive.
    const std::vector<xminstrument> instruments = pieceInstruments();
    std::vector<float> frames;
    for (int16_t v : instruments[sound - 1].samples[0].data) frames.push_back(float(v) / 32768.0f);
    return frames;
}

double rmsOf(const std::vector<float>& f, double from, double to) {
    double sum = 0;
    size_t a = size_t(from * rate), b = std::min(f.size(), size_t(to * rate));
    for (size_t i = a; i < b; ++i) sum += double(f[i]) * f[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

double db(double ratio) { return 20 * std::log10(ratio); }

}  // namespace

TEST(sound, theKickSweepsDownAndItsBodyIsShort) {
    std::vector<float> kick = sampleFrames(kickSound);
    // the pitch falls from well above 100 Hz to its body near 52 Hz
    double early = strongestFrequency(kick.data() + size_t(0.004 * rate), 512, 60, 400);
    double late = strongestFrequency(kick.data() + size_t(0.12 * rate), 4096, 30, 200);
    EXPECT_GT(early, 100) << early << " Hz";
    EXPECT_NEAR(late, 52, 6) << late << " Hz";
    // 20 dB down within 250 ms
    EXPECT_LT(db(rmsOf(kick, 0.24, 0.26) / rmsOf(kick, 0.0, 0.03)), -20);
}

TEST(sound, theBassCarriesItsSecondAndThirdHarmonics) {
    // the bass sample holds A-1, 55 Hz, at the synthesis rate; its loop is the sustain
    const std::vector<xminstrument> instruments = pieceInstruments();
    const xmsample& s = instruments[bassSound - 1].samples[0];
    std::vector<float> loop;
    for (size_t i = s.loopStart; i < s.loopStart + s.loopLength; ++i)
        loop.push_back(float(s.data[i]) / 32768.0f);
    const double f0 = strongestLine(loop, 50, 60);
    double h1 = magnitudeAt(loop, f0), h2 = magnitudeAt(loop, 2 * f0), h3 = magnitudeAt(loop, 3 * f0);
    EXPECT_GT(db(h2 / h1), -12) << "second harmonic";
    EXPECT_GT(db(h3 / h1), -14) << "third harmonic";
}

TEST(sound, theSnareLeavesTheTopOctaveToTheHats) {
    stereo snare;
    snare.left = sampleFrames(snareSound);
    snare.right.assign(snare.left.size(), 0.0f);
    std::vector<double> spectrum = powerSpectrum(snare, 0, snare.left.size(), 2048);
    EXPECT_LT(decibels(bandEnergy(spectrum, 8000, 16000)) - decibels(totalEnergy(spectrum)), -20);
}

TEST(sound, theLeadSingsWithHarmonics) {
    // in its sustain, the lead's fundamental holds less than half of its energy
    const std::vector<xminstrument> instruments = pieceInstruments();
    const xmsample& s = instruments[leadSound - 1].samples[0];
    std::vector<float> loop;
    for (size_t i = s.loopStart; i < s.loopStart + s.loopLength; ++i)
        loop.push_back(float(s.data[i]) / 32768.0f);
    const double fundamental = strongestLine(loop, 420, 460);  // A-4 at the synthesis rate
    double f = magnitudeAt(loop, fundamental), harmonics = 0;
    for (int h = 2; h <= 8; ++h) harmonics += std::pow(magnitudeAt(loop, h * fundamental), 2);
    EXPECT_GT(harmonics, f * f);
}

TEST(sound, aPadChordClearsWithinFourRowsOfItsRelease) {
    xmmodule m;
    m.channels = 2;
    m.speed = pieceSpeed;
    m.bpm = pieceBpm;
    m.instruments = {pieceInstruments()[padSound - 1]};
    m.patterns.push_back(makePattern(64, 2));
    cellAt(m.patterns[0], 0, 0) = xmnote{noteNumber("A-3"), 1, 0x50, 0, 0};
    cellAt(m.patterns[0], 16, 0) = xmnote{97, 0, 0, 0, 0};  // key off
    m.orders = {0};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encodeXm(m, bytes, error)) << error;
    stereo out;
    ASSERT_TRUE(renderModule(bytes, {}, 4, out, error)) << error;
    const double row = 6 * 2.5 / 128;
    double held = rmsDbfs(out, size_t(12 * row * rate), size_t(16 * row * rate));
    double after = rmsDbfs(out, size_t(20 * row * rate), size_t(24 * row * rate));
    EXPECT_LT(after - held, -40) << held << " dBFS held, " << after << " dBFS four rows after the release";
}
