/*
 * Measures a module by rendering it repeatedly through libopenmpt, then turns the figures into
 * lines with targets and a table of parts. The full mix is rendered first; its row positions and
 * its cut at the end of the reported orders become the time base for all the later renders, which
 * mute chosen channels. The figures gather in one musicreport, with its length in seconds set
 * before the parts are rendered, because those renders use it. The reporting functions do no audio
 * work and need a report that a successful measurement has filled.
 */
#include "report.h"

#include "measure.h"
#include "piece.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

const double pi = 3.14159265358979323846;

// `progress` is optional; a null pointer means that nobody is listening.
void tell(void (*progress)(const char*), const char* step) {
    if (progress) progress(step);
}

// Takes its own copy because it sorts. An even count averages the middle two, so 1, 2, 4, 9 gives
// 3; an empty list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Picks the nearest actual value without interpolating: the 95th percentile of five values is
// index round(0.95 * 4) = 4, the largest. `p` must lie in 0 to 100 to keep the index in range.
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
    // An `end` of 0 marks a note that is still open; leadNotes closes it at the next event or at
    // the end of the range.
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
        // Rows are taken in playing order, so the first one at or past `end` finishes the scan.
        if (start.frame >= end) break;
        int pattern = openmpt_module_get_order_pattern(mod, start.order);
        int note = openmpt_module_get_pattern_row_channel_command(mod, pattern, start.row, channel,
                                                                  OPENMPT_MODULE_COMMAND_NOTE);
        // An empty cell lets the previous note go on sounding.
        if (note == 0) continue;
        // Any event closes the open note, a key off as much as a new note, but only the values 1
        // to 120 tested below open another. Just the latest note can therefore be open.
        if (!notes.empty() && notes.back().end == 0) notes.back().end = start.frame;
        if (note >= 1 && note <= 120) {
            leadnote n;
            n.start = start.frame;
            // Twelve semitones double the frequency: note 82 gives 880 Hz and note 58 gives 220
            // Hz.
            n.hz = 440.0 * std::pow(2.0, (note - openmptA4) / 12.0);
            notes.push_back(n);
        }
    }
    // A note held past the last row read ends with the range.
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
        // Short notes are passed over; the caller sets `minimum` to the length of four rows.
        if (n.end - n.start < minimum) continue;
        std::vector<double> cents;
        // Each window must end 30 ms before the note does and also fit in `solo`, which is a
        // separate render and need not have the mix's exact length.
        for (size_t at = n.start + settle; at + window + before <= n.end && at + window <= solo.left.size();
             at += hop) {
            // The search reaches roughly 144 cents below and 149 above the written pitch, which
            // leaves room for vibrato but keeps octaves and other harmonics out.
            double hz = strongestFrequency(solo.left.data() + at, window, n.hz * 0.92, n.hz * 1.09);
            // A frequency that is not positive has no logarithm to take, so that window gives no
            // reading.
            if (hz > 0) cents.push_back(1200 * std::log2(hz / n.hz));
        }
        // Fewer than four readings say too little about a swing; such a note is not counted in
        // `measured` either.
        if (cents.size() < 4) continue;
        ++measured;
        // Taking the difference of two percentiles cancels a constant detuning: readings from +5
        // to +25 cents swing by 10, as do readings from -10 to +10.
        largest = std::max(largest, 0.5 * (percentileOf(cents, 95) - percentileOf(cents, 5)));
    }
    return largest;
}

