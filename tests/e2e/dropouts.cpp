// dropouts: the gaps in a recording of the live show's sound, as a sound server's monitor took it.
//
//   dropouts RECORDING.f32 MODULE.xm FROM-ORDER [MIN-MS]
//
// RECORDING is raw interleaved stereo 32-bit floats at 44100 Hz (parec --format=float32le). A gap is
// a run of exact zeros (both channels) of MIN-MS or more (default 2 ms) between the recording's
// first and last sound: a sound server that runs dry plays exact silence, while music, even at its
// quietest, is never exactly zero for long. The module's own rendering from FROM-ORDER tells which
// runs the music holds itself (its digital silences, measured the same way): each one of them is
// allowed once. Prints one line per gap and a summary, "gaps N, longest L ms, in S s of sound", and
// exits with 1 when there is a gap beyond those the music holds, 2 when the files cannot be read.
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "music/module.h"

namespace {

const int rate = 44100;

struct run {
    size_t start, length;  // stereo frames
};

// Every run of exact zeros of at least minFrames frames between the first and the last sound.
std::vector<run> zeroRuns(const std::vector<float>& stereo, size_t minFrames) {
    size_t frames = stereo.size() / 2;
    auto silent = [&](size_t i) { return stereo[2 * i] == 0.0f && stereo[2 * i + 1] == 0.0f; };
    size_t first = 0, last = frames;
    while (first < frames && silent(first)) first++;
    while (last > first && silent(last - 1)) last--;
    std::vector<run> runs;
    for (size_t i = first; i < last;) {
        if (!silent(i)) {
            i++;
            continue;
        }
        size_t j = i;
        while (j < last && silent(j)) j++;
        if (j - i >= minFrames) runs.push_back({i, j - i});
        i = j;
    }
    return runs;
}

// The module from the order on, as the live show plays it (first pass, to its end or order 15).
std::vector<float> render(const char* path, int fromOrder) {
    const char* why = "";
    openmpt_module* m = loadModule(path, &why);
    if (!m) return {};
    if (fromOrder > 0) openmpt_module_set_position_order_row(m, fromOrder, 0);
    std::vector<float> out;
    float block[2 * 1024];
    for (;;) {
        size_t got = openmpt_module_read_interleaved_float_stereo(m, rate, 1024, block);
        if (got == 0 || openmpt_module_get_current_order(m) >= 15) break;
        out.insert(out.end(), block, block + 2 * got);
    }
    openmpt_module_destroy(m);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: dropouts RECORDING.f32 MODULE.xm FROM-ORDER [MIN-MS]\n");
        return 2;
    }
    double minMs = argc > 4 ? std::atof(argv[4]) : 2.0;
    size_t minFrames = size_t(minMs * rate / 1000.0);
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "dropouts: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<float> recorded;
    float block[4096];
    for (size_t n; (n = std::fread(block, sizeof(float), 4096, f)) > 0;)
        recorded.insert(recorded.end(), block, block + n);
    std::fclose(f);
    std::vector<float> music = render(argv[2], std::atoi(argv[3]));
    if (music.empty()) {
        std::fprintf(stderr, "dropouts: cannot render %s\n", argv[2]);
        return 2;
    }

    std::vector<run> held = zeroRuns(music, minFrames), gaps = zeroRuns(recorded, minFrames);
    // The music's own silences, longest first, each matched once by a recorded run as long or longer
    // (a gap may lengthen one).
    std::vector<size_t> allowed;
    for (const run& r : held) allowed.push_back(r.length);
    std::sort(allowed.rbegin(), allowed.rend());
    std::vector<run> sorted = gaps;
    std::sort(sorted.begin(), sorted.end(), [](const run& a, const run& b) { return a.length > b.length; });
    size_t matched = 0;
    for (size_t k = 0; k < sorted.size() && matched < allowed.size(); k++)
        if (sorted[k].length + minFrames >= allowed[matched]) {
            std::printf("held by the music: %.1f ms at %.3f s\n", sorted[k].length * 1000.0 / rate,
                        double(sorted[k].start) / rate);
            sorted[k].length = 0;
            matched++;
        }
    int count = 0;
    double longest = 0;
    for (const run& r : gaps) {
        bool music = std::none_of(sorted.begin(), sorted.end(),
                                  [&](const run& s) { return s.start == r.start && s.length > 0; });
        if (music) continue;
        double ms = r.length * 1000.0 / rate;
        std::printf("gap: %.1f ms at %.3f s\n", ms, double(r.start) / rate);
        count++;
        longest = std::max(longest, ms);
    }
    std::printf("gaps %d, longest %.1f ms, in %.1f s of sound (the music's own silences: %zu)\n", count,
                longest, double(recorded.size() / 2) / rate, held.size());
    return count ? 1 : 0;
}
