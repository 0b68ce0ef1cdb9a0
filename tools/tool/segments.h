// The show drawn in segments by worker processes, each with its own offscreen context: the frames
// are deterministic, so a worker that starts the show and reaches a segment's first frame without
// drawing the frames before it (skipDrawing: the show's state and GL's go on, nothing is drawn)
// draws exactly the frames a single run draws there.
//
//   segmentrun r;  ... the command, the module, fps, size, jobs, the workers' work, the parent's
//   if (int status = runSegments(r)) return status;
//
// The segments are fixed by the show's length and rate alone (a few seconds each), not by the number
// of workers: a command's output is the same whatever --jobs says. The parent hands them out in
// order, one to each worker that is free, so that a worker's next segment is always ahead of the
// one it finished and it walks the show once at most.
#pragma once

#include <cstdint>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "platform/offscreen.h"

struct segmentplan {
    int frames = 0;  // of the show, the frame that hears the end not counted
    int length = 0;  // frames per segment; the last one may be shorter
};
// The segments of a show of `frames` frames at fps: four seconds of frames each.
segmentplan planSegments(int frames, int fps);
int segmentCount(const segmentplan& p);
int segmentStart(const segmentplan& p, int segment);
int segmentEnd(const segmentplan& p, int segment);  // one past its last frame

// What a worker sends its parent about a frame: where the music was as it was drawn, and a value of
// the command's own (a hash).
struct framerecord {
    int32_t frame = 0;
    int32_t order = 0, row = 0;
    uint64_t value = 0;
};

// What a worker does with a segment, in the worker process. A worker says nothing itself: a
// failure's why goes to the parent, which says the first one.
struct segmentwork {
    // Before the segment's first frame is drawn; false, with why set, when the worker cannot.
    bool (*begin)(int segment, std::string& why, void* user) = nullptr;
    // Each frame of the segment as it is handed over (RGBA, bottom row first); the value it returns
    // goes to the parent with the frame's record.
    uint64_t (*frame)(const uint8_t* rgba, int width, int height, int frame, void* user) = nullptr;
    // After the segment's last frame; false, with why set, when its output failed.
    bool (*end)(int segment, std::string& why, void* user) = nullptr;
    void* user = nullptr;
};

struct segmentrun {
    const command* by = nullptr;  // for the error lines
    const char* givenModule = nullptr;
    std::string path;  // of the module
    int fps = 60;
    framesize size;
    int jobs = 1;  // workers at once
    segmentplan plan;
    segmentwork work;
    // In the parent: each frame's record as it comes in (in no particular order), and the frames
    // done so far in all, for a progress bar.
    void (*recorded)(const framerecord& r, int framesDone, void* user) = nullptr;
    // In the parent, on a thread of its own while the workers draw (the sound, say); may be null.
    void (*alongside)(void* user) = nullptr;
    void* user = nullptr;
};

// Runs every segment of the plan in up to r.jobs worker processes and waits for them. Returns 0, or 1
// after one line on standard error when a worker failed (the others stop at their segment's end), or
// the status of the show's start (beginRun's, whose line its worker says) where it failed. A worker
// ends with the tool: an end signal ends it at once, as does the tool's death.
int runSegments(segmentrun& r);

// The workers a machine runs at once by default: one per processor this process may run on.
int defaultJobs();
// --jobs N: the workers at once, 1 to 256 (1: the whole show in one run, as it always was).
option jobsOption(int& jobs);
// The rasteriser threads each of n workers gets (LP_NUM_THREADS, unless the environment sets it):
// none of their own where the workers fill the processors, the rest shared out otherwise.
int rasteriserThreads(int workers);