// Energy of both channels of `s` in [low, high) Hz in each 100 ms frame.
std::vector<double> frameBandEnergy(const stereo& s, double low, double high) {
    // The 100 ms frame is padded with zeros to the transform length `n`, so `frame` must not
    // exceed `n`. The energies are not normalised and compare only with others made here.
    const size_t frame = measureRate / 10, n = 8192;
    std::vector<double> out, re(n), im(n), window(frame);
    // A Hann window fades both ends of the frame, which limits the leakage of loud tones into
    // neighbouring bands.
    for (size_t i = 0; i < frame; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(frame));
    const double binHz = double(measureRate) / double(n);
    // A last stretch shorter than a full frame is dropped.
    for (size_t start = 0; start + frame <= s.left.size(); start += frame) {
        double sum = 0;
        for (const std::vector<float>* channel : {&s.left, &s.right}) {
            // The buffers still hold the previous spectrum, because the transform works in place;
            // clearing them also restores the zero padding after the frame.
            std::fill(re.begin(), re.end(), 0.0);
            std::fill(im.begin(), im.end(), 0.0);
            for (size_t i = 0; i < frame; ++i) re[i] = (*channel)[start + i] * window[i];
            fft(re, im);
            // Starts at the first bin at or above `low` and stops before `high`, so adjoining
            // bands never count a bin twice.
            for (size_t k = size_t(std::ceil(low / binHz)); double(k) * binHz < high; ++k)
                sum += re[k] * re[k] + im[k] * im[k];
        }
        out.push_back(sum);
    }
    return out;
}

// The plus flag prints a sign on positive values too: 3.14159 with one digit and "LU" becomes
// "+3.1 LU".
std::string fixed(double v, int digits, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.*f %s", digits, v, unit);
    return text;
}

// Where row `row` of order `o` begins in `mix`; row 64 is the next order's first.
size_t rowAt(const stereo& mix, int o, int row) {
    // Lets a range be written with an exclusive end, such as rows 56 to 64, without a special case
    // for the last row.
    return row < pieceRows ? rowStart(mix, o, row) : orderStart(mix, o + 1);
}

// The module's channel count and the length of its rows, when it is of the piece's layout; false with
// the message when it is not.
bool readLayout(openmpt_module* mod, int& channels, double& rowSeconds, std::string& error) {
    channels = openmpt_module_get_num_channels(mod);
    // One order beyond the reported ones must exist, because its first frame is where the measured
    // range ends.
    bool layout = channels > echoChannel && openmpt_module_get_num_orders(mod) > reportOrders;
    for (int order = 0; layout && order < reportOrders; ++order)
        layout = openmpt_module_get_pattern_num_rows(mod, openmpt_module_get_order_pattern(mod, order)) ==
                 pieceRows;
    // Nothing has been played on `mod` yet, so these are the module's starting speed and tempo.
    const int speed = openmpt_module_get_current_speed(mod), tempo = openmpt_module_get_current_tempo(mod);
    // A tempo of zero or less is refused here because the row length below divides by it.
    if (!layout || tempo <= 0) {
        error = "not of the piece's layout: the lead on channel " + std::to_string(leadChannel + 1) +
                ", its echo on " + std::to_string(echoChannel + 1) + ", more than " +
                std::to_string(reportOrders) + " orders, the first of " + std::to_string(pieceRows) + " rows";
        return false;
    }
    // A tick lasts 2.5 / tempo seconds and a row has `speed` ticks: speed 6 at 128 BPM gives
    // 0.1171875 s.
    rowSeconds = speed * 2.5 / tempo;
    return true;
}

// The steps below measure `mix`, the first pass cut where the show stops (order 15's first frame).

