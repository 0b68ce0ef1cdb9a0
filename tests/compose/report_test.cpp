// The figures the piece is tuned by, measured on the module the build wrote, as the show plays it; the
// meters themselves on signals whose figures are known, and the loudness meter against ffmpeg's.
#include "report.h"
#include "measure.h"
#include "modulecheck.h"
#include "music/wav.h"
#include "tools/files/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const double pi = 3.14159265358979323846;

std::vector<uint8_t> builtModule() {
    std::vector<uint8_t> bytes;
    readFile(BUNDLED_MODULE, bytes);
    return bytes;
}

stereo tone(double hz, double amplitude, double seconds, double phase = 0) {
    stereo s;
    for (size_t i = 0; i < size_t(seconds * measureRate); ++i) {
        float v = float(amplitude * std::sin(2 * pi * hz * double(i) / measureRate + phase));
        s.left.push_back(v);
        s.right.push_back(v);
    }
    return s;
}

}  // namespace

// One measure of the built module (its renders take a few seconds): every figure of the table.
TEST(builtReport, everyFigureMeetsItsTarget) {
    musicreport report;
    std::string error;
    ASSERT_TRUE(measureModule(builtModule(), report, error, nullptr)) << error;
    const musicreport& r = report;
    struct figure {
        const char* name;
        double value, low, high;  // the target: low <= value <= high
    };
    const figure figures[] = {
        {"integrated loudness of orders 0-14, LUFS", r.integrated, -16, -14},
        {"true peak, dBTP", r.truePeak, -100, -1.0},
        {"sample peak, dBFS (no sample at full scale)", r.samplePeak, -100, -0.01},
        {"loudness range of orders 4-13, LU", r.rangeOfWorlds, 3, 100},
        {"short-term max of orders 12-13 over the median of 4-11, LU", r.climaxLift, 3, 100},
        {"spread of the third-octave spectrum between orders 4-13, dB", r.spectralSpread, 2.5, 100},
        {"median of the lead over the rest in 350-1050 Hz, dB", r.leadOverRest, 4, 100},
        {"share of frames with the lead below the rest", r.leadBelowShare, 0, 0.1499},
        {"energy below 60 Hz relative to the total, dB", r.below60, -10, -7},
        {"500 Hz octave relative to the total, dB", r.octave500, -100, -10},
        {"125 Hz octave relative to the total, dB", r.octave125, -8, 0},
        {"8-16 kHz octave relative to the total, dB", r.octave8k, -100, -22},
        {"lead vibrato, cents either way", r.vibratoCents, 0, 15},
        {"last 0.5 s of order 14, dBFS RMS", r.endRms, -300, -50.01},
        {"quietest order of 0-3, LUFS", r.quietestIntro, -20, 0},
    };
    for (const figure& f : figures) {
        EXPECT_GE(f.value, f.low) << f.name;
        EXPECT_LE(f.value, f.high) << f.name;
    }
    // the figures rest on enough of the piece to mean something
    EXPECT_GT(r.leadFrames, 600) << "100 ms frames in which the lead sounds";
    EXPECT_GT(r.heldLeadNotes, 40) << "lead notes held long enough to measure their vibrato";
    EXPECT_NEAR(r.seconds, 112.46, 0.05) << "orders 0-14 as libopenmpt plays them";

    // and the table the report prints says so, line by line
    std::vector<reportline> lines = reportLines(report);
    ASSERT_EQ(lines.size(), 13u);
    for (const reportline& line : lines) {
        EXPECT_FALSE(line.value.empty()) << line.figure;
        EXPECT_FALSE(line.target.empty()) << line.figure;
        EXPECT_TRUE(line.met) << line.figure << ": " << line.value << ", target " << line.target;
    }
}

TEST(measure, truePeakFindsThePeakBetweenSamples) {
    // a sine at a quarter of the rate, sampled 45° off its crests: every sample at 0.707, the wave at 1
    stereo s = tone(measureRate / 4.0, 0.5, 1.0, pi / 4);
    EXPECT_NEAR(20 * std::log10(samplePeak(s)), 20 * std::log10(0.5 * std::sqrt(0.5)), 0.01);
    EXPECT_NEAR(20 * std::log10(truePeak(s)), 20 * std::log10(0.5), 0.2);
    // a low tone: true peak and sample peak agree
    stereo low = tone(100, 0.5, 1.0);
    EXPECT_NEAR(truePeak(low), samplePeak(low), 0.001);
}

TEST(measure, loudnessRangeSpansTheQuietAndTheLoud) {
    stereo steady = tone(1000, 0.3, 12);
    std::vector<double> power = kWeightedPower(steady);
    EXPECT_NEAR(loudnessRange(shortTermLoudness(power, 0, power.size())), 0, 0.1);
    // 12 s loud, then 12 s 12 dB softer: the range is the step
    stereo step = tone(1000, 0.3, 24);
    for (size_t i = step.left.size() / 2; i < step.left.size(); ++i)
        step.left[i] *= 0.25f, step.right[i] *= 0.25f;
    power = kWeightedPower(step);
    EXPECT_NEAR(loudnessRange(shortTermLoudness(power, 0, power.size())), 12.04, 0.3);
    // short-term windows lie inside the range asked for: none in 2 s
    EXPECT_TRUE(shortTermLoudness(power, 0, 2 * measureRate).empty());
}

