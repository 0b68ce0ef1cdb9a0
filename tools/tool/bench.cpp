// bench: what a frame of the show costs on the offscreen backend, scene window by scene window.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "allocations.h"
#include "arguments.h"
#include "commands.h"
#include "destination.h"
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
    std::vector<double> leanMs;               // the lean floors: the floors without what draws nothing
    std::vector<int> floorTriangles, floorLines, leanTriangles, leanLines;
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

std::string lowerCase(const char* label) {
    std::string lower = label;
    for (char& ch : lower) ch = char(std::tolower(ch));
    return lower;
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
struct counting {
    std::vector<tally> windows =
        std::vector<tally>(size_t(sceneWindowCount) + 1);  // the last: between scenes
    tally all;
    progress bar;
};

void countFrame(int, void* user) {
    auto* c = static_cast<counting*>(user);
    int window = windowAt(musicOrder(), musicRow());
    glcounts counts = takeCounts();
    add(c->windows[window < 0 ? size_t(sceneWindowCount) : size_t(window)], counts);
    add(c->all, counts);
}

// The bar, after the frame is presented, outside what is counted or timed.
void countedFramesDone(int frame, void* user) { showProgress(static_cast<counting*>(user)->bar, frame + 1); }

void printCounts(const counting& c) {
    std::printf("per frame, on average over the window's frames (fragments also in its heaviest frame)\n\n");
    std::printf("%-22s %6s  %6s %6s %7s %6s %6s %6s  %-23s  %5s %5s\n", "", "", "GL", "list", "", "", "",
                "wide", "fragments, millions", "tex", "");
    std::printf("%-22s %6s  %6s %6s %7s %6s %6s %6s  %6s %6s %7s  %5s %5s\n", "window", "frames", "calls",
                "replay", "verts", "tris", "lines", "smooth", "all", "most", "blended", "copy", "clear");
    for (int i = 0; i < sceneWindowCount; i++)
        printTally(lowerCase(sceneWindows[i].label).c_str(), c.windows[size_t(i)]);
    printTally("between scenes", c.windows.back());
    printTally("whole show", c.all);
}

// The frames of the run, for the progress bar: walking the module's timeline takes a second or so,
// spent only where the bar is shown (and before any frame is timed).
int framesToShow(const std::string& path, int fps) {
    if (!progressVisible()) return 0;
    const char* why = "";
    return showFrames(showTimeline(path.c_str(), &why, timelineCapSeconds), fps);
}

int countShow(const char* module, const std::string& path, int fps, const framesize& size) {
    if (int status = beginRun(benchCommand, module, path, fps, size)) return status;
    counting c;
    startProgress(c.bar, framesToShow(path, fps), fps);
    framehooks hooks;
    hooks.shown = countFrame;
    hooks.presented = countedFramesDone;
    hooks.user = &c;
    startCounting();
    runFrames(hooks);
    stopCounting();
    endRun();
    endProgress(c.bar);
    printCounts(c);
    return 0;
}

// bench: the show once through with every frame timed, per window.
struct timing {
    std::vector<costs> windows =
        std::vector<costs>(size_t(sceneWindowCount) + 1);  // the last: between scenes
    costs all;
    int fps = 60;
    int floorEvery = 0;     // --floor: every this many frames
    FILE* marks = nullptr;  // --marks
    progress bar;
    // The frame being timed: its window, clocks and counters, from before it is drawn on.
    int window = -1;
    int64_t allocationsBefore = 0, anywhereBefore = 0;
    double w0 = 0, t0 = 0, t1 = 0, t2 = 0, w2 = 0;
    floorcost floor;
    double firstPresented = -1;  // ms after exec
};

bool startClocks(int, void* user) {
    auto* t = static_cast<timing*>(user);
    t->allocationsBefore = allocationsMade();
    t->anywhereBefore = allocationsAnywhere();
    t->w0 = workMs();
    t->t0 = nowMs();
    return true;
}

// The frame's own time, then the GL's share: what it still had to do after the frame's last call.
void finishFrame(int frame, void* user) {
    auto* t = static_cast<timing*>(user);
    t->t1 = nowMs();
    glFinish();
    t->t2 = nowMs();
    t->w2 = workMs();
    // The window is the one heard as the frame starts: ask at the frame's own time.
    t->window = windowAt(musicOrder(), musicRow());
    // The frame's start on the monotonic clock, as perf record -k CLOCK_MONOTONIC stamps its samples.
    if (t->marks) std::fprintf(t->marks, "%.6f %d\n", t->t0 / 1000.0, t->window);
    t->floor = floorcost();
    if (t->floorEvery && frame % t->floorEvery == 0) t->floor = measureFloor();
}

// The frame's allocations and the bare frame beside it, then everything put in its window.
void recordFrame(int frame, void* user) {
    auto* t = static_cast<timing*>(user);
    if (frame == 0) t->firstPresented = msSinceExec();
    int64_t allocated = allocationsMade() - t->allocationsBefore;
    int64_t driverAllocated = allocationsAnywhere() - t->anywhereBefore - allocated;
    // The bare frame, in the same run: a clear and a glFinish, nothing drawn and nothing presented.
    double t3 = nowMs();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    double bare = nowMs() - t3;
    costs& w = t->windows[t->window < 0 ? size_t(sceneWindowCount) : size_t(t->window)];
    for (costs* c : {&w, &t->all}) {
        c->cpu.push_back(t->t1 - t->t0);
        c->gl.push_back(t->t2 - t->t1);
        c->work.push_back(t->w2 - t->w0);
        c->bare.push_back(bare);
        if (t->floor.ms >= 0) {
            c->floorFrame.push_back(t->t2 - t->t0);
            c->floorMs.push_back(t->floor.ms);
            c->leanMs.push_back(t->floor.leanMs);
            c->floorTriangles.push_back(t->floor.triangles);
            c->floorLines.push_back(t->floor.lines);
            c->leanTriangles.push_back(t->floor.leanTriangles);
            c->leanLines.push_back(t->floor.leanLines);
        }
        if (frame >= t->fps) {
            c->allocations += allocated;
            c->driverAllocations += driverAllocated;
            c->framesCounted++;
        }
    }
    showProgress(t->bar, frame + 1);  // after the frame's clocks, before the next frame's start
}

// The show's first picture, drawn before the warm-up, as the live program presents it meanwhile.
double firstPictureMs = -1;  // after exec
void noteFirstPicture() {
    glFinish();
    firstPictureMs = msSinceExec();
}

void printTimes(const timing& t, const framesize& size, int samples, double startUp) {
    double bareMedian = spreadOf(t.all.bare).median;
    if (bareMedian <= 0) bareMedian = 1e-3;
    const costs& all = t.all;
    std::printf("frames of %d x %d: the show at scale %g, %d x %d, %s\n", size.width, size.height,
                double(size.scale), scaledLength(displayWidth, size.scale),
                scaledLength(displayHeight, size.scale),
                samples ? "4 samples per pixel" : "no multisampling");
    std::printf(
        "start-up (display, worlds, warm-up, module): %.1f ms; the first frame presented %.0f ms after "
        "exec\n",
        startUp, t.firstPresented);
    if (firstPictureMs >= 0)
        std::printf(
            "the first picture (the title before its music, up while the show warms up): %.0f ms after "
            "exec\n",
            firstPictureMs);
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
    for (int i = 0; i < sceneWindowCount; i++)
        printRow(lowerCase(sceneWindows[i].label).c_str(), t.windows[size_t(i)], bareMedian);
    printRow("between scenes", t.windows.back(), bareMedian);
    printRow("whole show", all, bareMedian);
}

// A window's frames against their median: its first frame (the one that meets the window's state
// first), its worst, and how many pass three times the median, in wall-clock time (cpu + gl) and in
// work (processor time of all threads, which a busy machine does not stretch).
void printHitchRow(const char* name, const costs& c) {
    if (c.cpu.empty()) return;
    std::vector<double> whole = sums(c);
    double median = spreadOf(whole).median, workMedian = spreadOf(c.work).median;
    auto over = [](const std::vector<double>& v, double limit) {
        return std::count_if(v.begin(), v.end(), [&](double x) { return x > limit; });
    };
    double worst = *std::max_element(whole.begin(), whole.end());
    double worstWork = *std::max_element(c.work.begin(), c.work.end());
    std::printf("%-22s %6zu  %7.2f %7.2f %7.2f  %6.1fx %6.1fx %6ld   %7.2f  %6.1fx %6.1fx %6ld\n", name,
                whole.size(), median, whole.front(), worst, whole.front() / median, worst / median,
                long(over(whole, 3 * median)), workMedian, c.work.front() / workMedian,
                worstWork / workMedian, long(over(c.work, 3 * workMedian)));
}

void printHitches(const timing& t) {
    std::printf(
        "\nhitches: each window's first and worst frame against the window's median frame, and the\n"
        "frames over 3 x that median; in wall-clock time (cpu + gl) and in work\n\n");
    std::printf("%-22s %6s  %-46s   %-31s\n", "", "", "frame ms (cpu + gl)", "work ms");
    std::printf("%-22s %6s  %7s %7s %7s  %7s %7s %6s   %7s  %7s %7s %6s\n", "window", "frames", "median",
                "first", "worst", "first", "worst", "> 3x", "median", "first", "worst", "> 3x");
    for (int i = 0; i < sceneWindowCount; i++)
        printHitchRow(lowerCase(sceneWindows[i].label).c_str(), t.windows[size_t(i)]);
    printHitchRow("between scenes", t.windows.back());
}

void printFloors(const timing& t) {
    std::printf(
        "\nthe floor, every %d frames: each sampled frame's triangles and lines drawn again from vertex\n"
        "buffers, one call per kind; the lean floor the same without what draws nothing (triangles\n"
        "without area, lines of no length, every repeat of a line, what lies off the drawable); beside\n"
        "them the frame itself (cpu + gl), and the heaviest frame's counts and times\n\n",
        t.floorEvery);
    std::printf("%-22s %6s  %-29s  %-15s  %-15s  %-15s  %-29s\n", "", "", "heaviest frame: floor, lean",
                "frame ms", "floor ms", "lean floor ms", "heaviest frame ms");
    std::printf("%-22s %6s  %7s %6s %7s %6s  %7s %7s  %7s %7s  %7s %7s  %7s %7s %7s %6s\n", "window",
                "frames", "tris", "lines", "tris", "lines", "median", "most", "median", "most", "median",
                "most", "frame", "floor", "lean", "ratio");
    for (int i = 0; i <= sceneWindowCount; i++) {
        const costs& c = i < sceneWindowCount ? t.windows[size_t(i)] : t.all;
        if (c.floorMs.empty()) continue;
        std::string name = lowerCase(i < sceneWindowCount ? sceneWindows[i].label : "WHOLE SHOW");
        size_t heaviest =
            size_t(std::max_element(c.floorFrame.begin(), c.floorFrame.end()) - c.floorFrame.begin());
        spread frameSpread = spreadOf(c.floorFrame), floorSpread = spreadOf(c.floorMs),
               leanSpread = spreadOf(c.leanMs);
        std::printf(
            "%-22s %6zu  %7d %6d %7d %6d  %7.2f %7.2f  %7.2f %7.2f  %7.2f %7.2f  %7.2f %7.2f %7.2f %5.2fx\n",
            name.c_str(), c.floorMs.size(), c.floorTriangles[heaviest], c.floorLines[heaviest],
            c.leanTriangles[heaviest], c.leanLines[heaviest], frameSpread.median, frameSpread.worst,
            floorSpread.median, floorSpread.worst, leanSpread.median, leanSpread.worst,
            c.floorFrame[heaviest], c.floorMs[heaviest], c.leanMs[heaviest],
            c.floorFrame[heaviest] / c.floorMs[heaviest]);
    }
}

int timeShow(const char* module, const std::string& path, const char* marksPath, const framesize& size,
             timing& t) {
    destination marks;
    if (marksPath) {
        if (const char* why = openOutputFile(marks, marksPath)) {
            std::fprintf(stderr, "paperlantern-tool bench: cannot write %s (%s)\n", marksPath, why);
            return 1;
        }
        t.marks = marks.file;
    }
    if (t.marks) {  // the windows' names first, "-1" for the rows between scenes
        for (int i = 0; i < sceneWindowCount; i++)
            std::fprintf(t.marks, "# %d %s\n", i, sceneWindows[i].label);
        std::fprintf(t.marks, "# -1 BETWEEN SCENES\n");
    }
    double startUp = nowMs();
    if (int status = beginRun(benchCommand, module, path, t.fps, size)) return status;
    glFinish();
    startUp = nowMs() - startUp;
    int samples = drawableSamples();
    startProgress(t.bar, framesToShow(path, t.fps), t.fps);
    framehooks hooks;
    hooks.before = startClocks;
    hooks.shown = finishFrame;
    hooks.presented = recordFrame;
    hooks.user = &t;
    runFrames(hooks);
    // The frame that heard the end is marked too, outside every window, so that a profile puts its
    // samples and the teardown's there rather than in the credits.
    if (t.marks) std::fprintf(t.marks, "%.6f %d\n", t.t0 / 1000.0, windowAt(musicOrder(), musicRow()));
    releaseFloor();
    endRun();
    endProgress(t.bar);
    t.marks = nullptr;
    if (marksPath)
        if (const char* why = completeOutput(marks)) {
            std::fprintf(stderr, "paperlantern-tool bench: cannot write %s (%s)\n", marksPath, why);
            return 1;
        }
    printTimes(t, size, samples, startUp);
    printHitches(t);
    if (t.floorEvery) printFloors(t);
    return 0;
}

int run(int argc, char** argv) {
    const char* module = nullptr;
    const char* marksPath = nullptr;
    bool counted = false;
    bool cold = false;
    framesize size;
    timing t;
    const option options[] = {
        switchOption("--count",
                     "count instead of time what each frame asks of GL, per window: GL calls, display-list "
                     "replays, vertices, triangles (a quad is two), lines, lines drawn wide and smooth, "
                     "fragments (samples that passed: all, in the heaviest frame, and those drawn with "
                     "blending on), texture copies and clears",
                     counted),
        wholeOption("--floor", "N",
                    "every N frames, also the frame's floor: its triangles and lines as GL's feedback mode "
                    "reports them, drawn again from vertex buffers in one call per kind with the depth test "
                    "and 4-pixel smooth lines; and its lean floor, the same without what draws nothing "
                    "(triangles without area, lines of no length, repeats of a line, whatever lies off the "
                    "drawable); a table of the sampled frames against their floors follows",
                    t.floorEvery, 1, 100000),
        textOption("--marks", "FILE",
                   "write each frame's start (seconds on the monotonic clock) and its window number to FILE, "
                   "to sort a perf recording of the run into the windows (scripts/profile-windows does)",
                   marksPath),
        switchOption("--no-warm-up",
                     "start the show without its warm-up (the frames it draws before the music starts, so "
                     "that the GL has made what the show needs): to see what it saves",
                     cold),
        wholeOption("--fps", "N", "frames a second of the run, 1 to 240 (default 60)", t.fps, 1, 240),
        sizeOption(size),
        scaleOption(size),
        multisampleOption(size.multisample),
        moduleOption(module),
    };
    int status = 0;
    if (!readArguments(benchCommand, options, argc, argv, status)) return status;
    setWarmUp(cold ? 0 : 1);  // as the live show starts
    setFirstPicture(noteFirstPicture);
    std::string path = modulePath(module);
    if (counted) return countShow(module, path, t.fps, size);
    return timeShow(module, path, marksPath, size, t);
}

}  // namespace

const command benchCommand = {
    "bench",
    "the cost of a frame per scene window, beside a bare frame",
    "usage: paperlantern-tool bench [--count | --floor N | --marks FILE] [--no-warm-up] [--fps N]\n"
    "                              [--size WxH | --scale S] [--module PATH]\n",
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
    "A second table sets each window's first and worst frame against its median: a frame over three\n"
    "times it is a hitch.\n"
    "A progress bar runs on standard error when it is a terminal, drawn between the frames' clocks.\n",
    nullptr,
    run};