// Loudness and peaks: the whole, each order, the intro, the worlds, the breakdown and the climax.
void measureLoudness(const stereo& mix, musicreport& r) {
    const size_t end = mix.left.size();
    // The weighted power is computed once and shared by all the loudness figures below, which
    // differ only in the range they read.
    std::vector<double> power = kWeightedPower(mix);
    r.integrated = integratedLoudness(power, 0, end);
    // The floor of 1e-10 turns digital silence into -200 dB instead of minus infinity.
    r.samplePeak = 20 * std::log10(std::max(samplePeak(mix), 1e-10));
    r.truePeak = 20 * std::log10(std::max(truePeak(mix), 1e-10));
    r.rangeOfWorlds = loudnessRange(shortTermLoudness(power, orderStart(mix, 4), orderStart(mix, 14)));
    std::vector<double> climax = shortTermLoudness(power, orderStart(mix, 12), orderStart(mix, 14)),
                        before = shortTermLoudness(power, orderStart(mix, 4), orderStart(mix, 12));
    // Compares the loudest moment of orders 12 and 13 with the typical level of orders 4 to 11.
    // With no short-term value for the climax, -70 stands in for its maximum.
    r.climaxLift = (climax.empty() ? -70 : *std::max_element(climax.begin(), climax.end())) - median(before);
    r.orders.assign(reportOrders, orderfigures{});
    for (int o = 0; o < reportOrders; ++o)
        r.orders[o].loudness = integratedLoudness(power, orderStart(mix, o), orderStart(mix, o + 1));
    // The strict comparison keeps the earliest order when two are equally quiet.
    r.quietestIntroOrder = 0;
    for (int o = 1; o < 4; ++o)
        if (r.orders[o].loudness < r.orders[r.quietestIntroOrder].loudness) r.quietestIntroOrder = o;
    r.quietestIntro = r.orders[r.quietestIntroOrder].loudness;
    r.endRms = rmsDbfs(mix, end - measureRate / 2, end);
    for (int w = 0; w < reportWorlds; ++w) {
        const int first = 4 + 2 * w;
        // World 3 covers orders 10 and 11 but stops at row 32 of order 11, where the breakdown
        // begins; including the breakdown would pull its loudness down and spoil the comparison
        // between worlds.
        r.worlds[w] = integratedLoudness(power, orderStart(mix, first),
                                         first == 10 ? rowAt(mix, 11, 32) : orderStart(mix, first + 2));
    }
    // Three stretches of order 11: rows 0-31 as the reference, 32-47 as the dip and 56-63 as the
    // build. Rows 48-55 lie between them and enter none of the three.
    r.breakdownBefore = integratedLoudness(power, rowAt(mix, 11, 0), rowAt(mix, 11, 32));
    r.breakdownLow = integratedLoudness(power, rowAt(mix, 11, 32), rowAt(mix, 11, 48));
    r.breakdownBuild = integratedLoudness(power, rowAt(mix, 11, 56), rowAt(mix, 11, 64));
    r.climaxGrowth = r.orders[13].loudness - r.orders[12].loudness;
}

// The ending: the longest silence, the last chord at row 60 of order 14, where its ring falls away.
void measureEnding(const stereo& mix, musicreport& r) {
    const size_t end = mix.left.size();
    size_t silenceAt = 0;
    // The call also fills silenceAt with the starting frame; both results are turned into seconds.
    r.longestSilence = double(longestSilence(mix, 0, end, silenceAt)) / measureRate;
    r.longestSilenceAt = double(silenceAt) / measureRate;
    const size_t window = measureRate / 20, hop = measureRate / 100;  // 50 ms every 10 ms
    r.endingAtRow60 = rmsDbfs(mix, rowAt(mix, 14, 60), rowAt(mix, 14, 60) + window);
    // -1 stays in place when no window below the threshold is found, and endingLines prints it as
    // "never".
    r.endingFalls = -1;
    // The search begins at row 40 of order 14 and stops at the first quiet window. The figure is
    // the time from that window's end to the end of the mix: a window ending 0.2 s before it gives
    // 0.2.
    for (size_t at = rowAt(mix, 14, 40); at + window <= end; at += hop)
        if (rmsDbfs(mix, at, at + window) < -50) {
            r.endingFalls = double(end - at - window) / measureRate;
            break;
        }
}

