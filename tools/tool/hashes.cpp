// hashes: one hash per frame of a deterministic run and one for its audio, and the comparison of
// two runs, to prove that a change leaves every frame of the show as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "destination.h"
#include "framehash.h"
#include "music/module.h"
#include "music/music.h"
#include "music/offline.h"
#include "platform/offscreen.h"
#include "platform/platform.h"
#include "progress.h"
#include "segments.h"
#include "show/show.h"
#include "showrun.h"
#include "state/state.h"
#include "tools/files/files.h"

namespace {

// Runs the show offscreen and lists a hash for each frame with its music position, and one for the
// sound, or compares two such listings. The command's run function settles the arguments, the
// module and any earlier listing first, then has the show hashed either in one pass or in segments
// shared among workers. Both ways fill the same hashrun through callbacks that get it by a user
// pointer, and digest its audio hasher once the run is over. Only then is the listing printed,
// compared or both.
struct hashrun {
    std::vector<rowstart> timeline;
    listing result;
    hasher audio;
    progress bar;
};

// Frame sink of the single pass. It writes the number and hash of an entry whose order and row
// come from hearFrame; whichever of the two reaches a frame first grows the list, so neither may
// assume the entry exists or overwrite the other's fields.
void hashFrame(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* r = static_cast<hashrun*>(user);
    if (size_t(frame) >= r->result.frames.size()) r->result.frames.resize(size_t(frame) + 1);
    framehash& f = r->result.frames[size_t(frame)];
    f.frame = frame;
    f.hash = hashPixels(rgba, size_t(width) * size_t(height), r->result.alpha);
    showProgress(r->bar, frame + 1);
}

// A frame here is one stereo pair, so 800 frames feed 800 * 2 * 4 = 6400 bytes, while audioFrames
// grows by 800.
void hashAudio(const float* stereo, int frames, void* user) {
    auto* r = static_cast<hashrun*>(user);
    feed(r->audio, stereo, size_t(frames) * 2 * sizeof(float));
    r->result.audioFrames += frames;
}

// The module's bytes, hashed as the frames are: a listing names the module it was made with. Null,
// or why they cannot be read.
const char* hashModule(const std::string& path, listing& l) {
    std::vector<char> bytes;
    if (const char* why = readModuleFile(path.c_str(), bytes)) return why;
    l.moduleBytes = int64_t(bytes.size());
    l.moduleHash = hashBytes(bytes.data(), bytes.size());
    return nullptr;
}

// Both listings read, compared and reported on standard output: 0 identical, 1 different, 2 unreadable.
int compareFiles(const char* beforePath, const char* afterPath) {
    listing before, after;
    std::string why;
    // The second file is read only if the first could be, so why always speaks of the file that
    // failed first.
    if (!readListing(beforePath, before, why) || !readListing(afterPath, after, why))
        return badArgument(hashesCommand, why.c_str(), "--compare");
    comparison c = compareListings(before, after);
    if (!c.comparable) return badArgument(hashesCommand, (c.why + ":").c_str(), afterPath);
    return reportComparison(stdout, c, before, after, 20) ? 0 : 1;
}

// Where the music is as each frame of the show is drawn, for the listing.
void hearFrame(int frame, void* user) {
    // Only order and row are set: with the readback lagging, this frame's pixels reach hashFrame
    // later.
    auto* r = static_cast<hashrun*>(user);
    if (size_t(frame) >= r->result.frames.size()) r->result.frames.resize(size_t(frame) + 1);
    r->result.frames[size_t(frame)].order = musicOrder();
    r->result.frames[size_t(frame)].row = musicRow();
}

// The whole show run with every frame and the audio hashed into r.result. Returns 0 or the status
// beginRun failed with.
int hashShow(const char* module, const std::string& path, int fps, const framesize& size, hashrun& r) {
    startProgress(r.bar, showFrames(r.timeline, fps), fps);
    // The sinks are in place before beginRun, so that nothing the run hands over is missed.
    setFrameSink(hashFrame, &r);
    setAudioSink(hashAudio, &r);
    int status = beginRun(hashesCommand, module, path, fps, size);
    if (status == 0) {
        setReadbackLag(true);  // frame n is read back and hashed while frame n + 1 is drawn
        framehooks hooks;
        hooks.shown = hearFrame;
        hooks.user = &r;
        int shown = runFrames(hooks);
        endRun();  // every frame presented has been handed over by now
        setReadbackLag(false);
        // This must follow endRun, which delivers the last lagging frame. The list is cut or
        // padded to exactly the frames drawn, and each entry then gets its own index as its
        // number.
        r.result.frames.resize(size_t(shown));
        for (int i = 0; i < shown; i++) r.result.frames[size_t(i)].frame = i;
        r.result.audioHash = digest(r.audio);
    }
    // Done after a failed start too, because the sinks hold a pointer to the caller's hashrun.
    setFrameSink(nullptr, nullptr);
    setAudioSink(nullptr, nullptr);
    endProgress(r.bar);
    return status;
}

// The same in segments, by workers at once: each worker hashes its frames, the sound is rendered and
// hashed here meanwhile.
struct segmenthashes {
    hashrun* r;
    std::string path;
    int fps, frames;
    bool audioFailed = false;
};

// Returns the hash instead of storing it; it comes back as the value of a framerecord in
// recordHash. The alpha setting is the one hashFrame uses, so both ways of running give hashes
// that can be compared.
uint64_t hashSegmentFrame(const uint8_t* rgba, int width, int height, int, void* user) {
    return hashPixels(rgba, size_t(width) * size_t(height),
                      static_cast<segmenthashes*>(user)->r->result.alpha);
}

// The record's own frame number picks the entry, so records may come in any order; framesDone only
// moves the bar. Nothing grows the list here, so it must already have its full length.
void recordHash(const framerecord& rec, int framesDone, void* user) {
    hashrun& r = *static_cast<segmenthashes*>(user)->r;
    framehash& f = r.result.frames[size_t(rec.frame)];
    f = {rec.frame, rec.value, rec.order, rec.row};
    showProgress(r.bar, framesDone);
}

// Feeds the same hashAudio as the single pass, but from a rendering of the sound alone. A callback
// returns nothing, so failure is left in audioFailed for hashSegments to read after the run.
void hashSound(void* user) {
    auto* h = static_cast<segmenthashes*>(user);
    setAudioSink(hashAudio, h->r);
    h->audioFailed = !renderShowAudio(h->path, h->fps, h->frames);
    setAudioSink(nullptr, nullptr);
}

int hashSegments(const char* module, const std::string& path, int fps, const framesize& size, int jobs,
                 hashrun& r) {
    segmenthashes h = {&r, path, fps, showFrames(r.timeline, fps)};
    // Sized before any worker reports, since recordHash indexes it without a check.
    r.result.frames.assign(size_t(h.frames), framehash());
    segmentrun s;
    s.by = &hashesCommand;
    s.givenModule = module;
    s.path = path;
    s.fps = fps;
    s.size = size;
    s.jobs = jobs;
    s.plan = planSegments(h.frames, fps);
    s.work.frame = hashSegmentFrame;
    // The frame callback and the two callbacks set below have separate user pointers; both must
    // point to h, as all three cast to segmenthashes.
    s.work.user = &h;
    s.recorded = recordHash;
    s.alongside = hashSound;
    s.user = &h;
    startProgress(r.bar, h.frames, fps);
    int status = runSegments(s);
    endProgress(r.bar);
    // A failure of the segments keeps its own status; the sound's failure is reported only when
    // the frames succeeded.
    if (status == 0 && h.audioFailed) {
        std::fprintf(stderr, "paperlantern-tool hashes: cannot render the sound of %s\n", path.c_str());
        status = 1;
    }
    // After a failure this digest goes unused, because run returns before it prints or compares.
    r.result.audioHash = digest(r.audio);
    return status;
}

int run(int argc, char** argv) {
    const char *module = nullptr, *output = nullptr, *against = nullptr;
    const char* compared[2] = {nullptr, nullptr};
    int fps = 60;
    bool alpha = false;
    framesize size;
    int jobs = defaultJobs();
    bool warm = false;
    // The options are bound to the variables above, which therefore hold the defaults until
    // readArguments overwrites them.
    const option options[] = {
        textOption("-o", "FILE", "write the listing to FILE instead of standard output", output),
        textOption("--against", "FILE",
                   "compare this run with the listing in FILE and say how they differ (the listing is then "
                   "not printed, unless -o asks for it)",
                   against),
        pairOption("--compare", "BEFORE AFTER", "compare two listings made earlier; runs nothing", compared),
        switchOption("--rgba",
                     "hash the alpha channel too: the drawable's alpha is never shown nor read into the "
                     "picture, so a change may alter it and still draw the same frames",
                     alpha),
        wholeOption("--fps", "N", "frames a second, 1 to 240 (default 60)", fps, 1, 240),
        sizeOption(size),
        scaleOption(size),
        multisampleOption(size.multisample),
        jobsOption(jobs),
        switchOption(
            "--warm-up",
            "start the show as the live program does, with its warm-up (the frames it draws before "
            "its music so that the GL has made what the show needs): to show that it changes no frame",
            warm),
        moduleOption(module),
    };
    int status = 0;
    if (!readArguments(hashesCommand, options, argc, argv, status)) return status;
    setWarmUp(warm);  // a worker's warm-up is its own: every segment starts the show
    if (compared[0]) {
        // Options that would have no meaning for two finished listings are refused rather than
        // ignored, and the message names the first one found in the order tested below.
        if (module || output || against || alpha || size.given)
            return badArgument(hashesCommand, "--compare reads two listings and runs nothing; it takes no",
                               module    ? "--module"
                               : output  ? "-o"
                               : against ? "--against"
                               : alpha   ? "--rgba"
                                         : size.given);
        return compareFiles(compared[0], compared[1]);
    }

    std::string path = modulePath(module);
    const char* why = "";
    hashrun r;
    r.timeline = showTimeline(path.c_str(), &why, timelineCapSeconds);
    if (r.timeline.empty()) return refuseModule(hashesCommand, module, path, why);
    // The frame rate, size, channels and module hash are filled in before the run, because the
    // early check against an earlier listing needs them.
    r.result.fps = fps;
    r.result.width = size.width;
    r.result.height = size.height;
    r.result.alpha = alpha;
    if (const char* unread = hashModule(path, r.result))
        return refuseModule(hashesCommand, module, path, unread);

    // The earlier run is read first, so that a listing of another module or frame rate is refused
    // before the minutes of this one.
    listing earlier;
    if (against) {
        std::string problem;
        if (!readListing(against, earlier, problem))
            return badArgument(hashesCommand, problem.c_str(), against);
        // This listing has no frames or sound yet, so only comparable and its reason are used
        // here; the differences are worked out again after the run.
        comparison c = compareListings(earlier, r.result);
        if (!c.comparable) return badArgument(hashesCommand, (c.why + ":").c_str(), against);
    }
    FILE* out = stdout;  // checked as the tool ends
    // From here on the name listing means this destination and hides the type of the same name.
    destination listing;
    // Opened before the run, so a path that cannot be written is reported before the show is
    // drawn.
    if (output) {
        if (const char* why = openOutputFile(listing, output)) {
            std::fprintf(stderr, "paperlantern-tool hashes: cannot write %s (%s)\n", output, why);
            return 1;
        }
        out = listing.file;
    }
    // A failed run returns here, so no listing is printed and completeOutput is not reached.
    if (int status =
            jobs > 1 ? hashSegments(module, path, fps, size, jobs, r) : hashShow(module, path, fps, size, r))
        return status;

    // With --against alone standard output carries only the comparison; with -o as well, the
    // listing goes to the file and the comparison still goes to standard output.
    if (output || !against) printListing(out, r.result);
    // The file is completed before the comparison, so the new listing is kept even when the frames
    // differ and the status is 1.
    if (output)
        if (const char* why = completeOutput(listing)) {
            std::fprintf(stderr, "paperlantern-tool hashes: cannot write %s (%s)\n", output, why);
            return 1;
        }
    if (!against) return 0;
    // The earlier listing is passed first, as the before side, matching the order of --compare.
    comparison c = compareListings(earlier, r.result);
    return reportComparison(stdout, c, earlier, r.result, 20) ? 0 : 1;
}

}  // namespace

