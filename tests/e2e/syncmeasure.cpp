// syncmeasure: reads a recording of the sync rig (the screen and the sink's monitor, recorded by one
// ffmpeg) and measures picture against sound.
//
//   syncmeasure calibrate RECORDING FLASHES
//       the reference's flashes against its clicks (the first FLASHES flashes of the recording, and
//       the clicks up to 0.75 s after the last of them), the first flash against the first click:
//       the rig's own bias and spread
//   syncmeasure show RECORDING MODULE FROM-ORDER FIRST-ORDER LAST-ORDER BIAS-MS TOOL
//       the live show, started at FROM-ORDER: the recorded sound aligned with the module's own
//       rendering from that order, then for each beat-grid cue of FIRST-ORDER to LAST-ORDER the first
//       frame that changes as the cue's effect does against the row's time in the recording, less the
//       rig's bias. What the effect changes is learnt from the show itself: TOOL (paperlantern-tool)
//       draws the deterministic frames just before and just after the row at 120 frames a second,
//       and their difference is the effect's first picture; a recorded frame from 200 ms before the
//       row to 400 ms after it (after the bias) shows the effect when its change from the frame before
//       matches 40 % of that picture.
//
// Prints one line per flash or cue and a summary line "summary: N of M measured, median ...". Times
// are the recording's own (ffprobe's pts); the video is read as 128 x 96 grey, the sound as mono.
// SYNCMEASURE_KEEP=1 leaves the show's frames it learnt from in /tmp/syncmeasure-*; SYNCMEASURE_TRACE=1
// prints, under each cue, every recorded frame of its window with how much of the effect it shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "music/module.h"
#include "music/offline.h"
#include "show/show.h"

namespace {

const int sampleRate = 44100, frameWidth = 128, frameHeight = 96;

// One word for the shell, whatever the path holds.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Standard output of a shell command, whole.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
        pclose(p);
    }
    return out;
}

struct recording {
    std::vector<double> framePts;              // seconds, one per video frame
    std::vector<std::vector<uint8_t>> frames;  // grey, frameWidth x frameHeight
    double audioStart = 0;                     // seconds: the pts of the first sample
    std::vector<float> audio;                  // mono
};

bool readRecording(const std::string& path, recording& r) {
    std::string pts = commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 " + quoted(path));
    for (const char* p = pts.c_str(); *p;) {
        char* end = nullptr;
        double t = strtod(p, &end);
        if (end == p) break;
        r.framePts.push_back(t);
        p = end;
        while (*p == '\n' || *p == ',') p++;
    }
    std::string video =
        commandOutput("ffmpeg -v error -i " + quoted(path) +
                      " -map 0:v:0 -vsync passthrough -vf scale=" + std::to_string(frameWidth) + ":" +
                      std::to_string(frameHeight) + " -pix_fmt gray -f rawvideo -");
    size_t frameBytes = size_t(frameWidth) * frameHeight;
    for (size_t at = 0; at + frameBytes <= video.size(); at += frameBytes)
        r.frames.emplace_back(video.begin() + long(at), video.begin() + long(at + frameBytes));
    r.framePts.resize(std::min(r.framePts.size(), r.frames.size()));
    r.frames.resize(r.framePts.size());
    r.audioStart =
        atof(commandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=start_time -of "
                           "csv=p=0 " +
                           quoted(path))
                 .c_str());
    std::string pcm = commandOutput("ffmpeg -v error -i " + quoted(path) + " -map 0:a:0 -ac 1 -ar " +
                                    std::to_string(sampleRate) + " -f s16le -");
    for (size_t at = 0; at + 1 < pcm.size(); at += 2) {
        int16_t s = int16_t(uint8_t(pcm[at]) | uint8_t(pcm[at + 1]) << 8);
        r.audio.push_back(float(s) / 32768.0f);
    }
    if (r.frames.size() < 10 || r.audio.size() < size_t(sampleRate)) {
        fprintf(stderr, "syncmeasure: %s holds %zu frames and %zu samples: not a recording of the rig\n",
                path.c_str(), r.frames.size(), r.audio.size());
        return false;
    }
    return true;
}

double meanOf(const std::vector<uint8_t>& f) {
    double sum = 0;
    for (uint8_t v : f) sum += v;
    return sum / double(f.size());
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    size_t i = size_t(std::ceil(q * double(v.size())));
    return v[i == 0 ? 0 : std::min(i, v.size()) - 1];
}