// The spectrum: its bands over the whole, the ends of each order's, the spread between the worlds'.
void measureSpectrum(const stereo& mix, musicreport& r) {
    const int size = 16384;  // 2.7 Hz bins, fine enough for the band below 60 Hz
    // A band's share of the total energy as a difference of decibels, so the overall level cancels
    // out: a band with half of the energy gives about -3 dB.
    auto relative = [](const std::vector<double>& spectrum, double low, double high) {
        return decibels(bandEnergy(spectrum, low, high)) - decibels(totalEnergy(spectrum));
    };
    std::vector<double> whole = powerSpectrum(mix, 0, mix.left.size(), size);
    r.below60 = relative(whole, 0, 60);
    // The edges of an octave lie a factor of the square root of 2 either side of its centre: 125
    // Hz runs from about 88 to 177 Hz, and 500 Hz from 354 to 707.
    r.octave125 = relative(whole, 88, 177);
    r.octave500 = relative(whole, 354, 707);
    r.octave8k = relative(whole, 8000, 16000);
    // Unlike the bands above, this one leaves out the intro and the ending and takes orders 4 to
    // 13 only.
    r.octave2k = relative(powerSpectrum(mix, orderStart(mix, 4), orderStart(mix, 14), size), 2000, 4000);
    std::vector<std::vector<double>> levels;
    for (int o = 0; o < reportOrders; ++o) {
        std::vector<double> spectrum = powerSpectrum(mix, orderStart(mix, o), orderStart(mix, o + 1), size);
        r.orders[o].below60 = relative(spectrum, 0, 60);
        r.orders[o].octave2k = relative(spectrum, 2000, 4000);
        // Only the orders of the worlds enter the spread, which compares their spectra with each
        // other.
        if (o >= 4 && o <= 13) levels.push_back(thirdOctaveLevels(spectrum));
    }
    r.spectralSpread = spectralSpread(levels);
}

// Each part alone, rendered with every other channel muted: its loudness in every order, and the lead's
// in every world; the lead's stem is kept for the lead against the rest.
bool measureParts(const std::vector<uint8_t>& bytes, int channels, const stereo& mix, musicreport& r,
                  stereo& leadStem, std::string& error, void (*progress)(const char* step)) {
    for (int part = 0; part < partCount; ++part) {
        std::string step = std::string("rendering the ") + partName(piecepart(part)) + " part alone";
        tell(progress, step.c_str());
        // Muting is the complement of the part's channels, so a channel that belongs to no part is
        // silent in every stem.
        std::vector<int> keep = partChannels(piecepart(part)), muted;
        for (int ch = 0; ch < channels; ++ch)
            if (std::find(keep.begin(), keep.end(), ch) == keep.end()) muted.push_back(ch);
        stereo stem;
        // r.seconds must already be set: it makes the stem about as long as the cut mix.
        if (!renderModule(bytes, muted, r.seconds, stem, error)) return false;
        std::vector<double> stemPower = kWeightedPower(stem);
        // The order boundaries come from `mix`, since a muted render plays the same rows at the
        // same times.
        for (int o = 0; o < reportOrders; ++o)
            r.orders[o].parts[part] =
                integratedLoudness(stemPower, orderStart(mix, o), orderStart(mix, o + 1));
        if (part == leadPart) {
            // Each world here is its two whole orders, so world 3 includes the breakdown, unlike
            // in r.worlds.
            for (int w = 0; w < reportWorlds; ++w)
                r.leadOfWorld[w] =
                    integratedLoudness(stemPower, orderStart(mix, 4 + 2 * w), orderStart(mix, 6 + 2 * w));
            // Kept for the caller so that the lead need not be rendered again.
            leadStem = stem;
        }
    }
    return true;
}

