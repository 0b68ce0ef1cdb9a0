// still: the frames on screen at given times of a deterministic run, as PNG files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "destination.h"
#include "showrun.h"

namespace {

// Writes the frames on screen at the asked times as separate PNG files in one folder. The times
// become frame numbers checked against the show's length, sorted and without repeats, before the
// folder is made and the show started. The run then hands each wanted frame to writeStill, which
// counts successes and notes failures in this struct, since the sink returns nothing. After the
// run those two fields decide whether the folder is kept and which status is returned.
struct stills {
    std::string folder;
    int written = 0;
    bool failed = false;
};

// A failed write does not end the run: the later stills are still tried, and run returns 1 at the
// end.
void writeStill(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* s = static_cast<stills*>(user);
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.png", frame);
    std::string path = s->folder + name;
    const char* why = writePicture(path.c_str(), rgba, 4, width, height, true, 6);
    if (!why) {
        // Paths go to standard output and errors to standard error, so the output lists just the
        // files written.
        std::printf("%s\n", path.c_str());
        s->written++;
    } else {
        std::fprintf(stderr, "paperlantern-tool still: cannot write %s (%s)\n", path.c_str(), why);
        s->failed = true;
    }
}

int run(int argc, char** argv) {
    const char *output = nullptr, *module = nullptr;
    std::vector<seconds> times;  // made frames once the frame rate is known
    int fps = 60;
    framesize size;
    const option options[] = {
        secondsOption("--at", "SECONDS",
                      "a time from the start of the music, a plain decimal; give as many as you like", times),
        textOption("-o", "DIR", "the folder for the pictures (made if missing, with its parents)", output),
        wholeOption("--fps", "N", "frames a second of the run, 1 to 240 (default 60)", fps, 1, 240),
        sizeOption(size),
        scaleOption(size),
        multisampleOption(size.multisample),
        moduleOption(module),
    };
    int status = 0;
    if (!readArguments(stillCommand, options, argc, argv, status)) return status;
    if (times.empty()) return badArgument(stillCommand, "needs at least one --at SECONDS, found", "none");
    if (!output) return badArgument(stillCommand, "needs -o DIR, found", "none");
    std::string path = modulePath(module);
    const char* why = "";
    std::vector<rowstart> timeline = showTimeline(path.c_str(), &why, timelineCapSeconds);
    if (timeline.empty()) return refuseModule(stillCommand, module, path, why);
    int showLength = showFrames(timeline, fps);
    std::vector<int> frames;
    for (const seconds& at : times) {
        int frame = frameAt(at, fps);
        // showLength is a count, so the last frame allowed is one less: with 600 frames at 60 a
        // second, --at 9.99 gives frame 599 and passes, while --at 10 gives 600 and is refused.
        if (frame >= showLength) {
            char message[96];
            std::snprintf(message, sizeof message, "--at is past the show's end at %.3f s, found",
                          double(showLength) / fps);
            return badArgument(stillCommand, message, at.text);
        }
        frames.push_back(frame);
    }
    std::sort(frames.begin(), frames.end());
    // Times such as 1.001 and 1.002 both fall in frame 60 at 60 a second. The run hands that frame
    // over once, so a repeat left in the list would make the count check at the end report a
    // missing still.
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    destination folder;  // its folders made are removed again when no still was written
    if (const char* why = makeOutputFolder(folder, output)) {
        std::fprintf(stderr, "paperlantern-tool still: cannot make the folder %s (%s)\n", output, why);
        return 1;
    }

    stills s;
    s.folder = output;
    // Returning here leaves the folder uncompleted, as no still has been written.
    if (int status = beginRun(stillCommand, module, path, fps, size)) return status;
    progress bar;
    startProgress(bar, frames.back() + 1, fps);  // the frames drawn on the way to the last one
    runToFrames(frames, writeStill, &s, &bar);
    endRun();
    endProgress(bar);
    // One written still is enough to keep the folder, even if others failed.
    if (s.written > 0) completeOutput(folder);
    if (s.failed) return 1;
    // Each frame handed over is either counted or marks a failure, so with no failure a shortfall
    // means that the run stopped before the last wanted frame.
    if (s.written < int(frames.size())) {
        std::fprintf(stderr, "paperlantern-tool still: the show ended before frame %d\n", frames.back());
        return 1;
    }
    return 0;
}

}  // namespace

const command stillCommand = {
    "still",
    "the frames on screen at given times, as PNG files",
    "usage: paperlantern-tool still --at SECONDS [--at SECONDS ...] -o DIR [--fps N]\n"
    "                               [--size WxH | --scale S] [--module PATH]\n",
    "Runs the show deterministically and writes the frame on screen at each time, frame\n"
    "floor(SECONDS x fps) computed from the decimal digits (67.35 at 60 is frame 4041), as a\n"
    "PNG (1024 x 768 unless --size or --scale says otherwise) named by its frame number in six\n"
    "digits (DIR/001792.png), so the files sort in time order. Prints the path of each file written;\n"
    "a progress bar runs on standard error when it is a terminal.\n",
    nullptr,
    run};