void summary(const std::vector<double>& ms, size_t tried) {
    if (ms.empty()) {
        printf("summary: 0 of %zu measured\n", tried);
        return;
    }
    double mean = 0, square = 0;
    for (double m : ms) mean += m / double(ms.size());
    for (double m : ms) square += (m - mean) * (m - mean) / double(ms.size());
    printf(
        "summary: %zu of %zu measured, median %+.1f ms, mean %+.1f ms, spread (sd) %.1f ms, p5 %+.1f ms, p95 "
        "%+.1f ms, min %+.1f ms, max %+.1f ms\n",
        ms.size(), tried, quantile(ms, 0.5), mean, std::sqrt(square), quantile(ms, 0.05), quantile(ms, 0.95),
        *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
}

int calibrate(const recording& r, size_t count) {
    std::vector<double> flashes, clicks;
    for (size_t i = 1; i < r.frames.size() && flashes.size() < count; i++)
        if (meanOf(r.frames[i]) > 128 && meanOf(r.frames[i - 1]) < 64) flashes.push_back(r.framePts[i]);
    double until = flashes.empty() ? 0 : flashes.back() + 0.75;
    int quiet = 0;
    for (size_t i = 0; i < r.audio.size() && r.audioStart + double(i) / sampleRate < until; i++) {
        float a = std::fabs(r.audio[i]);
        if (a > 0.1f && quiet >= sampleRate / 10) clicks.push_back(r.audioStart + double(i) / sampleRate);
        quiet = a < 0.02f ? quiet + 1 : 0;
    }
    // The offset between the recording's two inputs differs from one ffmpeg session to the next (+150
    // to +480 ms has been seen) and wanders within one by tens of milliseconds. Paired with the click
    // nearest to it, half the reference's 500 ms period either side of 0, a flash took the click after
    // its own once the offset was over +250 ms: +481 read as -19 (every flash but the last paired a
    // period off, and a wrong bias laid the show's windows 500 ms off), and an offset wandering across
    // 250 ms read as a spread of 215 ms. The reference starts its flashes and its clicks together
    // after 2 s of dark and silence, and makes as many of each: the first flash against the first click
    // is the offset, and each flash is paired with the click nearest to where the flash before it put
    // the offset, up to half a period from there.
    printf("flashes %zu, clicks %zu\n", flashes.size(), clicks.size());
    if (flashes.size() != count || clicks.size() != count) {
        printf("summary: 0 of %zu measured: %zu flashes and %zu clicks recorded, of %zu each\n", count,
               flashes.size(), clicks.size(), count);
        return 1;
    }
    std::vector<double> ms;
    double offset = flashes.front() - clicks.front();
    for (double f : flashes) {
        double best = 1e9;
        for (double c : clicks)
            if (std::fabs(f - c - offset) < std::fabs(best - offset)) best = f - c;
        if (std::fabs(best - offset) >= 0.25) continue;  // no click near it
        offset = best;
        ms.push_back(best * 1000.0);
        printf("flash %.4f s: picture minus sound %+.1f ms\n", f, best * 1000.0);
    }
    summary(ms, flashes.size());
    return ms.empty() ? 1 : 0;
}

// The module from an order on, as the live show plays it, mono.
std::vector<float> renderFrom(const char* path, int order, double seconds) {
    const char* why = "";
    openmpt_module* m = loadModule(path, &why);
    std::vector<float> out;
    if (!m) return out;
    if (order > 0) openmpt_module_set_position_order_row(m, order, 0);
    std::vector<float> stereo(2 * 4096);
    while (out.size() < size_t(seconds * sampleRate)) {
        size_t got = openmpt_module_read_interleaved_float_stereo(m, sampleRate, 4096, stereo.data());
        if (got == 0) break;
        for (size_t i = 0; i < got; i++) out.push_back(0.5f * (stereo[2 * i] + stereo[2 * i + 1]));
    }
    openmpt_module_destroy(m);
    return out;
}

// Envelope: mean absolute value in windows of `window` samples.
std::vector<double> envelope(const std::vector<float>& s, size_t window) {
    std::vector<double> e(s.size() / window);
    for (size_t i = 0; i < e.size(); i++) {
        double sum = 0;
        for (size_t k = 0; k < window; k++) sum += std::fabs(s[i * window + k]);
        e[i] = sum / double(window);
    }
    return e;
}

// The lag (in samples of the recording) at which the reference starts in the recording: the best
// match of the 10 ms envelopes, then of the samples themselves within 10 ms of it.
long alignment(const std::vector<float>& rec, const std::vector<float>& ref) {
    const size_t window = 441;
    std::vector<double> a = envelope(rec, window), b = envelope(ref, window);
    size_t span = std::min(b.size(), size_t(3000));  // 30 s of the reference is plenty
    long bestLag = 0;
    double best = -1e300;
    for (size_t lag = 0; lag + span <= a.size(); lag++) {
        double dot = 0, na = 0;
        for (size_t k = 0; k < span; k++) {
            dot += a[lag + k] * b[k];
            na += a[lag + k] * a[lag + k];
        }
        double score = na > 0 ? dot / std::sqrt(na) : 0;
        if (score > best) {
            best = score;
            bestLag = long(lag);
        }
    }
    long coarse = bestLag * long(window), fine = coarse;
    size_t stretch = std::min(ref.size(), size_t(5 * sampleRate));
    best = -1e300;
    for (long lag = std::max(0L, coarse - long(window)); lag <= coarse + long(window); lag++) {
        if (size_t(lag) + stretch > rec.size()) break;
        double dot = 0;
        for (size_t k = 0; k < stretch; k++) dot += double(rec[size_t(lag) + k]) * ref[k];
        if (dot > best) {
            best = dot;
            fine = lag;
        }
    }
    return fine;
}

// A PNG of the show (1024 x 768) as 128 x 96 grey, each pixel the mean of its 8 x 8 block.
bool readStill(const std::string& path, std::vector<uint8_t>& grey) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> full(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, full.data(), 0, nullptr) || image.width != 1024 ||
        image.height != 768)
        return false;
    grey.assign(size_t(frameWidth) * frameHeight, 0);
    for (int y = 0; y < frameHeight; y++)
        for (int x = 0; x < frameWidth; x++) {
            int sum = 0;
            for (int dy = 0; dy < 8; dy++)
                for (int dx = 0; dx < 8; dx++) sum += full[size_t(y * 8 + dy) * 1024 + size_t(x * 8 + dx)];
            grey[size_t(y) * frameWidth + x] = uint8_t(sum / 64);
        }
    return true;
}