// The lead against the rest in 350-1050 Hz, over the 100 ms frames in which the lead sounds (those
// within 30 dB of its loudest).
void measureLeadOverRest(const stereo& leadStem, const stereo& restStem, musicreport& r) {
    std::vector<double> leadBand = frameBandEnergy(leadStem, 350, 1050),
                        restBand = frameBandEnergy(restStem, 350, 1050);
    // The threshold follows the loudest frame of the lead, so it does not depend on how loud the
    // module is as a whole.
    double loudest = leadBand.empty() ? 0 : *std::max_element(leadBand.begin(), leadBand.end());
    std::vector<double> over;
    int below = 0;
    for (size_t i = 0; i < leadBand.size() && i < restBand.size(); ++i) {
        // 30 dB down is a thousandth of the loudest energy. If the lead has no energy at all,
        // every frame is skipped and the figures below come out as 0.
        if (loudest <= 0 || decibels(leadBand[i]) < decibels(loudest) - 30) continue;  // the lead is silent
        double d = decibels(leadBand[i]) - decibels(restBand[i]);
        over.push_back(d);
        // The comparison counts as 1 or 0, so this tallies the frames in which the rest is
        // stronger than the lead.
        below += d < 0;
    }
    r.leadFrames = int(over.size());
    r.leadOverRest = median(over);
    r.leadBelowShare = over.empty() ? 0 : double(below) / double(over.size());
}

}  // namespace

bool measureModule(const std::vector<uint8_t>& bytes, musicreport& r, std::string& error,
                   void (*progress)(const char* step)) {
    // This instance serves only to read the layout and the lead's notes; the renders start from
    // `bytes`. It has to be destroyed on each way out until the notes have been read.
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!mod) {
        error = "not a module libopenmpt can read";
        return false;
    }
    int channels = 0;
    double rowSeconds = 0;
    if (!readLayout(mod, channels, rowSeconds, error)) {
        openmpt_module_destroy(mod);
        return false;
    }
    // Cleared only after the layout is accepted, so an unreadable or unsuitable module leaves the
    // caller's report as it was. A later failure leaves it partly filled.
    r = musicreport{};
    // a second more than the nominal length: libopenmpt's rows are a little shorter
    const double seconds = reportOrders * pieceRows * rowSeconds + 1.0;
    stereo mix;
    tell(progress, "rendering the mix");
    if (!renderModule(bytes, {}, seconds, mix, error)) {
        openmpt_module_destroy(mod);
        return false;
    }
    const size_t end = orderStart(mix, reportOrders);  // where the show stops
    // The stopping point must lie inside the render, otherwise the cut below would lengthen the
    // mix instead of shortening it.
    if (end >= mix.left.size()) {
        openmpt_module_destroy(mod);
        error = "the module's first pass never reaches order " + std::to_string(reportOrders);
        return false;
    }
    // Needs both the row positions from the render and the patterns from `mod`, so it stands
    // between the rendering and the destruction of the module.
    std::vector<leadnote> notes = leadNotes(mod, leadChannel, mix, end);
    openmpt_module_destroy(mod);
    r.orderSeconds = double(end) / reportOrders / measureRate;
    // Set before the parts are measured, because the length of every later render is taken from
    // it.
    r.seconds = double(end) / measureRate;
    // Cuts off the extra second and anything from the next order on, so the end of the buffers is
    // the end of the show for the measurements below.
    mix.left.resize(end);
    mix.right.resize(end);

    tell(progress, "measuring loudness and peaks");
    measureLoudness(mix, r);
    tell(progress, "measuring the ending");
    measureEnding(mix, r);
    tell(progress, "measuring the spectrum");
    measureSpectrum(mix, r);
    stereo leadStem;
    if (!measureParts(bytes, channels, mix, r, leadStem, error, progress)) return false;

    std::vector<int> lead, allButSolo;
    for (int ch : partChannels(leadPart))
        if (ch < channels) lead.push_back(ch);  // a module of fewer channels, such as an older piece
    for (int ch = 0; ch < channels; ++ch)
        if (ch != leadChannel) allButSolo.push_back(ch);
    stereo restStem, solo;
    tell(progress, "rendering everything but the lead");
    // Mutes the lead together with its echo and doublings, so the rest contains no copy of the
    // melody it is compared with.
    if (!renderModule(bytes, lead, r.seconds, restStem, error)) return false;
    measureLeadOverRest(leadStem, restStem, r);
    tell(progress, "rendering the lead without its echo");
    // Leaves only the lead's main channel: an echo or a doubling sounding along would disturb the
    // pitch readings.
    if (!renderModule(bytes, allButSolo, r.seconds, solo, error)) return false;
    // Four rows at speed 6 and 128 BPM last about 0.47 s, the shortest note that counts as held.
    r.vibratoCents = vibratoOf(solo, notes, size_t(4 * rowSeconds * measureRate), r.heldLeadNotes);
    return true;
}

