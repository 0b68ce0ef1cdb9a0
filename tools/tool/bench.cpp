// bench: what a frame of the show costs on the offscreen backend, scene window by scene window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "allocations.h"
#include "arguments.h"
#include "commands.h"
#include "floor.h"
#include "glcount.h"
#include "music/music.h"
#include "platform/platform.h"
#include "platform/scale.h"
#include "show/show.h"
#include "showrun.h"
#include "state/state.h"
#include "windows.h"

namespace {

double nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// The processor time of every thread of the process (the show's and the rasteriser's), in ms: the
// work a frame costs, which a loaded machine stretches in wall-clock time but not in this.
double workMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

struct costs {
    std::vector<double> cpu, gl, bare;        // milliseconds, one per frame
    std::vector<double> work;                 // processor milliseconds of all threads, one per frame
    std::vector<double> floorFrame, floorMs;  // --floor: sampled frames' cpu + gl, and their floors
    std::vector<int> floorTriangles, floorLines;
    int64_t allocations = 0;        // the show's own, after the first second
    int64_t driverAllocations = 0;  // everyone else's (the GL driver's), after the first second
    int framesCounted = 0;          // frames after the first second
};

struct spread {
    double median, p99, worst;
};

spread spreadOf(std::vector<double> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return {v[n / 2], v[std::min(n - 1, size_t(0.99 * double(n)))], v.back()};
}

std::vector<double> sums(const costs& c) {
    std::vector<double> total;
    for (size_t i = 0; i < c.cpu.size(); i++) total.push_back(c.cpu[i] + c.gl[i]);
    return total;
}

void printRow(const char* name, const costs& c, double bareMedian) {
    if (c.cpu.empty()) return;
    spread cpu = spreadOf(c.cpu), gl = spreadOf(c.gl), total = spreadOf(sums(c));
    char allocations[32];
    if (c.framesCounted)
        std::snprintf(allocations, sizeof allocations, "%.2f", double(c.allocations) / c.framesCounted);
    else
        std::snprintf(allocations, sizeof allocations, "-");
    spread work = spreadOf(c.work);
    std::vector<double> whole = sums(c);
    size_t late =
        size_t(std::count_if(whole.begin(), whole.end(), [](double ms) { return ms > 1000.0 / 60; }));
    std::printf("%-22s %6zu  %6.2f %6.2f %7.2f  %6.2f %6.2f %7.2f  %6.1fx %6.1fx  %6.2f %6.2f  %5.1f  %7s\n",
                name, c.cpu.size(), cpu.median, cpu.p99, cpu.worst, gl.median, gl.p99, gl.worst,
                total.median / bareMedian, total.p99 / bareMedian, work.median, work.p99,
                100.0 * double(late) / double(whole.size()), allocations);
}

// What the frames of one window ask of GL, summed over them.
struct tally {
    int frames = 0;
    glcounts sum, most;  // most: the largest count of any one frame, column by column
};

void add(tally& t, const glcounts& c) {
    t.frames++;
    int64_t glcounts::*columns[] = {
        &glcounts::calls,         &glcounts::listReplays,     &glcounts::vertices,      &glcounts::triangles,
        &glcounts::lines,         &glcounts::wideSmoothLines, &glcounts::blendedPixels, &glcounts::fragments,
        &glcounts::textureCopies, &glcounts::clears};
    for (auto column : columns) {
        t.sum.*column += c.*column;
        t.most.*column = std::max(t.most.*column, c.*column);
    }
}

void printTally(const char* name, const tally& t) {
    if (!t.frames) return;
    double n = t.frames;
    const glcounts& s = t.sum;
    std::printf("%-22s %6d  %6.0f %6.0f %7.0f %6.0f %6.0f %6.0f  %6.2f %6.2f %7.2f  %5.2f %5.2f\n", name,
                t.frames, s.calls / n, s.listReplays / n, s.vertices / n, s.triangles / n, s.lines / n,
                s.wideSmoothLines / n, s.fragments / n / 1e6, t.most.fragments / 1e6,
                s.blendedPixels / n / 1e6, s.textureCopies / n, s.clears / n);
}

// bench --count: the show once through with GL's work counted, per window, instead of timed.
int count(const char* module, const std::string& path, int fps, const framesize& size) {
    if (int status = beginRun(benchCommand, module, path, fps, size)) return status;
    std::vector<tally> windows(size_t(sceneWindowCount) + 1);  // the last: rows between scenes
    tally all;
    startCounting();
    while (showGoesOn()) {
        directFrame();
        int window = windowAt(musicOrder(), musicRow());
        glcounts c = takeCounts();
        swapBuffers();
        if (!showGoesOn()) break;  // the frame that hears the end is not the show's
        add(windows[window < 0 ? size_t(sceneWindowCount) : size_t(window)], c);
        add(all, c);
    }
    stopCounting();
    endRun();
    std::printf("per frame, on average over the window's frames (fragments also in its heaviest frame)\n\n");
    std::printf("%-22s %6s  %6s %6s %7s %6s %6s %6s  %-23s  %5s %5s\n", "", "", "GL", "list", "", "", "",
                "wide", "fragments, millions", "tex", "");
    std::printf("%-22s %6s  %6s %6s %7s %6s %6s %6s  %6s %6s %7s  %5s %5s\n", "window", "frames", "calls",
                "replay", "verts", "tris", "lines", "smooth", "all", "most", "blended", "copy", "clear");
    std::string lower;
    for (int i = 0; i < sceneWindowCount; i++) {
        lower = sceneWindows[i].label;
        for (char& ch : lower) ch = char(std::tolower(ch));
        printTally(lower.c_str(), windows[size_t(i)]);
    }
    printTally("between scenes", windows.back());
    printTally("whole show", all);
    return 0;
}

int run(int argc, char** argv) {
    const char* module = nullptr;
    const char* marksPath = nullptr;
    int fps = 60;
    bool counted = false;
    int floorEvery = 0;  // --floor: every this many frames
    framesize size;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (int read = sizeOption(benchCommand, argc, argv, i, size)) {
            if (read < 0) return 2;
            continue;
        }
        const char* v = nullptr;
        if (!std::strcmp(a, "--module")) {
            if (!(module = optionValue(benchCommand, argc, argv, i))) return 2;
        } else if (!std::strcmp(a, "--fps")) {
            if (!(v = optionValue(benchCommand, argc, argv, i)) ||
                !wholeNumber(benchCommand, "--fps", v, 1, 240, fps))
                return 2;
        } else if (!std::strcmp(a, "--count")) {
            counted = true;
        } else if (!std::strcmp(a, "--floor")) {
            if (!(v = optionValue(benchCommand, argc, argv, i)) ||
                !wholeNumber(benchCommand, "--floor", v, 1, 100000, floorEvery))
                return 2;
        } else if (!std::strcmp(a, "--marks")) {
            if (!(marksPath = optionValue(benchCommand, argc, argv, i))) return 2;
        } else {
            return badArgument(benchCommand, "unknown argument", a);
        }
    }
    std::string path = modulePath(module);
    if (counted) return count(module, path, fps, size);
    FILE* marks = nullptr;
    if (marksPath && !(marks = std::fopen(marksPath, "w"))) {
        std::fprintf(stderr, "paperlantern-tool bench: cannot write %s\n", marksPath);
        return 1;
    }
    if (marks) {  // the windows' names first, "-1" for the rows between scenes
        for (int i = 0; i < sceneWindowCount; i++) std::fprintf(marks, "# %d %s\n", i, sceneWindows[i].label);
        std::fprintf(marks, "# -1 BETWEEN SCENES\n");
    }
    double startUp = nowMs();
    if (int status = beginRun(benchCommand, module, path, fps, size)) return status;
    glFinish();
    startUp = nowMs() - startUp;
    int samples = drawableSamples();