// The effect's first picture: where and which way the frame just after the row differs from the
// frame just before it (pixels that change by more than 12 grey levels, and had not been changing).
struct pattern {
    std::vector<size_t> pixels;
    std::vector<int> signs;
    double strength = 0;  // the mean change over those pixels
};

// Pixels that were changing already (edges the cameras move) are left out: earlier is two frames
// before before.
pattern learn(const std::vector<uint8_t>& earlier, const std::vector<uint8_t>& before,
              const std::vector<uint8_t>& after) {
    pattern p;
    for (size_t i = 0; i < before.size(); i++) {
        int d = int(after[i]) - int(before[i]);
        if (std::abs(d) <= 12 || std::abs(int(before[i]) - int(earlier[i])) > 6) continue;
        p.pixels.push_back(i);
        p.signs.push_back(d > 0 ? 1 : -1);
        p.strength += std::abs(d);
    }
    if (!p.pixels.empty()) p.strength /= double(p.pixels.size());
    return p;
}

// How much of the pattern the change from a to b shows, in grey levels along its signs.
double response(const pattern& p, const std::vector<uint8_t>& b, const std::vector<uint8_t>& a) {
    double sum = 0;
    for (size_t k = 0; k < p.pixels.size(); k++)
        sum += p.signs[k] * (int(b[p.pixels[k]]) - int(a[p.pixels[k]]));
    return p.pixels.empty() ? 0 : sum / double(p.pixels.size());
}

