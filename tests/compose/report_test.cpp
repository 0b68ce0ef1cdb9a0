// The figures the piece is tuned by, measured on the module the build wrote, as the show plays it; the
// meters themselves on signals whose figures are known, and the loudness meter against ffmpeg's.
#include "report.h"
#include "measure.h"
#include "modulecheck.h"
#include "music/wav.h"
#include "tools/files/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const double pi = 3.14159265358979323846;

// Hands back the raw bytes of the file at BUNDLED_MODULE. The tests that use it measure and render
// exactly what the build wrote, while the other tests compose their modules in memory.
std::vector<uint8_t> builtModule() {
    std::vector<uint8_t> bytes;
    readFile(BUNDLED_MODULE, bytes);
    return bytes;
}

// Writes the same sine to both channels, so the sample count is seconds * measureRate rounded down
// and the peak is `amplitude`. `phase` is in radians and sets where in the cycle sample 0 falls;
// the true peak test uses it to keep samples off the crests.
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
    // A hard assertion, because each check below reads fields that measureModule fills; after a
    // refusal they would only add misleading failures to the one that matters.
    musicreport report;
    std::string error;
    ASSERT_TRUE(measureModule(builtModule(), report, error, nullptr)) << error;
    const musicreport& r = report;
    // Both bounds are inclusive. A target with only one real side gets a far-off value such as
    // -100 or 100 on the other, and a strict target is written just inside its limit: 0.1499 makes
    // a share of 0.15 fail, and -50.01 makes an ending at exactly -50 dBFS fail.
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
        {"lantern night to fair, LU", r.worlds[1] - r.worlds[0], 0.5, 100},
        {"fair to snowy fir, LU", r.worlds[2] - r.worlds[1], 0.5, 100},
        {"snowy fir to harbour, LU", r.worlds[3] - r.worlds[2], 0.5, 100},
        {"breakdown under the harbour's first rows, LU", r.breakdownBefore - r.breakdownLow, 5, 100},
        {"the build against them, LU", r.breakdownBuild - r.breakdownBefore, -2, 100},
        {"order 13 over order 12, LU", r.climaxGrowth, 1, 100},
        {"lead in the climax over its loudest other world, LU",
         r.leadOfWorld[4] - *std::max_element(r.leadOfWorld, r.leadOfWorld + 4), 1, 100},
        {"2-4 kHz octave of orders 4-13, dB", r.octave2k, -100, -16},
        {"longest digital silence, s", r.longestSilence, 0, 0.3},
        {"order 14 at row 60, dBFS", r.endingAtRow60, -50, 0},
        {"the ending falls below -50 dBFS, s before order 15", r.endingFalls, 0.001, 0.3},
    };
    // Expectations rather than assertions, so one run lists all the figures that are off; tuning
    // one of them often moves others, and each run has to wait for the renders.
    for (const figure& f : figures) {
        EXPECT_GE(f.value, f.low) << f.name;
        EXPECT_LE(f.value, f.high) << f.name;
    }
    // Guards the indexing below, which reaches order 13.
    ASSERT_EQ(r.orders.size(), size_t(reportOrders));
    // Checks each order alone, because a figure taken over orders 4-13 together can hide one weak
    // order. The world's voice must be the loudest or second loudest part, and kick and bass may
    // differ by at most 4 dB in either direction.
    for (int o = 4; o <= 13; ++o) {
        const orderfigures& f = r.orders[o];
        EXPECT_LE(partRank(f, worldVoices[worldOf(o)]), 2) << "the world's voice in order " << o;
        EXPECT_LE(std::fabs(f.parts[kickPart] - f.parts[bassPart]), 4) << "kick against bass in order " << o;
        EXPECT_GE(f.below60, -12) << "energy below 60 Hz in order " << o;
    }
    // the figures rest on enough of the piece to mean something
    EXPECT_GT(r.leadFrames, 600) << "100 ms frames in which the lead sounds";
    EXPECT_GT(r.heldLeadNotes, 40) << "lead notes held long enough to measure their vibrato";
    // Fifteen orders of 64 rows, 6 ticks a row at 128 BPM come to 15 * 7.5 = 112.5 s. The expected
    // 112.46 s is 0.04 s under that, so the tolerance of 0.05 still admits the nominal length but
    // not a missing or extra row, which lasts about 0.117 s.
    EXPECT_NEAR(r.seconds, 112.46, 0.05) << "orders 0-14 as libopenmpt plays them";

    // and the table the report prints says so, line by line
    std::vector<reportline> lines = reportLines(report);
    // The report's lines do not match the table above one for one: the steps between neighbouring
    // worlds, three entries there, share the report's "smallest step" line. A figure added to the
    // report changes this count.
    ASSERT_EQ(lines.size(), 26u);
    for (const reportline& line : lines) {
        EXPECT_FALSE(line.value.empty()) << line.figure;
        EXPECT_FALSE(line.target.empty()) << line.figure;
        // `met` is the report's own verdict, reached with its own limits. The bounds in the table
        // above are a second copy, so a target that is changed has to be changed in both places.
        EXPECT_TRUE(line.met) << line.figure << ": " << line.value << ", target " << line.target;
    }
}

