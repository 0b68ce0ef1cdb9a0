#include "report.h"

#include "measure.h"
#include "piece.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const double pi = 3.14159265358979323846;

void tell(void (*progress)(const char*), const char* step) {
    if (progress) progress(step);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double percentileOf(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::lround(p / 100 * double(v.size() - 1)))];
}

// A note of the lead as the pattern writes it: where it starts and ends (the next note or key off), in
// frames of the render, and its pitch.
class leadnote {
public:
    virtual ~leadnote() = default;
    size_t start = 0, end = 0;
    double hz = 0;
};

// libopenmpt numbers notes from C-0 = 13 upwards: the XM note A-4 (440 Hz in the piece) is 70; 253 to
// 255 are fades, cuts and key offs.
const int openmptA4 = 70;

// The notes of `channel` over the rows the render played, up to frame `end`.
std::vector<leadnote> leadNotes(openmpt_module* mod, int channel, const stereo& render, size_t end) {
    std::vector<leadnote> notes;
    for (const rowstart& start : render.rows) {
        if (start.frame >= end) break;
        {
            int pattern = openmpt_module_get_order_pattern(mod, start.order);
            int note = openmpt_module_get_pattern_row_channel_command(mod, pattern, start.row, channel,
                                                                      OPENMPT_MODULE_COMMAND_NOTE);
            if (note == 0) continue;
            size_t at = start.frame;
            if (!notes.empty() && notes.back().end == 0) notes.back().end = at;
            if (note >= 1 && note <= 120) {
                leadnote n;
                n.start = at;
                n.hz = 440.0 * std::pow(2.0, (note - openmptA4) / 12.0);
                notes.push_back(n);
            }
        }
    }
    if (!notes.empty() && notes.back().end == 0) notes.back().end = end;
    return notes;
}

// The largest swing of pitch within a held note of the lead alone: the pitch every 23 ms (a 46 ms
// window) from 60 ms after the note starts to 30 ms before it ends, as cents from the note's own median;
// the swing is half the spread from the 5th to the 95th percentile.
double vibratoOf(const stereo& solo, const std::vector<leadnote>& notes, size_t minimum, int& measured) {
    const size_t window = 2048, hop = 1024, settle = measureRate * 6 / 100, before = measureRate * 3 / 100;
    double largest = 0;
    measured = 0;
    for (const leadnote& n : notes) {
        if (n.end - n.start < minimum) continue;
        std::vector<double> cents;
        for (size_t at = n.start + settle; at + window + before <= n.end && at + window <= solo.left.size();
             at += hop) {
            double hz = strongestFrequency(solo.left.data() + at, window, n.hz * 0.92, n.hz * 1.09);
            if (hz > 0) cents.push_back(1200 * std::log2(hz / n.hz));
        }
        if (cents.size() < 4) continue;
        ++measured;
        largest = std::max(largest, 0.5 * (percentileOf(cents, 95) - percentileOf(cents, 5)));
    }
    return largest;
}

// Energy of both channels of `s` in [low, high) Hz in each 100 ms frame.
std::vector<double> frameBandEnergy(const stereo& s, double low, double high) {
    const size_t frame = measureRate / 10, n = 8192;
    std::vector<double> out, re(n), im(n), window(frame);
    for (size_t i = 0; i < frame; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(frame));
    const double binHz = double(measureRate) / double(n);
    for (size_t start = 0; start + frame <= s.left.size(); start += frame) {
        double sum = 0;
        for (const std::vector<float>* channel : {&s.left, &s.right}) {
            std::fill(re.begin(), re.end(), 0.0);
            std::fill(im.begin(), im.end(), 0.0);
            for (size_t i = 0; i < frame; ++i) re[i] = (*channel)[start + i] * window[i];
            fft(re, im);
            for (size_t k = size_t(std::ceil(low / binHz)); double(k) * binHz < high; ++k)
                sum += re[k] * re[k] + im[k] * im[k];
        }
        out.push_back(sum);
    }
    return out;
}

std::string fixed(double v, int digits, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.*f %s", digits, v, unit);
    return text;
}

}  // namespace