// The functions above already name this object in their error messages, through its declaration in
// an included header. The run function is local to this file and is reached through the last
// field.
const command hashesCommand = {
    "hashes",
    "one hash per frame and one for the audio; compares two runs",
    "usage: paperlantern-tool hashes [--fps N] [--size WxH | --scale S] [--jobs N] [--warm-up] [--module "
    "PATH]\n"
    "                               [--rgba] [-o FILE] [--against FILE]\n"
    "       paperlantern-tool hashes --compare BEFORE AFTER\n",
    "Runs the whole show deterministically on the offscreen backend, as capture does, and prints a\n"
    "listing: the module played (its size and hash), the frame rate and size, one line per frame,\n"
    "'FRAME HASH ORDER ROW' (the hash of the frame's red, green and blue bytes as read back, the\n"
    "order and row heard while it was drawn), and one line for the whole audio, 'audio FRAMES\n"
    "HASH'. Two listings that agree mean every frame is the same to the byte and so is the sound:\n"
    "run it before and after a change that must not alter the picture, on a copy of the module\n"
    "kept aside.\n",
    "A comparison prints 'identical: ...' and exits with 0, or the differing frames as ranges with\n"
    "their times, positions and scene windows and exits with 1. A listing of another module, frame\n"
    "rate, size or channels is refused (status 2) before the run starts. A progress bar on standard error\n"
    "when it is a terminal.\n",
    run};