namespace {

// A report whose every figure meets its target with room to spare.
musicreport passingReport() {
    musicreport r;
    r.integrated = -15, r.truePeak = -2, r.samplePeak = -2, r.rangeOfWorlds = 4, r.climaxLift = 4;
    r.spectralSpread = 3, r.leadOverRest = 6, r.leadBelowShare = 0.05, r.leadFrames = 900;
    r.below60 = -8.5, r.octave125 = -5, r.octave500 = -11, r.octave8k = -25, r.vibratoCents = 10;
    r.heldLeadNotes = 100, r.endRms = -52, r.quietestIntro = -18;
    r.orders.assign(reportOrders, orderfigures{});
    // Gives each order the same balance: lead -20, voice and bass -22, kick -24, the other parts
    // -30. Voice and bass are then second only to the lead, and the kick is 2 dB under the bass
    // where 4 are allowed. The miss tests rely on these exact distances.
    for (orderfigures& f : r.orders) {
        f.below60 = -9;
        for (double& part : f.parts) part = -30;
        f.parts[leadPart] = -20, f.parts[voicePart] = f.parts[bassPart] = -22, f.parts[kickPart] = -24;
    }
    // The first four worlds rise by 0.6 LU each, against a required 0.5. The lead stands at -17 in
    // the last world and -20 in the others, 3 LU clear where 1 is required.
    const double worlds[] = {-17, -16.4, -15.8, -15.2, -13};
    for (int w = 0; w < reportWorlds; ++w) r.worlds[w] = worlds[w], r.leadOfWorld[w] = w == 4 ? -17 : -20;
    // The breakdown drops 6 LU, from -15 to -21, where 5 are required, and the build comes back to
    // 1 LU under the level before it, where 2 are allowed.
    r.breakdownBefore = -15, r.breakdownLow = -21, r.breakdownBuild = -16, r.climaxGrowth = 1.5;
    r.octave2k = -18, r.longestSilence = 0.02, r.endingAtRow60 = -47, r.endingFalls = 0.25;
    return r;
}

// Returns the names of the lines whose target is missed, in the report's order; an empty result
// means that the whole report passes.
std::vector<std::string> missedLines(const musicreport& r) {
    std::vector<std::string> missed;
    for (const reportline& line : reportLines(r))
        if (!line.met) missed.push_back(line.figure);
    return missed;
}

}  // namespace