bool measureModule(const std::vector<uint8_t>& bytes, musicreport& r, std::string& error,
                   void (*progress)(const char* step)) {
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!mod) {
        error = "not a module libopenmpt can read";
        return false;
    }
    const int channels = openmpt_module_get_num_channels(mod);
    bool layout = channels > echoChannel && openmpt_module_get_num_orders(mod) > reportOrders;
    for (int order = 0; layout && order < reportOrders; ++order)
        layout = openmpt_module_get_pattern_num_rows(mod, openmpt_module_get_order_pattern(mod, order)) ==
                 pieceRows;
    const int speed = openmpt_module_get_current_speed(mod), tempo = openmpt_module_get_current_tempo(mod);
    if (!layout || tempo <= 0) {
        openmpt_module_destroy(mod);
        error = "not of the piece's layout: the lead on channel " + std::to_string(leadChannel + 1) +
                ", its echo on " + std::to_string(echoChannel + 1) + ", more than " +
                std::to_string(reportOrders) + " orders, the first of " + std::to_string(pieceRows) + " rows";
        return false;
    }
    r = musicreport{};
    const double rowSeconds = speed * 2.5 / tempo;
    // a second more than the nominal length: libopenmpt's rows are a little shorter
    const double seconds = reportOrders * pieceRows * rowSeconds + 1.0;

    std::vector<int> lead = {leadChannel, echoChannel}, rest, allButSolo;
    for (int ch = 0; ch < channels; ++ch) {
        if (ch != leadChannel && ch != echoChannel) rest.push_back(ch);
        if (ch != leadChannel) allButSolo.push_back(ch);
    }
    stereo mix, leadStem, restStem, solo;
    tell(progress, "rendering the mix");
    if (!renderModule(bytes, {}, seconds, mix, error)) {
        openmpt_module_destroy(mod);
        return false;
    }
    const size_t end = orderStart(mix, reportOrders);  // where the show stops
    if (end >= mix.left.size()) {
        openmpt_module_destroy(mod);
        error = "the module's first pass never reaches order " + std::to_string(reportOrders);
        return false;
    }
    std::vector<leadnote> notes = leadNotes(mod, leadChannel, mix, end);
    openmpt_module_destroy(mod);
    auto order = [&](int o) { return orderStart(mix, o); };
    r.orderSeconds = double(end) / reportOrders / measureRate;
    r.seconds = double(end) / measureRate;
    mix.left.resize(end);
    mix.right.resize(end);

    tell(progress, "measuring loudness and peaks");
    std::vector<double> power = kWeightedPower(mix);
    r.integrated = integratedLoudness(power, 0, end);
    r.samplePeak = 20 * std::log10(std::max(samplePeak(mix), 1e-10));
    r.truePeak = 20 * std::log10(std::max(truePeak(mix), 1e-10));
    r.rangeOfWorlds = loudnessRange(shortTermLoudness(power, order(4), order(14)));
    std::vector<double> climax = shortTermLoudness(power, order(12), order(14)),
                        before = shortTermLoudness(power, order(4), order(12));
    r.climaxLift = (climax.empty() ? -70 : *std::max_element(climax.begin(), climax.end())) - median(before);
    for (int o = 0; o < reportOrders; ++o)
        r.orderLoudness.push_back(integratedLoudness(power, order(o), order(o + 1)));
    r.quietestIntroOrder =
        int(std::min_element(r.orderLoudness.begin(), r.orderLoudness.begin() + 4) - r.orderLoudness.begin());
    r.quietestIntro = r.orderLoudness[r.quietestIntroOrder];
    r.endRms = rmsDbfs(mix, end - measureRate / 2, end);

    tell(progress, "measuring the spectrum");
    const int size = 16384;  // 2.7 Hz bins, fine enough for the band below 60 Hz
    std::vector<double> whole = powerSpectrum(mix, 0, end, size);
    const double total = decibels(totalEnergy(whole));
    r.below60 = decibels(bandEnergy(whole, 0, 60)) - total;
    r.octave125 = decibels(bandEnergy(whole, 88, 177)) - total;
    r.octave500 = decibels(bandEnergy(whole, 354, 707)) - total;
    r.octave8k = decibels(bandEnergy(whole, 8000, 16000)) - total;
    std::vector<std::vector<double>> levels;
    for (int o = 4; o <= 13; ++o)
        levels.push_back(thirdOctaveLevels(powerSpectrum(mix, order(o), order(o + 1), size)));
    r.spectralSpread = spectralSpread(levels);

    tell(progress, "rendering the lead and the rest apart");
    if (!renderModule(bytes, rest, r.seconds, leadStem, error) ||
        !renderModule(bytes, lead, r.seconds, restStem, error))
        return false;
    std::vector<double> leadBand = frameBandEnergy(leadStem, 350, 1050),
                        restBand = frameBandEnergy(restStem, 350, 1050);
    double loudest = leadBand.empty() ? 0 : *std::max_element(leadBand.begin(), leadBand.end());
    std::vector<double> over;
    int below = 0;
    for (size_t i = 0; i < leadBand.size() && i < restBand.size(); ++i) {
        if (loudest <= 0 || decibels(leadBand[i]) < decibels(loudest) - 30) continue;  // the lead is silent
        double d = decibels(leadBand[i]) - decibels(restBand[i]);
        over.push_back(d);
        below += d < 0;
    }
    r.leadFrames = int(over.size());
    r.leadOverRest = median(over);
    r.leadBelowShare = over.empty() ? 0 : double(below) / double(over.size());

    tell(progress, "rendering the lead alone");
    if (!renderModule(bytes, allButSolo, r.seconds, solo, error)) return false;
    r.vibratoCents = vibratoOf(solo, notes, size_t(4 * rowSeconds * measureRate), r.heldLeadNotes);
    return true;
}

