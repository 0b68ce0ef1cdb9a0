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
#include "showrun.h"
#include "state/state.h"
#include "tools/png/pngfile.h"

namespace {

struct capture {
    destination written;  // the video, or the frames folder, under its temporary name until done
    encoder video;        // -o: ffmpeg
    std::string folder;   // --frames: PNGs and audio.wav here (the folder's temporary)
    wavfile wav;
    std::vector<float> audio;  // rendered and not yet sent to ffmpeg
    progress bar;
    int framesDone = 0;
    bool failed = false;  // a frame file could not be written
    int error = 0;        // why
};

void takeAudio(const float* stereo, int frames, void* user) {
    auto* c = static_cast<capture*>(user);
    if (c->folder.empty())
        c->audio.insert(c->audio.end(), stereo, stereo + 2 * frames);
    else
        writeWav(c->wav, stereo, frames);
}

void sendAudio(capture& c) {
    encodeAudio(c.video, c.audio.data(), int(c.audio.size() / 2));
    c.audio.clear();
}

void takeFrame(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* c = static_cast<capture*>(user);
    if (c->folder.empty()) {
        sendAudio(*c);  // first the sound up to this frame's time
        encodeFrame(c->video, rgba, width, height);
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.png", frame);
        errno = 0;
        if (!c->failed && !writePng((c->folder + name).c_str(), rgba, 4, width, height, true, 1)) {
            c->failed = true;
            c->error = errno ? errno : EIO;
        }
    }
    c->framesDone = frame + 1;
    showProgress(c->bar, c->framesDone);
}

// Stops the run once a frame could not be written or ffmpeg is gone.
bool outputHolds(int, void* user) {
    auto* c = static_cast<capture*>(user);
    return !c->failed && !c->video.broken;
}

int run(int argc, char** argv) {
    const char *output = nullptr, *frames = nullptr, *module = nullptr;
    int fps = 60;
    framesize size;
    const option options[] = {
        textOption(
            "-o", "FILE.mp4",
            "encode with ffmpeg: H.264 at the frame size and rate, AAC audio; the frames go through a "
            "pipe and never touch the disk. The video is written under a temporary name beside FILE and "
            "takes its name, replacing an existing file, only once it is whole.",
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
    } else if (!startEncoder(c.video, c.written.written.c_str(), fps, size.width, size.height)) {
        std::fprintf(stderr, "paperlantern-tool capture: cannot start ffmpeg\n");
        return 1;
    }

    startProgress(c.bar, showFrames(timeline, fps), fps);
    setFrameSink(takeFrame, &c);
    setAudioSink(takeAudio, &c);
    if (int status = beginRun(captureCommand, module, path, fps, size)) return status;
    setReadbackLag(true);  // frame n is read back and encoded while frame n + 1 is drawn
    framehooks hooks;
    hooks.before = outputHolds;
    hooks.user = &c;
    runFrames(hooks);
    endRun();  // the last frame reaches the sink as the display closes
    setReadbackLag(false);
    setFrameSink(nullptr, nullptr);
    setAudioSink(nullptr, nullptr);
    endProgress(c.bar);

    // Whatever failed, the output is not left behind under its name (the destructors discard it).
    if (frames) {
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
    sendAudio(c);  // the sound of the last frame's time on screen
    std::string failure;
    if (!finishEncoder(c.video, failure)) {
        std::fprintf(stderr, "paperlantern-tool capture: %s; %s not written\n", failure.c_str(), output);
        return 1;
    }
    if (const char* failed = completeOutput(c.written)) {
        std::fprintf(stderr, "paperlantern-tool capture: cannot write %s (%s)\n", output, failed);
        return 1;
    }
    std::fprintf(stderr, "%d frames, %.3f s, in %s\n", c.framesDone, double(c.framesDone) / fps, output);
    return 0;
}

}  // namespace

const command captureCommand = {
    "capture",
    "the whole show as an MP4 video (or PNG frames and a WAV)",
    "usage: paperlantern-tool capture -o FILE.mp4 [--fps N] [--size WxH | --scale S] [--module PATH]\n"
    "       paperlantern-tool capture --frames DIR [--fps N] [--size WxH | --scale S] [--module PATH]\n",
    "Runs the whole show deterministically: frame n is shown at n / fps seconds and the music is\n"
    "rendered in step with it, exactly as a viewer would have seen and heard it. The same run twice\n"
    "gives the same frames.\n",
    "A progress bar on standard error, when it is a terminal, shows frames done, speed relative to\n"
    "real time and time left.\n",
    run};