TEST(reportLines, eachFigureOfTheJourneyAndTheEndingMissesOnItsOwn) {
    // The baseline has to pass completely, or a miss found below could not be put down to the one
    // change made there.
    ASSERT_TRUE(missedLines(passingReport()).empty());
    struct miss {
        const char* figure;  // the start of the one line that must miss
        void (*change)(musicreport&);
    };
    // Each change goes just past one limit and leaves the other lines met. In order 9 the kick at
    // -26.5 is 4.5 dB under the bass at -22; in order 5 the bass at -28.5 is 4.5 dB under the kick
    // at -24. In order 11 the pads at -21 slip between the lead at -20 and the world's voice at
    // -22, which drops to third.
    const miss misses[] = {
        {"smallest step", [](musicreport& r) { r.worlds[2] = r.worlds[1] + 0.4; }},
        {"smallest step", [](musicreport& r) { r.worlds[3] = r.worlds[2] + 0.45; }},
        {"breakdown", [](musicreport& r) { r.breakdownLow = r.breakdownBefore - 4.9; }},
        {"its build", [](musicreport& r) { r.breakdownBuild = r.breakdownBefore - 2.1; }},
        {"climax: order 13", [](musicreport& r) { r.climaxGrowth = 0.9; }},
        {"lead part in orders 12-13", [](musicreport& r) { r.leadOfWorld[2] = r.leadOfWorld[4] - 0.5; }},
        {"rank of the world's voice", [](musicreport& r) { r.orders[7].parts[voicePart] = -31; }},
        {"rank of the world's voice",
         [](musicreport& r) { r.orders[11].parts[padsPart] = -21; }},  // over the growl
        {"kick part against the bass", [](musicreport& r) { r.orders[9].parts[kickPart] = -26.5; }},
        {"kick part against the bass", [](musicreport& r) { r.orders[5].parts[bassPart] = -28.5; }},
        {"energy below 60 Hz, each order", [](musicreport& r) { r.orders[10].below60 = -12.5; }},
        {"2-4 kHz octave", [](musicreport& r) { r.octave2k = -15.5; }},
        {"longest digital silence", [](musicreport& r) { r.longestSilence = 0.35; }},
        {"order 14 at row 60", [](musicreport& r) { r.endingAtRow60 = -51; }},
        {"the ending falls", [](musicreport& r) { r.endingFalls = 0.4; }},  // it died too soon
        {"the ending falls", [](musicreport& r) { r.endingFalls = -1; }},   // it never fades
        {"the ending falls", [](musicreport& r) { r.endingFalls = 0; }},    // still at -50 at the end
    };
    for (const miss& m : misses) {
        musicreport r = passingReport();
        m.change(r);
        std::vector<std::string> missed = missedLines(r);
        // Exactly one miss: none means that the limit is not enforced, two that figures are
        // entangled. The assertion also protects missed[0] below.
        ASSERT_EQ(missed.size(), 1u) << m.figure
                                     << (missed.size() > 1 ? ", and " + missed[1] : std::string());
        // rfind with position 0 can match only at the very start, so this is a "starts with" test;
        // the rest of the line's wording is free to change.
        EXPECT_EQ(missed[0].rfind(m.figure, 0), 0u) << "missed " << missed[0] << ", expected " << m.figure;
    }
}

TEST(reportLines, thePartTableHasALinePerOrderAndAColumnPerPart) {
    musicreport r = passingReport();
    r.orders[3].parts[voicePart] = -70;  // silent
    std::vector<std::string> table = partTable(r);
    // One heading row comes first, so order n stands in table[n + 1] and the silenced order 3 in
    // table[4].
    ASSERT_EQ(table.size(), size_t(reportOrders) + 1);
    for (int p = 0; p < partCount; ++p)
        EXPECT_NE(table[0].find(partName(piecepart(p))), std::string::npos) << partName(piecepart(p));
    EXPECT_NE(table[4].find("-30.0"), std::string::npos) << table[4];
    // Looking at the last two characters also ties the voice part to the last column: a column
    // added after it would break this check.
    EXPECT_EQ(table[4].substr(table[4].size() - 2), " -") << "a silent part: " << table[4];
}