std::vector<reportline> reportLines(const musicreport& r) {
    auto line = [](const std::string& figure, const std::string& value, const std::string& target, bool met) {
        reportline l;
        l.figure = figure, l.value = value, l.target = target, l.met = met;
        return l;
    };
    char text[96];
    std::vector<reportline> lines;
    lines.push_back(line("integrated loudness, orders 0-14", fixed(r.integrated, 1, "LUFS"),
                         "-16 to -14 LUFS", r.integrated >= -16 && r.integrated <= -14));
    std::snprintf(text, sizeof text, "%+.2f dBTP (samples %+.2f dBFS)", r.truePeak, r.samplePeak);
    lines.push_back(line("true peak", text, "<= -1.0 dBTP, no sample at full scale",
                         r.truePeak <= -1.0 && r.samplePeak < 0));
    lines.push_back(line("loudness range of orders 4-13", fixed(r.rangeOfWorlds, 1, "LU"), ">= 3 LU",
                         r.rangeOfWorlds >= 3));
    lines.push_back(line("short-term max of orders 12-13 over the median of 4-11",
                         fixed(r.climaxLift, 1, "LU"), ">= 3 LU", r.climaxLift >= 3));
    lines.push_back(line("spread of the third-octave spectrum, orders 4-13", fixed(r.spectralSpread, 2, "dB"),
                         ">= 2.5 dB", r.spectralSpread >= 2.5));
    std::snprintf(text, sizeof text, "%+.1f dB, below in %.0f %% of %d frames", r.leadOverRest,
                  100 * r.leadBelowShare, r.leadFrames);
    lines.push_back(line("lead over the rest in 350-1050 Hz", text, ">= +4 dB, below in < 15 %",
                         r.leadOverRest >= 4 && r.leadBelowShare < 0.15));
    lines.push_back(line("energy below 60 Hz relative to total", fixed(r.below60, 1, "dB"), "-10 to -7 dB",
                         r.below60 >= -10 && r.below60 <= -7));
    lines.push_back(line("500 Hz octave (354-707 Hz) relative to total", fixed(r.octave500, 1, "dB"),
                         "<= -10 dB", r.octave500 <= -10));
    lines.push_back(line("125 Hz octave (88-177 Hz) relative to total", fixed(r.octave125, 1, "dB"),
                         ">= -8 dB", r.octave125 >= -8));
    lines.push_back(line("8-16 kHz octave relative to total", fixed(r.octave8k, 1, "dB"), "<= -22 dB",
                         r.octave8k <= -22));
    std::snprintf(text, sizeof text, "+-%.1f cents (%d held notes)", r.vibratoCents, r.heldLeadNotes);
    lines.push_back(line("lead vibrato depth", text, "<= +-15 cents", r.vibratoCents <= 15));
    lines.push_back(line("last 0.5 s of order 14",
                         r.endRms <= -200 ? std::string("digital silence") : fixed(r.endRms, 1, "dBFS RMS"),
                         "< -50 dBFS RMS", r.endRms < -50));
    std::snprintf(text, sizeof text, "%+.1f LUFS (order %d)", r.quietestIntro, r.quietestIntroOrder);
    lines.push_back(line("quietest order of 0-3", text, ">= -20 LUFS", r.quietestIntro >= -20));
    return lines;
}