    std::vector<costs> windows(size_t(sceneWindowCount) + 1);  // the last: rows between scenes
    costs all;
    for (int frame = 0; showGoesOn(); frame++) {
        // The window is the one heard as the frame starts: ask at the frame's own time.
        int64_t allocationsBefore = allocationsMade(), anywhereBefore = allocationsAnywhere();
        double w0 = workMs();
        double t0 = nowMs();
        directFrame();
        double t1 = nowMs();
        glFinish();  // the rasteriser's share: what the GL still had to do after the last call
        double t2 = nowMs();
        double w2 = workMs();
        int window = windowAt(musicOrder(), musicRow());
        // The frame's start on the monotonic clock, as perf record -k CLOCK_MONOTONIC stamps its samples.
        if (marks) std::fprintf(marks, "%.6f %d\n", t0 / 1000.0, window);
        floorcost floor;
        if (floorEvery && frame % floorEvery == 0 && showGoesOn()) floor = measureFloor();
        swapBuffers();
        int64_t allocated = allocationsMade() - allocationsBefore;
        int64_t driverAllocated = allocationsAnywhere() - anywhereBefore - allocated;
        // The bare frame, in the same run: a clear and a glFinish, nothing drawn and nothing presented.
        double t3 = nowMs();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        double bare = nowMs() - t3;
        if (!showGoesOn()) break;  // the frame that hears the end is not the show's
        costs& w = windows[window < 0 ? size_t(sceneWindowCount) : size_t(window)];
        for (costs* c : {&w, &all}) {
            c->cpu.push_back(t1 - t0);
            c->gl.push_back(t2 - t1);
            c->work.push_back(w2 - w0);
            c->bare.push_back(bare);
            if (floor.ms >= 0) {
                c->floorFrame.push_back(t2 - t0);
                c->floorMs.push_back(floor.ms);
                c->floorTriangles.push_back(floor.triangles);
                c->floorLines.push_back(floor.lines);
            }
            if (frame >= fps) {
                c->allocations += allocated;
                c->driverAllocations += driverAllocated;
                c->framesCounted++;
            }
        }
    }
    releaseFloor();
    endRun();
    if (marks) std::fclose(marks);
    double bareMedian = spreadOf(all.bare).median;
    if (bareMedian <= 0) bareMedian = 1e-3;