// Two orders make a world: order 11 gives (11 - 4) / 2 = 3. Orders outside 4 to 13 give -1, which
// must not be used as an index.
int worldOf(int order) { return order >= 4 && order <= 13 ? (order - 4) / 2 : -1; }

namespace {

reportline line(const std::string& figure, const std::string& value, const std::string& target, bool met) {
    reportline l;
    l.figure = figure, l.value = value, l.target = target, l.met = met;
    return l;
}

// printf into a string of at most 95 characters.
__attribute__((format(printf, 1, 2))) std::string printed(const char* format, ...) {
    char text[96];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    return text;
}

// The mix as a whole: loudness, peaks, balance, the lead, the intro.
void mixLines(const musicreport& r, std::vector<reportline>& lines) {
    // Here and in the lines below, the verdict uses the unrounded figure and the text a rounded
    // one: -16.04 prints as -16.0 LUFS and still misses the target.
    lines.push_back(line("integrated loudness, orders 0-14", fixed(r.integrated, 1, "LUFS"),
                         "-16 to -14 LUFS", r.integrated >= -16 && r.integrated <= -14));
    lines.push_back(line("true peak", printed("%+.2f dBTP (samples %+.2f dBFS)", r.truePeak, r.samplePeak),
                         "<= -1.0 dBTP, no sample at full scale", r.truePeak <= -1.0 && r.samplePeak < 0));
    lines.push_back(line("loudness range of orders 4-13", fixed(r.rangeOfWorlds, 1, "LU"), ">= 3 LU",
                         r.rangeOfWorlds >= 3));
    lines.push_back(line("short-term max of orders 12-13 over the median of 4-11",
                         fixed(r.climaxLift, 1, "LU"), ">= 3 LU", r.climaxLift >= 3));
    lines.push_back(line("spread of the third-octave spectrum, orders 4-13", fixed(r.spectralSpread, 2, "dB"),
                         ">= 2.5 dB", r.spectralSpread >= 2.5));
    // The share is a fraction from 0 to 1, printed as a percentage: the limit of 15 % is 0.15 in
    // the test.
    lines.push_back(line("lead over the rest in 350-1050 Hz",
                         printed("%+.1f dB, below in %.0f %% of %d frames", r.leadOverRest,
                                 100 * r.leadBelowShare, r.leadFrames),
                         ">= +4 dB, below in < 15 %", r.leadOverRest >= 4 && r.leadBelowShare < 0.15));
    lines.push_back(line("energy below 60 Hz relative to total", fixed(r.below60, 1, "dB"), "-10 to -7 dB",
                         r.below60 >= -10 && r.below60 <= -7));
    lines.push_back(line("500 Hz octave (354-707 Hz) relative to total", fixed(r.octave500, 1, "dB"),
                         "<= -10 dB", r.octave500 <= -10));
    lines.push_back(line("125 Hz octave (88-177 Hz) relative to total", fixed(r.octave125, 1, "dB"),
                         ">= -8 dB", r.octave125 >= -8));
    lines.push_back(line("8-16 kHz octave relative to total", fixed(r.octave8k, 1, "dB"), "<= -22 dB",
                         r.octave8k <= -22));
    lines.push_back(line("lead vibrato depth",
                         printed("+-%.1f cents (%d held notes)", r.vibratoCents, r.heldLeadNotes),
                         "<= +-15 cents", r.vibratoCents <= 15));
    // -200 is treated as the floor for silence and shown in words instead of as a level.
    lines.push_back(line("last 0.5 s of order 14",
                         r.endRms <= -200 ? std::string("digital silence") : fixed(r.endRms, 1, "dBFS RMS"),
                         "< -50 dBFS RMS", r.endRms < -50));
    lines.push_back(line("quietest order of 0-3",
                         printed("%+.1f LUFS (order %d)", r.quietestIntro, r.quietestIntroOrder),
                         ">= -20 LUFS", r.quietestIntro >= -20));
}

// The journey through the worlds: each louder than the last, the breakdown and its build, the climax.
void journeyLines(const musicreport& r, std::vector<reportline>& lines) {
    // Finds the smallest of the three steps between worlds 0 to 3. If that one is positive, all of
    // them rise, so one comparison settles the first line. Levels of -20, -19, -18.8 and -17 have
    // steps of 1, 0.2 and 1.8: world 2 is the flattest, the row counts as rising, and the 0.5 LU
    // target is missed.
    int flattest = 1;
    for (int w = 2; w < 4; ++w)
        if (r.worlds[w] - r.worlds[w - 1] < r.worlds[flattest] - r.worlds[flattest - 1]) flattest = w;
    const double step = r.worlds[flattest] - r.worlds[flattest - 1];
    lines.push_back(
        line("worlds 0-3 (orders 4-11, 11 to row 32)",
             printed("%.1f, %.1f, %.1f, %.1f LUFS", r.worlds[0], r.worlds[1], r.worlds[2], r.worlds[3]),
             "rising", step > 0));
    lines.push_back(line("smallest step from one world to the next",
                         printed("%+.2f LU (world %d over %d)", step, flattest, flattest - 1), ">= +0.5 LU",
                         step >= 0.5));
    // Both are measured against rows 0-31: with -14 before, -20 in the dip and -15 in the build,
    // the dip is 6 and the build -1, and both targets are met.
    const double dip = r.breakdownBefore - r.breakdownLow, build = r.breakdownBuild - r.breakdownBefore;
    lines.push_back(
        line("breakdown: order 11 rows 32-47 under rows 0-31", fixed(dip, 1, "LU"), ">= 5 LU", dip >= 5));
    lines.push_back(
        line("its build: rows 56-63 against rows 0-31", fixed(build, 1, "LU"), ">= -2 LU", build >= -2));
    lines.push_back(line("climax: order 13 over order 12", fixed(r.climaxGrowth, 1, "LU"), ">= +1 LU",
                         r.climaxGrowth >= 1));
    // Starts from -70 so that the maximum has a floor even when the lead is silent in the other
    // worlds.
    double otherLead = -70;
    for (int w = 0; w < 4; ++w) otherLead = std::max(otherLead, r.leadOfWorld[w]);
    const double leadLift = r.leadOfWorld[4] - otherLead;
    lines.push_back(line("lead part in orders 12-13 over its loudest other world", fixed(leadLift, 1, "LU"),
                         ">= +1 LU", leadLift >= 1));
}

// The worlds' own voices, the low end and the ear's most sensitive octave, order by order.
void voiceLines(const musicreport& r, std::vector<reportline>& lines) {
    std::string ranks;
    bool voiced = true;
    int worstKick = 4, lowestSub = 4;
    for (int o = 4; o <= 13; ++o) {
        // The loop stays within orders 4 to 13, where worldOf gives 0 to 4, the valid indices of
        // worldVoices.
        const int rank = partRank(r.orders[o], worldVoices[worldOf(o)]);
        ranks += (ranks.empty() ? "" : " ") + std::to_string(rank);
        voiced = voiced && rank <= 2;
        // The worst order is the one farthest from balance in either direction; the printed value
        // keeps its sign, so it shows whether the kick or the bass is the louder.
        if (std::fabs(kickOverBass(r.orders[o])) > std::fabs(kickOverBass(r.orders[worstKick])))
            worstKick = o;
        if (r.orders[o].below60 < r.orders[lowestSub].below60) lowestSub = o;
    }
    lines.push_back(line("rank of the world's voice among the parts, orders 4-13", ranks,
                         "1 or 2 in every order", voiced));
    const double kick = kickOverBass(r.orders[worstKick]);
    lines.push_back(line("kick part against the bass, each order 4-13",
                         printed("%+.1f LU at worst (order %d)", kick, worstKick), "within +-4 LU",
                         std::fabs(kick) <= 4));
    const double sub = r.orders[lowestSub].below60;
    lines.push_back(line("energy below 60 Hz, each order 4-13",
                         printed("%+.1f dB at least (order %d)", sub, lowestSub), ">= -12 dB", sub >= -12));
    lines.push_back(line("2-4 kHz octave relative to total, orders 4-13", fixed(r.octave2k, 1, "dB"),
                         "<= -16 dB", r.octave2k <= -16));
}

// The ending: no silence before it, the last chord still sounding at row 60, then falling away.
void endingLines(const musicreport& r, std::vector<reportline>& lines) {
    lines.push_back(line("longest digital silence before order 15",
                         printed("%.2f s (from %.2f s)", r.longestSilence, r.longestSilenceAt), "<= 0.3 s",
                         r.longestSilence <= 0.3));
    lines.push_back(
        line("order 14 at row 60 (50 ms RMS)",
             r.endingAtRow60 <= -200 ? std::string("digital silence") : fixed(r.endingAtRow60, 1, "dBFS"),
             ">= -50 dBFS", r.endingAtRow60 >= -50));
    // The first test also rejects the -1 that stands for an ending that never falls.
    bool falls = r.endingFalls > 0 && r.endingFalls <= 0.3;
    lines.push_back(
        line("the ending falls below -50 dBFS (50 ms RMS)",
             r.endingFalls < 0 ? std::string("never") : printed("%.2f s before order 15", r.endingFalls),
             "within the last 0.3 s", falls));
}

}  // namespace

