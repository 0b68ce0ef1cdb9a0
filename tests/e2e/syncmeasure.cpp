// syncmeasure: reads a recording of the sync rig (the screen and the sink's monitor, recorded by one
// ffmpeg) and measures picture against sound.
//
//   syncmeasure calibrate RECORDING
//       the reference's flashes against its clicks: the rig's own bias and spread
//   syncmeasure show RECORDING MODULE FROM-ORDER FIRST-ORDER LAST-ORDER BIAS-MS
//       the live show, started at FROM-ORDER: the recorded sound aligned with the module's own
//       rendering from that order, then for each beat-grid cue of FIRST-ORDER to LAST-ORDER the first
//       frame that changes against the row's time in the recording, less the rig's bias
//
// Prints one line per flash or cue and a summary line "summary: N of M measured, median ...". Times
// are the recording's own (ffprobe's pts); the video is read as 128 x 96 grey, the sound as mono.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "music/module.h"
#include "music/offline.h"
#include "show/show.h"

namespace {

const int sampleRate = 44100, frameWidth = 128, frameHeight = 96;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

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
    std::vector<double> framePts;             // seconds, one per video frame
    std::vector<std::vector<uint8_t>> frames;  // grey, frameWidth x frameHeight
    double audioStart = 0;                     // seconds: the pts of the first sample
    std::vector<float> audio;                  // mono
};

bool readRecording(const std::string& path, recording& r) {
    std::string pts = commandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 " +
                                    quoted(path));
    for (const char* p = pts.c_str(); *p;) {
        char* end = nullptr;
        double t = strtod(p, &end);
        if (end == p) break;
        r.framePts.push_back(t);
        p = end;
        while (*p == '\n' || *p == ',') p++;
    }
    std::string video = commandOutput("ffmpeg -v error -i " + quoted(path) +
                                      " -map 0:v:0 -vsync passthrough -vf scale=" + std::to_string(frameWidth) + ":" +
                                      std::to_string(frameHeight) + " -pix_fmt gray -f rawvideo -");
    size_t frameBytes = size_t(frameWidth) * frameHeight;
    for (size_t at = 0; at + frameBytes <= video.size(); at += frameBytes)
        r.frames.emplace_back(video.begin() + long(at), video.begin() + long(at + frameBytes));
    r.framePts.resize(std::min(r.framePts.size(), r.frames.size()));
    r.frames.resize(r.framePts.size());
    r.audioStart = atof(commandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=start_time -of "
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

// Parts of the picture, in 128 x 96 pixels: the middle fifth of the width, and the right tenth.
struct region {
    int x0, x1, y0, y1;
};
const region middle = {51, 77, 12, 84}, rightEdge = {114, 126, 12, 84};

// How much brighter b is than a over the region, in grey levels.
double brightening(const std::vector<uint8_t>& b, const std::vector<uint8_t>& a, region where) {
    double sum = 0;
    for (int y = where.y0; y < where.y1; y++)
        for (int x = where.x0; x < where.x1; x++) sum += int(b[size_t(y) * frameWidth + x]) - int(a[size_t(y) * frameWidth + x]);
    return sum / double((where.x1 - where.x0) * (where.y1 - where.y0));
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
    printf("summary: %zu of %zu measured, median %+.1f ms, mean %+.1f ms, spread (sd) %.1f ms, p5 %+.1f ms, p95 "
           "%+.1f ms, min %+.1f ms, max %+.1f ms\n",
           ms.size(), tried, quantile(ms, 0.5), mean, std::sqrt(square), quantile(ms, 0.05), quantile(ms, 0.95),
           *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
}

int calibrate(const recording& r) {
    std::vector<double> flashes, clicks;
    for (size_t i = 1; i < r.frames.size(); i++)
        if (meanOf(r.frames[i]) > 128 && meanOf(r.frames[i - 1]) < 64) flashes.push_back(r.framePts[i]);
    int quiet = 0;
    for (size_t i = 0; i < r.audio.size(); i++) {
        float a = std::fabs(r.audio[i]);
        if (a > 0.1f && quiet >= sampleRate / 10) clicks.push_back(r.audioStart + double(i) / sampleRate);
        quiet = a < 0.02f ? quiet + 1 : 0;
    }
    std::vector<double> ms;
    for (double f : flashes) {
        double best = 1e9;
        for (double c : clicks)
            if (std::fabs(f - c) < std::fabs(best)) best = f - c;
        if (std::fabs(best) > 0.2) continue;  // no click near it
        ms.push_back(best * 1000.0);
        printf("flash %.4f s: picture minus sound %+.1f ms\n", f, best * 1000.0);
    }
    printf("flashes %zu, clicks %zu\n", flashes.size(), clicks.size());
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

int measureShow(const recording& r, const char* module, int from, int first, int last, double biasMs) {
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

    std::vector<double> ms;
    size_t tried = 0;
    for (int c = 0; c < cueCount; c++) {
        const cue& q = cueTable[c];
        if (q.block != cueList || q.order < first || q.order > last || q.row == 0 || q.row == 62) continue;
        tried++;
        double rowAt = -1;
        for (const rowstart& row : rows)
            if (row.order == q.order && row.row == q.row) rowAt = row.seconds;
        if (rowAt < 0) continue;
        double heard = soundStart + (rowAt - origin);
        // Where the effect shows and which way it turns the picture there: the flashes brighten
        // the middle, the rings darken it, the arc stack darkens the right edge, the tiles either.
        region where = q.type == 7 ? rightEdge : middle;
        int sign = q.type == 12 || q.type == 15 ? 1 : q.type == 16 ? 0 : -1;
        auto turn = [&](size_t i) {
            double d = brightening(r.frames[i], r.frames[i - 1], where);
            return sign == 0 ? std::fabs(d) : sign * d;
        };
        // How much the picture turns anyway just before (the cameras move), and the first frame
        // that turns clearly more, from 150 ms before the row to 250 ms after it.
        std::vector<double> before;
        for (size_t i = 1; i < r.frames.size(); i++)
            if (r.framePts[i] > heard - 0.6 && r.framePts[i] < heard - 0.15) before.push_back(std::fabs(turn(i)));
        double usual = before.empty() ? 0 : quantile(before, 0.9);
        double threshold = std::max(8.0, 2.0 * usual);
        double seen = -1;
        for (size_t i = 1; i < r.frames.size(); i++)
            if (r.framePts[i] >= heard - 0.15 && r.framePts[i] <= heard + 0.25 && turn(i) > threshold) {
                seen = r.framePts[i];
                break;
            }
        if (seen < 0) {
            printf("cue %2d/%2d type %2d at %.4f s: no frame turns enough (usual %.1f)\n", q.order, q.row, q.type,
                   heard, usual);
            continue;
        }
        double d = (seen - heard) * 1000.0 - biasMs;
        ms.push_back(d);
        printf("cue %2d/%2d type %2d at %.4f s: picture minus sound %+.1f ms\n", q.order, q.row, q.type, heard, d);
    }
    summary(ms, tried);
    return ms.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !strcmp(argv[1], "calibrate")) {
        recording r;
        return readRecording(argv[2], r) ? calibrate(r) : 1;
    }
    if (argc == 8 && !strcmp(argv[1], "show")) {
        recording r;
        if (!readRecording(argv[2], r)) return 1;
        return measureShow(r, argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atof(argv[7]));
    }
    fprintf(stderr,
            "usage: syncmeasure calibrate RECORDING\n"
            "       syncmeasure show RECORDING MODULE FROM-ORDER FIRST-ORDER LAST-ORDER BIAS-MS\n");
    return 2;
}