    std::printf("frames of %d x %d: the show at scale %g, %d x %d, %s\n", size.width, size.height,
                double(size.scale), scaledLength(displayWidth, size.scale),
                scaledLength(displayHeight, size.scale),
                samples ? "4 samples per pixel" : "no multisampling");
    std::printf("start-up (display, worlds, module): %.1f ms\n", startUp);
    std::printf("bare frame (clear and glFinish): median %.3f ms, p99 %.3f ms\n", bareMedian,
                spreadOf(all.bare).p99);
    std::printf(
        "allocations per frame after the first second: %.2f (%lld in %d frames); the GL driver's: %.2f\n\n",
        all.framesCounted ? double(all.allocations) / all.framesCounted : 0.0, (long long)all.allocations,
        all.framesCounted, all.framesCounted ? double(all.driverAllocations) / all.framesCounted : 0.0);
    std::printf("%-22s %6s  %-22s  %-22s  %-15s  %-13s  %5s  %7s\n", "", "", "cpu ms per frame",
                "gl ms per frame", "frame / bare", "work ms", "late", "allocs");
    std::printf("%-22s %6s  %6s %6s %7s  %6s %6s %7s  %7s %7s  %6s %6s  %5s  %7s\n", "window", "frames",
                "median", "p99", "worst", "median", "p99", "worst", "median", "p99", "median", "p99", "%",
                "/frame");
    std::string lower;
    for (int i = 0; i < sceneWindowCount; i++) {
        lower = sceneWindows[i].label;
        for (char& ch : lower) ch = char(std::tolower(ch));
        printRow(lower.c_str(), windows[size_t(i)], bareMedian);
    }
    printRow("between scenes", windows.back(), bareMedian);
    printRow("whole show", all, bareMedian);
    if (floorEvery) {
        std::printf(
            "\nthe floor, every %d frames: each sampled frame's triangles and lines drawn again from vertex\n"
            "buffers, one call per kind; beside it the frame itself (cpu + gl) and the heaviest frame\n\n",
            floorEvery);
        std::printf("%-22s %6s  %7s %6s  %-15s  %-15s  %-22s\n", "", "", "", "", "frame ms", "floor ms",
                    "heaviest frame");
        std::printf("%-22s %6s  %7s %6s  %7s %7s  %7s %7s  %7s %7s %6s\n", "window", "frames", "tris",
                    "lines", "median", "most", "median", "most", "frame", "floor", "ratio");
        for (int i = 0; i <= sceneWindowCount; i++) {
            const costs& c = i < sceneWindowCount ? windows[size_t(i)] : all;
            if (c.floorMs.empty()) continue;
            lower = i < sceneWindowCount ? sceneWindows[i].label : "WHOLE SHOW";
            for (char& ch : lower) ch = char(std::tolower(ch));
            size_t heaviest =
                size_t(std::max_element(c.floorFrame.begin(), c.floorFrame.end()) - c.floorFrame.begin());
            spread frameSpread = spreadOf(c.floorFrame), floorSpread = spreadOf(c.floorMs);
            std::printf("%-22s %6zu  %7d %6d  %7.2f %7.2f  %7.2f %7.2f  %7.2f %7.2f %5.2fx\n", lower.c_str(),
                        c.floorMs.size(), c.floorTriangles[heaviest], c.floorLines[heaviest],
                        frameSpread.median, frameSpread.worst, floorSpread.median, floorSpread.worst,
                        c.floorFrame[heaviest], c.floorMs[heaviest],
                        c.floorFrame[heaviest] / c.floorMs[heaviest]);
        }
    }
    return 0;
}

}  // namespace