// Reads r.orders up to index 13, so `r` must come from a call of measureModule that returned true.
// The order of these calls is the order of the lines in the report.
std::vector<reportline> reportLines(const musicreport& r) {
    std::vector<reportline> lines;
    mixLines(r, lines);
    journeyLines(r, lines);
    voiceLines(r, lines);
    endingLines(r, lines);
    return lines;
}

// One more than the number of louder parts, so equal parts share a rank: among -18, -18 and -20
// the ranks are 1, 1 and 3.
int partRank(const orderfigures& f, piecepart part) {
    int rank = 1;
    for (int p = 0; p < partCount; ++p) rank += p != part && f.parts[p] > f.parts[part];
    return rank;
}

// Positive when the kick is the louder: -18 against -20 gives +2 LU.
double kickOverBass(const orderfigures& f) { return f.parts[kickPart] - f.parts[bassPart]; }

std::vector<std::string> partTable(const musicreport& r) {
    std::vector<std::string> out;
    // The spacing matches the widths 5, 5, 6 and 7 of the row format below; change them together.
    std::string heading = "order  LUFS  <60Hz  2-4kHz";
    for (int p = 0; p < partCount; ++p) {
        char cell[16];
        // Seven characters wide for names of up to six letters, the same as the cells of the rows.
        std::snprintf(cell, sizeof cell, " %6s", partName(piecepart(p)));
        heading += cell;
    }
    out.push_back(heading);
    for (size_t o = 0; o < r.orders.size(); ++o) {
        const orderfigures& f = r.orders[o];
        char text[64];
        std::snprintf(text, sizeof text, "%5zu %5.1f %6.1f %7.1f", o, f.loudness, f.below60, f.octave2k);
        std::string row = text;
        for (int p = 0; p < partCount; ++p) {
            // A level at the -70 floor means that the part is silent in this order; the small
            // margin allows for rounding, and a dash is easier to spot than a number.
            if (f.parts[p] <= -69.9)
                std::snprintf(text, sizeof text, " %6s", "-");
            else
                std::snprintf(text, sizeof text, " %6.1f", f.parts[p]);
            row += text;
        }
        out.push_back(row);
    }
    return out;
}
