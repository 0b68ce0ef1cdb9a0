// capture: the whole show, deterministic, encoded by ffmpeg or written as PNG frames and a WAV.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "destination.h"
#include "encoder.h"
#include "folders.h"
#include "music/offline.h"
#include "music/wav.h"
#include "platform/offscreen.h"
#include "progress.h"
#include "segments.h"
#include "showrun.h"
#include "state/state.h"
#include "tools/png/pngfile.h"

namespace {

struct capture {
    destination written;  // the video, or the frames folder, under its temporary name until done
    std::string folder;   // --frames: PNGs and audio.wav here (the folder's temporary)
    wavfile wav;
    framesize size;
    progress bar;
    int framesDone = 0;
    bool failed = false;  // a frame file could not be written
    int error = 0;        // why
};

void takeAudio(const float* stereo, int frames, void* user) {
    writeWav(static_cast<capture*>(user)->wav, stereo, frames);
}

// The frame's PNG in the folder; 0, or the error that kept it from being written.
int writeFrame(const capture& c, const uint8_t* rgba, int width, int height, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.png", frame);
    errno = 0;
    if (writePng((c.folder + name).c_str(), rgba, 4, width, height, true, 1)) return 0;
    return errno ? errno : EIO;
}

void takeFrame(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* c = static_cast<capture*>(user);
    if (!c->failed && (c->error = writeFrame(*c, rgba, width, height, frame))) c->failed = true;
    c->framesDone = frame + 1;
    showProgress(c->bar, c->framesDone);
}

// Stops the run once a frame could not be written.
bool outputHolds(int, void* user) { return !static_cast<capture*>(user)->failed; }

// A capture in segments (segments.h): each worker encodes its segments into files of a scratch
// folder beside the video, or writes their PNGs into the frames folder; the sound is rendered here
// meanwhile, into a raw file beside the segments or into the folder's WAV. The segments are then
// joined, without encoding them again, with the sound encoded once.
struct segmentcapture {
    capture* c;
    std::string path;  // of the module
    int fps = 60, frames = 0;
    const char* output = nullptr;
    destination scratch;  // -o: the segments' folder, removed at the end
    encoder video;        // in a worker: the segment being encoded
    bool soundFailed = false;
};

std::string segmentFile(const segmentcapture& s, int segment) {
    char name[32];
    std::snprintf(name, sizeof name, "/segment-%05d.ts", segment);
    return s.scratch.written + name;
}

bool beginSegment(int segment, std::string& why, void* user) {
    auto* s = static_cast<segmentcapture*>(user);
    if (!s->c->folder.empty()) return true;  // PNG frames: nothing to open
    if (startSegmentEncoder(s->video, segmentFile(*s, segment).c_str(), s->fps, s->c->size.width,
                            s->c->size.height))
        return true;
    why = "cannot start ffmpeg";
    return false;
}

uint64_t segmentFrame(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* s = static_cast<segmentcapture*>(user);
    if (!s->c->folder.empty()) return uint64_t(writeFrame(*s->c, rgba, width, height, frame));
    encodeFrame(s->video, rgba, width, height);
    return 0;
}

bool endSegment(int, std::string& why, void* user) {
    auto* s = static_cast<segmentcapture*>(user);
    if (!s->c->folder.empty() || finishEncoder(s->video, why)) return true;
    why += std::string("; ") + s->output + " not written";
    return false;
}

void segmentFrameDone(const framerecord& r, int framesDone, void* user) {
    capture& c = *static_cast<segmentcapture*>(user)->c;
    if (r.value && !c.failed) {  // a frame file could not be written
        c.failed = true;
        c.error = int(r.value);
    }
    c.framesDone = framesDone;
    showProgress(c.bar, framesDone);
}

void takeRawAudio(const float* stereo, int frames, void* user) {
    std::fwrite(stereo, sizeof(float), size_t(frames) * 2, static_cast<FILE*>(user));
}

// The sound of the whole show, on a thread of its own beside the workers.
void renderSound(void* user) {
    auto* s = static_cast<segmentcapture*>(user);
    FILE* raw = nullptr;
    if (!s->c->folder.empty())
        setAudioSink(takeAudio, s->c);
    else if ((raw = std::fopen((s->scratch.written + "/audio.f32").c_str(), "we")))
        setAudioSink(takeRawAudio, raw);
    bool rendered = (raw || !s->c->folder.empty()) && renderShowAudio(s->path, s->fps, s->frames);
    setAudioSink(nullptr, nullptr);
    if (raw && std::fclose(raw) != 0) rendered = false;
    s->soundFailed = !rendered;
}

// The list of the segments for ffmpeg's concat, beside them.
bool listSegments(const segmentcapture& s, int count) {
    FILE* list = std::fopen((s.scratch.written + "/list.txt").c_str(), "we");
    if (!list) return false;
    for (int k = 0; k < count; k++) std::fprintf(list, "file 'segment-%05d.ts'\n", k);
    return std::fclose(list) == 0;
}

// The whole show in segments by jobs workers at once; for -o, joined into the video's temporary.
// 0, or the status after the line that says why.
int captureSegments(capture& c, const char* module, const std::string& path, const char* output, int fps,
                    int frames, int jobs) {
    segmentcapture s;
    s.c = &c;
    s.path = path;
    s.fps = fps;
    s.frames = frames;
    s.output = output;
    if (output) {
        // A folder beside the video, on its file system: the segments are tens of megabytes.
        std::string scratch = std::string(output) + ".segments";
        if (const char* why = openOutputFolder(s.scratch, scratch.c_str())) {
            std::fprintf(stderr, "paperlantern-tool capture: cannot write the segments beside %s (%s)\n",
                         output, why);
            return 1;
        }
    }
    segmentrun r;
    r.by = &captureCommand;
    r.givenModule = module;
    r.path = path;
    r.fps = fps;
    r.size = c.size;
    r.jobs = jobs;
    r.plan = planSegments(frames, fps);
    r.work = {beginSegment, segmentFrame, endSegment, &s};
    r.recorded = segmentFrameDone;
    r.alongside = renderSound;
    r.user = &s;
    int status = runSegments(r);
    endProgress(c.bar);
    if (status == 0 && s.soundFailed) {
        std::fprintf(stderr, "paperlantern-tool capture: cannot render the sound of %s\n", path.c_str());
        status = 1;
    }
    if (status == 0 && output) {
        std::string why = "cannot write the list of segments";
        if (!listSegments(s, segmentCount(r.plan)) ||
            !joinSegments((s.scratch.written + "/list.txt").c_str(),
                          (s.scratch.written + "/audio.f32").c_str(), c.written.written.c_str(), why)) {
            std::fprintf(stderr, "paperlantern-tool capture: %s; %s not written\n", why.c_str(), output);
            status = 1;
        }
    }
    if (output) discardOutput(s.scratch);
    return status;
}

// The output taken before the run, so that one that cannot be written is refused before its
// minutes: the video's temporary, or the frames folder's with its WAV open. 0, or the status after
// the line that says why.
int openOutput(capture& c, const char* output, const char* frames) {
    const char* target = frames ? frames : output;
    if (const char* why =
            frames ? openOutputFolder(c.written, frames) : reserveOutputFile(c.written, output)) {
        std::fprintf(stderr, "paperlantern-tool capture: cannot write %s (%s)\n", target, why);
        return 1;
    }
    if (frames) {
        c.folder = c.written.written;
        if (!openWav(c.wav, (c.folder + "/audio.wav").c_str())) {
            std::fprintf(stderr, "paperlantern-tool capture: cannot write %s/audio.wav\n", frames);
            return 1;
        }
    }
    return 0;
}

// PNG frames in one run of the show, the sound into the folder's WAV as it is rendered. 0, or the
// status of the show's start.
int captureInOneRun(capture& c, const char* module, const std::string& path, int fps) {
    setFrameSink(takeFrame, &c);
    setAudioSink(takeAudio, &c);
    if (int status = beginRun(captureCommand, module, path, fps, c.size)) return status;
    setReadbackLag(true);  // frame n is read back and written while frame n + 1 is drawn
    framehooks hooks;
    hooks.before = outputHolds;
    hooks.user = &c;
    runFrames(hooks);
    endRun();  // the last frame reaches the sink as the display closes
    setReadbackLag(false);
    setFrameSink(nullptr, nullptr);
    setAudioSink(nullptr, nullptr);
    endProgress(c.bar);
    return 0;
}

// The frames folder, every PNG and the WAV written, given its name. The command's status.
int completeFrames(capture& c, const char* frames) {
    errno = 0;
    bool wavWritten = closeWav(c.wav);
    int wavError = errno ? errno : EIO;
    if (!wavWritten || c.failed) {
        std::fprintf(stderr, "paperlantern-tool capture: cannot write the %s in %s (%s)\n",
                     c.failed ? "frames" : "audio", frames, std::strerror(c.failed ? c.error : wavError));
        return 1;
    }
    if (const char* why = completeOutput(c.written)) {
        std::fprintf(stderr, "paperlantern-tool capture: cannot write %s (%s)\n", frames, why);
        return 1;
    }
    std::fprintf(stderr, "%d frames and audio.wav in %s\n", c.framesDone, frames);
    return 0;
}

// The video, joined, given its name. The command's status.
int completeVideo(capture& c, const char* output, int fps) {
    if (const char* failed = completeOutput(c.written)) {
        std::fprintf(stderr, "paperlantern-tool capture: cannot write %s (%s)\n", output, failed);
        return 1;
    }
    std::fprintf(stderr, "%d frames, %.3f s, in %s\n", c.framesDone, double(c.framesDone) / fps, output);
    return 0;
}

int run(int argc, char** argv) {
    const char *output = nullptr, *frames = nullptr, *module = nullptr;
    int fps = 60;
    framesize size;
    int jobs = defaultJobs();
    const option options[] = {
        textOption("-o", "FILE.mp4",
                   "encode with ffmpeg: H.264 at the frame size and rate, AAC audio; the frames go through a "
                   "pipe, in segments of a few seconds joined once all are encoded, the same file for any "
                   "--jobs. The video is written under a temporary name beside FILE and takes its name, "
                   "replacing an existing file, only once it is whole.",
                   output),
        textOption("--frames", "DIR",
                   "write DIR/000000.png, DIR/000001.png, ... and DIR/audio.wav instead, into a temporary "
                   "folder beside DIR that becomes DIR once every file is written (an empty DIR, or one that "
                   "holds an earlier capture, is replaced)",
                   frames),
        wholeOption("--fps", "N", "frames a second, 1 to 240 (default 60)", fps, 1, 240),
        sizeOption(size),
        scaleOption(size),
        multisampleOption(size.multisample),
        jobsOption(jobs),
        moduleOption(module),
    };
    int status = 0;
    if (!readArguments(captureCommand, options, argc, argv, status)) return status;
    if (!output == !frames)
        return badArgument(captureCommand, "needs one of -o FILE.mp4 and --frames DIR, found",
                           output ? "both" : "neither");
    if (output && (size.width % 2 || size.height % 2)) {
        // 4:2:0 H.264 halves the colour planes: an odd side has no whole sample.
        std::string found = std::to_string(size.width) + "x" + std::to_string(size.height);
        return badArgument(captureCommand, "H.264 needs even sides (give --size with even numbers), found",
                           found.c_str());
    }
    std::string path = modulePath(module);
    const char* why = "";
    std::vector<rowstart> timeline = showTimeline(path.c_str(), &why, timelineCapSeconds);
    if (timeline.empty()) return refuseModule(captureCommand, module, path, why);

    capture c;
    c.size = size;
    if (int opened = openOutput(c, output, frames)) return opened;
    // -o always in segments, so that the video is the same whatever --jobs says; PNG frames in one
    // run where one job is asked for.
    int length = showFrames(timeline, fps);
    startProgress(c.bar, length, fps);
    status = output || jobs > 1 ? captureSegments(c, module, path, output, fps, length, jobs)
                                : captureInOneRun(c, module, path, fps);
    if (status) return status;
    // Whatever failed, the output is not left behind under its name (the destructors discard it).
    return frames ? completeFrames(c, frames) : completeVideo(c, output, fps);
}

}  // namespace

const command captureCommand = {
    "capture",
    "the whole show as an MP4 video (or PNG frames and a WAV)",
    "usage: paperlantern-tool capture -o FILE.mp4 [--fps N] [--size WxH | --scale S] [--jobs N] [--module "
    "PATH]\n"
    "       paperlantern-tool capture --frames DIR [--fps N] [--size WxH | --scale S] [--jobs N] [--module "
    "PATH]\n",
    "Runs the whole show deterministically: frame n is shown at n / fps seconds and the music is\n"
    "rendered in step with it, exactly as a viewer would have seen and heard it. The same run twice\n"
    "gives the same frames, and the same in segments drawn by several processes at once (--jobs).\n",
    "A progress bar on standard error, when it is a terminal, shows frames done, speed relative to\n"
    "real time and time left.\n",
    run};