int measureShow(const recording& r, const char* module, int from, int first, int last, double biasMs,
                const char* tool) {
    const char* why = "";
    std::vector<rowstart> rows = showTimeline(module, &why, timelineCapSeconds);
    if (rows.empty()) {
        fprintf(stderr, "syncmeasure: %s: %s\n", module, why);
        return 1;
    }
    double origin = -1, until = 0;
    for (const rowstart& row : rows) {
        if (row.order == from && row.row == 0 && origin < 0) origin = row.seconds;
        if (row.order == last + 1 && row.row == 0) until = row.seconds;
    }
    if (origin < 0 || until <= origin) {
        fprintf(stderr, "syncmeasure: %s has no orders %d to %d\n", module, from, last);
        return 1;
    }
    std::vector<float> ref = renderFrom(module, from, until - origin + 1);
    long lag = alignment(r.audio, ref);
    double soundStart = r.audioStart + double(lag) / sampleRate;  // order `from` row 0 in the recording
    printf("order %d row 0 is heard at %.4f s of the recording\n", from, soundStart);

    // The cues, and the deterministic frames around each at 120 frames a second: the frame that first
    // hears the row, and the one two frames before it.
    const int fps = 120;
    struct measuredcue {
        const cue* q;
        double rowAt;
        int on;
    };
    std::vector<measuredcue> cues;
    std::string ats;
    for (int c = 0; c < cueCount; c++) {
        const cue& q = cueTable[c];
        if (q.block != cueList || q.order < first || q.order > last || q.row == 0 || q.row == 62) continue;
        double rowAt = -1;
        for (const rowstart& row : rows)
            if (row.order == q.order && row.row == q.row) rowAt = row.seconds;
        int on = int(std::ceil(rowAt * fps)) + 1;
        cues.push_back({&q, rowAt, on});
        if (rowAt < 0) continue;
        char text[64];
        snprintf(text, sizeof text, " --at %.6f --at %.6f --at %.6f", (on + 0.5) / fps, (on - 2 + 0.5) / fps,
                 (on - 4 + 0.5) / fps);
        ats += text;
    }
    char folder[] = "/tmp/syncmeasure-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::string drawn = commandOutput(quoted(tool) + " still --fps " + std::to_string(fps) + ats +
                                      " --module " + quoted(module) + " -o " + folder);
    std::vector<double> ms;
    size_t tried = 0;
    const bool trace = getenv("SYNCMEASURE_TRACE") != nullptr;
    for (const measuredcue& m : cues) {
        const cue& q = *m.q;
        tried++;
        if (m.rowAt < 0) continue;
        double heard = soundStart + (m.rowAt - origin);
        char onName[64], offName[64], earlierName[64];
        snprintf(onName, sizeof onName, "%s/%06d.png", folder, m.on);
        snprintf(offName, sizeof offName, "%s/%06d.png", folder, m.on - 2);
        snprintf(earlierName, sizeof earlierName, "%s/%06d.png", folder, m.on - 4);
        std::vector<uint8_t> onFrame, offFrame, earlierFrame;
        if (!readStill(onName, onFrame) || !readStill(offName, offFrame) ||
            !readStill(earlierName, earlierFrame)) {
            printf("cue %2d/%2d type %2d: no frames of the show drawn for it\n", q.order, q.row, q.type);
            continue;
        }
        pattern p = learn(earlierFrame, offFrame, onFrame);
        if (p.pixels.size() < 20) {
            printf("cue %2d/%2d type %2d at %.4f s: its effect changes too little to be seen\n", q.order,
                   q.row, q.type, heard);
            continue;
        }
        // The first recorded frame, from 200 ms before the row to 400 ms after it, whose change from
        // the frame before shows at least 40 % of the effect's first picture. The window is laid on
        // the recording's own offset between its two inputs (the bias): a session whose sound is
        // stamped 170 ms late would otherwise put an in-sync flash at the window's very start.
        double seen = -1, best = 0, centre = heard + biasMs / 1000.0;
        for (size_t i = 1; i < r.frames.size(); i++) {
            if (r.framePts[i] < centre - 0.2 || r.framePts[i] > centre + 0.4) continue;
            double got = response(p, r.frames[i], r.frames[i - 1]);
            if (trace)
                printf("    %+.1f ms: %.0f %%\n", (r.framePts[i] - heard) * 1000 - biasMs,
                       100 * got / p.strength);
            best = std::max(best, got);
            if (got >= 0.4 * p.strength) {
                seen = r.framePts[i];
                break;
            }
        }
        if (seen < 0) {
            printf("cue %2d/%2d type %2d at %.4f s: no frame shows the effect (best %.0f %% of it)\n",
                   q.order, q.row, q.type, heard, 100 * best / p.strength);
            continue;
        }
        double d = (seen - heard) * 1000.0 - biasMs;
        ms.push_back(d);
        printf("cue %2d/%2d type %2d at %.4f s: picture minus sound %+.1f ms\n", q.order, q.row, q.type,
               heard, d);
    }
    if (!getenv("SYNCMEASURE_KEEP")) commandOutput(std::string("rm -rf ") + folder);
    summary(ms, tried);
    return ms.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && !strcmp(argv[1], "calibrate")) {
        recording r;
        return readRecording(argv[2], r) ? calibrate(r, size_t(atoi(argv[3]))) : 1;
    }
    if (argc == 9 && !strcmp(argv[1], "show")) {
        recording r;
        if (!readRecording(argv[2], r)) return 1;
        return measureShow(r, argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atof(argv[7]), argv[8]);
    }
    fprintf(stderr,
            "usage: syncmeasure calibrate RECORDING FLASHES\n"
            "       syncmeasure show RECORDING MODULE FROM-ORDER FIRST-ORDER LAST-ORDER BIAS-MS TOOL\n");
    return 2;
}