TEST(measure, silenceRunsAreCountedInFramesOf16BitZero) {
    stereo s = tone(1000, 0.5, 2);
    for (size_t i = 10000; i < 20000; ++i) s.left[i] = s.right[i] = 0;
    // 1e-6 is about 0.03 of a 16-bit step and rounds to 0, while 1e-4 is about 3.3 steps and does
    // not. Frame 40000 therefore splits the 22050 quiet frames into 10000 before it and 52050 -
    // 40001 = 12049 after it. It is set in the right channel only, so a frame counts as silent
    // only when both channels are.
    for (size_t i = 30000; i < 52050; ++i) s.left[i] = s.right[i] = 1e-6f;  // below half a 16-bit step
    s.right[40000] = 1e-4f;                                                 // but one frame is not
    size_t at = 0;
    EXPECT_EQ(longestSilence(s, 0, s.left.size(), at), 12049u);
    EXPECT_EQ(at, 40001u);
    // Ending the search at 35000 cuts the second run to 5000 frames, so the first one, 10000
    // frames from 10000, becomes the longest. `at` receives the frame where the winning run
    // starts.
    EXPECT_EQ(longestSilence(s, 0, 35000, at), 10000u);
    EXPECT_EQ(at, 10000u);
    EXPECT_LE(longestSilence(tone(1000, 0.5, 1), 0, 44100, at), 1u)
        << "a tone: at most a frame on a zero crossing";
}

TEST(measure, truePeakFindsThePeakBetweenSamples) {
    // a sine at a quarter of the rate, sampled 45° off its crests: every sample at 0.707, the wave at 1
    stereo s = tone(measureRate / 4.0, 0.5, 1.0, pi / 4);
    // The samples sit at 0.5 * 0.707 = 0.354, or -9.03 dBFS, while the wave between them reaches
    // 0.5, or -6.02 dBFS. A meter that looked at samples alone would read 3 dB low; the wider
    // tolerance on the true peak leaves room for the error of interpolating.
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
    // A factor of 0.25 is 20 * log10(0.25) = -12.04 dB, which is the range expected below. The
    // tolerance there leaves room for windows that straddle the step and read between the two
    // levels.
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
    // Band 12 is the one around 1 kHz, so in steps of a third of an octave the 22 bands run from
    // about 63 Hz, four octaves below it, to about 8 kHz, three octaves above.
    ASSERT_EQ(levels.size(), 22u);
    // The levels are relative: a tone of amplitude 0.5 reads 0 dB here because its band holds
    // practically all the energy, whereas on an absolute scale it would read about -6 dB.
    EXPECT_NEAR(levels[12], 0, 0.1) << "the 1 kHz band";
    EXPECT_LT(levels[11], -40);
    EXPECT_LT(levels[13], -40);
    EXPECT_NEAR(spectralSpread({levels, levels, levels}), 0, 1e-9);
    // The plain RMS of this sine is 0.354, or -9.03 dBFS. rmsDbfs follows the convention that adds
    // 3.01 dB, so that a sine reads the same as its peak, -6.02; limits on RMS figures have to be
    // set on that scale.
    EXPECT_NEAR(rmsDbfs(s, 0, s.left.size()), 20 * std::log10(0.5), 0.01) << "a sine reads its peak";
    // At 44100 Hz, 2048 frames give transform bins some 21.5 Hz apart, so coming within 0.5 Hz
    // requires an estimate finer than the nearest bin.
    EXPECT_NEAR(strongestFrequency(s.left.data(), 2048, 900, 1100), 1000, 0.5);
}