const command benchCommand = {
    "bench", "the cost of a frame per scene window, beside a bare frame",
    "usage: paperlantern-tool bench [--count | --floor N | --marks FILE] [--fps N] [--size WxH | --scale S] "
    "[--module "
    "PATH]\n"
    "\n"
    "Runs the whole show deterministically on the offscreen backend and prints, per scene window,\n"
    "the median, 99th percentile and worst milliseconds per frame:\n"
    "  cpu   the show's own code on the main thread, with the GL calls it makes (directFrame)\n"
    "  gl    the work the GL still had to finish after the frame's last call (glFinish)\n"
    "and the whole frame as a ratio to a bare frame (a clear and a glFinish, measured after every\n"
    "frame of the same run); the work of the frame, the processor time of all threads (the show's\n"
    "and the rasteriser's), which a busy machine does not stretch as it does wall-clock time; the\n"
    "share of frames late for 60 Hz (cpu + gl over 16.7 ms); the allocations the show's own code\n"
    "makes per frame after the first second (those of the GL driver, which compiles shaders as new\n"
    "states appear, are counted apart); and the start-up time. Times but work are wall-clock.\n"
    "\n"
    "  --count        count instead of time what each frame asks of GL, per window: GL calls,\n"
    "                 display-list replays, vertices, triangles (a quad is two), lines, lines drawn\n"
    "                 wide and smooth, fragments (samples that passed: all, in the heaviest frame,\n"
    "                 and those drawn with blending on), texture copies and clears\n"
    "  --floor N      every N frames, also the frame's floor: its triangles and lines as GL's\n"
    "                 feedback mode reports them, drawn again from vertex buffers in one call per\n"
    "                 kind with the depth test and 4-pixel smooth lines; a table of the sampled\n"
    "                 frames against their floors follows\n"
    "  --marks FILE   write each frame's start (seconds on the monotonic clock) and its window\n"
    "                 number to FILE, to sort a perf recording of the run into the windows\n"
    "                 (scripts/profile-windows does)\n"
    "  --fps N        frames a second of the run, 1 to 240 (default 60)\n" SIZE_OPTIONS_HELP
    "  --module PATH  play this XM module instead of the bundle's own\n",
    run};