TEST(measure, bandsHoldTheEnergyOfTheirTones) {
    stereo s = tone(1000, 0.5, 2);
    std::vector<double> spectrum = powerSpectrum(s, 0, s.left.size(), 16384);
    std::vector<double> levels = thirdOctaveLevels(spectrum);
    ASSERT_EQ(levels.size(), 22u);
    EXPECT_NEAR(levels[12], 0, 0.1) << "the 1 kHz band";
    EXPECT_LT(levels[11], -40);
    EXPECT_LT(levels[13], -40);
    EXPECT_NEAR(spectralSpread({levels, levels, levels}), 0, 1e-9);
    EXPECT_NEAR(rmsDbfs(s, 0, s.left.size()), 20 * std::log10(0.5), 0.01) << "a sine reads its peak";
    EXPECT_NEAR(strongestFrequency(s.left.data(), 2048, 900, 1100), 1000, 0.5);
}

TEST(measure, muteControlsSplitTheMixIntoStems) {
    pieceoptions two;
    two.orders = 2;
    std::vector<uint8_t> bytes = composedBytes(two);
    stereo mix, lead, rest;
    std::string error;
    std::vector<int> leadChannels = {leadChannel, echoChannel}, others;
    for (int ch = 0; ch < pieceChannels; ++ch)
        if (ch != leadChannel && ch != echoChannel) others.push_back(ch);
    ASSERT_TRUE(renderModule(bytes, {}, 15, mix, error)) << error;
    ASSERT_TRUE(renderModule(bytes, others, 15, lead, error)) << error;
    ASSERT_TRUE(renderModule(bytes, leadChannels, 15, rest, error)) << error;
    ASSERT_EQ(mix.left.size(), lead.left.size());
    // the stems add up to the mix
    double worst = 0;
    for (size_t i = 0; i < mix.left.size(); ++i)
        worst = std::max(worst, double(std::fabs(mix.left[i] - lead.left[i] - rest.left[i])));
    EXPECT_LT(worst, 1e-4);
    EXPECT_GT(samplePeak(lead), 0.01) << "the title's lead plays in order 1";
    EXPECT_FALSE(renderModule(bytes, {pieceChannels}, 1, mix, error));
    EXPECT_NE(error.find("no channel"), std::string::npos) << error;
}

TEST(measure, aModuleThatStopsShortIsRefused) {
    pieceoptions two;
    two.orders = 2;
    musicreport r;
    std::string error;
    EXPECT_FALSE(measureModule(composedBytes(two), r, error, nullptr));
    EXPECT_NE(error.find("layout"), std::string::npos) << error;
    EXPECT_FALSE(measureModule({1, 2, 3}, r, error, nullptr));
}

namespace {

bool writeFloatWav(const std::string& path, const stereo& s) {
    std::vector<float> interleaved;
    for (size_t i = 0; i < s.left.size(); ++i) {
        interleaved.push_back(s.left[i]);
        interleaved.push_back(s.right[i]);
    }
    wavfile wav;
    if (!openWav(wav, path.c_str(), wavFloat32)) return false;
    writeWav(wav, interleaved.data(), int(s.left.size()));
    return closeWav(wav);
}

// The number after `label` in ffmpeg's summary, or NAN.
double summaryValue(const std::string& text, const std::string& label) {
    size_t at = text.rfind(label);
    return at == std::string::npos ? NAN : std::atof(text.c_str() + at + label.size());
}

}  // namespace

TEST(measure, agreesWithFfmpegOnTheShowsRender) {
    stereo mix;
    std::string error;
    ASSERT_TRUE(renderModule(builtModule(), {}, 113.5, mix, error)) << error;
    size_t end = orderStart(mix, 15);
    ASSERT_LT(end, mix.left.size());
    mix.left.resize(end);
    mix.right.resize(end);
    std::string wav = "/tmp/compose-ebur128-" + std::to_string(getpid()) + ".wav";
    ASSERT_TRUE(writeFloatWav(wav, mix));
    std::string command = "ffmpeg -hide_banner -nostats -i " + wav + " -af ebur128=peak=true -f null - 2>&1";
    std::string output;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
        pclose(p);
    }
    std::remove(wav.c_str());
    size_t summary = output.rfind("Summary:");
    ASSERT_NE(summary, std::string::npos) << output.substr(0, 2000);
    output = output.substr(summary);

    std::vector<double> power = kWeightedPower(mix);
    EXPECT_NEAR(integratedLoudness(power, 0, end), summaryValue(output, "I:"), 0.1);
    EXPECT_NEAR(loudnessRange(shortTermLoudness(power, 0, end)), summaryValue(output, "LRA:"), 0.3);
    EXPECT_NEAR(20 * std::log10(truePeak(mix)), summaryValue(output, "Peak:"), 0.2);
}