TEST(measure, muteControlsSplitTheMixIntoStems) {
    pieceoptions two;
    two.orders = 2;
    std::vector<uint8_t> bytes = composedBytes(two);
    stereo mix, lead, rest;
    std::string error;
    // renderModule takes the channels to mute, not those to keep. The lead stem is therefore
    // rendered with `others` and the rest with `leadChannels`; the echo channel counts as lead in
    // both, so each channel is in exactly one stem.
    std::vector<int> leadChannels = {leadChannel, echoChannel}, others;
    for (int ch = 0; ch < pieceChannels; ++ch)
        if (ch != leadChannel && ch != echoChannel) others.push_back(ch);
    ASSERT_TRUE(renderModule(bytes, {}, 15, mix, error)) << error;
    ASSERT_TRUE(renderModule(bytes, others, 15, lead, error)) << error;
    ASSERT_TRUE(renderModule(bytes, leadChannels, 15, rest, error)) << error;
    ASSERT_EQ(mix.left.size(), lead.left.size());
    // the stems add up to the mix
    double worst = 0;
    // Mixing is a plain sum, so the two stems must rebuild the mix to within rounding. If anything
    // nonlinear, such as clipping, acted on the mix, levels measured on the stems would no longer
    // describe their share of it.
    for (size_t i = 0; i < mix.left.size(); ++i)
        worst = std::max(worst, double(std::fabs(mix.left[i] - lead.left[i] - rest.left[i])));
    EXPECT_LT(worst, 1e-4);
    EXPECT_GT(samplePeak(lead), 0.01) << "the title's lead plays in order 1";
    // Channels count from 0, so pieceChannels is the first number past the end; it has to be
    // refused with a message, not ignored.
    EXPECT_FALSE(renderModule(bytes, {pieceChannels}, 1, mix, error));
    EXPECT_NE(error.find("no channel"), std::string::npos) << error;
}

TEST(measure, aModuleThatStopsShortIsRefused) {
    pieceoptions two;
    two.orders = 2;
    musicreport r;
    std::string error;
    // The two-order module is valid and renders well in the test above, but lacks the orders that
    // the report's figures are taken from. It must be refused for its layout, rather than measured
    // over stretches that it does not have.
    EXPECT_FALSE(measureModule(composedBytes(two), r, error, nullptr));
    EXPECT_NE(error.find("layout"), std::string::npos) << error;
    EXPECT_FALSE(measureModule({1, 2, 3}, r, error, nullptr));
}

namespace {

// Interleaves the channels as left, right, left, right. writeWav is given the number of frames,
// which is half the number of floats in the buffer. Float samples keep 16-bit rounding out of the
// comparison with ffmpeg.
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
    // Renders about a second more than the 112.46 s of orders 0-14, so that the start of order 15
    // lies inside the render and can be found. The mix is then cut there, and both meters read the
    // same frames.
    ASSERT_TRUE(renderModule(builtModule(), {}, 113.5, mix, error)) << error;
    size_t end = orderStart(mix, 15);
    ASSERT_LT(end, mix.left.size());
    mix.left.resize(end);
    mix.right.resize(end);
    std::string wav = "/tmp/compose-ebur128-" + std::to_string(getpid()) + ".wav";
    ASSERT_TRUE(writeFloatWav(wav, mix));
    // ffmpeg logs the filter's summary to stderr and popen reads only stdout, hence the 2>&1.
    // peak=true adds the true peak to the summary, and the null output discards the audio.
    std::string command = "ffmpeg -hide_banner -nostats -i " + wav + " -af ebur128=peak=true -f null - 2>&1";
    std::string output;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
        pclose(p);
    }
    // Removed before the first assertion on the output, so a failed run leaves no large file in
    // /tmp. The process id in the name keeps test processes running side by side from overwriting
    // each other's file.
    std::remove(wav.c_str());
    size_t summary = output.rfind("Summary:");
    // Also the place where a missing ffmpeg shows up: the output then holds only the shell's
    // complaint, or nothing if popen failed, and the message prints what there is.
    ASSERT_NE(summary, std::string::npos) << output.substr(0, 2000);
    output = output.substr(summary);

    std::vector<double> power = kWeightedPower(mix);
    // ffmpeg prints these figures with one decimal, so part of each tolerance goes to its
    // rounding.
    EXPECT_NEAR(integratedLoudness(power, 0, end), summaryValue(output, "I:"), 0.1);
    EXPECT_NEAR(loudnessRange(shortTermLoudness(power, 0, end)), summaryValue(output, "LRA:"), 0.3);
    EXPECT_NEAR(20 * std::log10(truePeak(mix)), summaryValue(output, "Peak:"), 0.2);
}
