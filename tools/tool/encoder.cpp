// ffmpeg as a child process, fed through pipes.
#include "encoder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "destination.h"

static const int missingProgram = 127;  // the child's status when ffmpeg could not be run
static const size_t queuedFrames = 8;   // frames between the show and ffmpeg: 24 MB at 1024 × 768
static const size_t saidKept = 4096;    // of what ffmpeg says: its first lines are the cause

// The listener thread: ffmpeg's standard error, until ffmpeg closes it (it ends).
static void listen(encoder* e) {
    char buffer[1024];
    for (;;) {
        ssize_t n = read(e->messages, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        if (e->said.size() < saidKept) e->said.append(buffer, size_t(n));
    }
}

static bool writeAll(encoder& e, int fd, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0 && !e.broken) {
        ssize_t n = write(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            e.broken = true;
        else {
            p += n;
            bytes -= size_t(n);
        }
    }
    return !e.broken;
}

// The writer thread: frames from the queue to the video pipe until closing and the queue is empty.
static void writeFrames(encoder* e) {
    for (;;) {
        std::vector<uint8_t> frame;
        {
            std::unique_lock<std::mutex> hold(e->lock);
            e->changed.wait(hold, [&] { return !e->queue.empty() || e->closing; });
            if (e->queue.empty()) return;
            frame.swap(e->queue.front());
            e->queue.pop_front();
            e->changed.notify_all();
        }
        if (!writeAll(*e, e->video, frame.data(), frame.size())) {
            std::lock_guard<std::mutex> hold(e->lock);
            e->queue.clear();
            e->changed.notify_all();
        }
    }
}

// ffmpeg started with args, reading the far end of the video pipe as pipe:3 (none where it is -1), its
// standard error into e.messages: in a process group of its own (a terminal's Ctrl-C reaches the
// tool, which ends it), killed should the tool die first. False when it cannot be started.
static bool startFfmpeg(encoder& e, const char* const* args, int videoPipe[2]) {
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return false;
    fflush(stdout);
    fflush(stderr);
    pid_t parent = getpid();
    holdEndSignals();  // until ffmpeg's group is one the handler ends
    pid_t child = fork();
    if (child < 0) {
        releaseEndSignals();
        for (int fd : {errorPipe[0], errorPipe[1]}) close(fd);
        return false;
    }
    if (child == 0) {
        // The signals as a fresh program has them.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(missingProgram);  // the tool died before the line above
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(devNull, 0);
        dup2(errorPipe[1], 2);
        if (videoPipe) {
            int video = fcntl(videoPipe[0], F_DUPFD_CLOEXEC, 10);  // out of the way of 3 first
            dup2(video, 3);                                        // the copy is kept open across exec
        }
        execvp("ffmpeg", const_cast<char* const*>(args));
        _exit(missingProgram);
    }
    setpgid(child, child);  // as the child does itself: whichever runs first
    endWithTool(child);
    releaseEndSignals();
    close(errorPipe[1]);
    signal(SIGPIPE, SIG_IGN);  // a gone ffmpeg shows as a failed write, not a killed tool
    e.process = child;
    e.messages = errorPipe[0];
    e.said.clear();
    e.listener = startQuietThread(listen, &e);
    if (videoPipe) {
        close(videoPipe[0]);
        e.video = videoPipe[1];
        e.writer = startQuietThread(writeFrames, &e);
    }
    return true;
}

// The segments' encoder threads: a fixed number, since x264's output depends on it. Two cost little
// more processor time than one and halve a segment's wait for its encoder.
static const char* const segmentEncoderThreads = "2";

bool startSegmentEncoder(encoder& e, const char* path, int fps, int width, int height) {
    // An encoder may be started again once finished: one per segment.
    e.closing = false;
    e.broken = false;
    e.queue.clear();
    int videoPipe[2];
    if (pipe2(videoPipe, O_CLOEXEC) != 0) return false;
    std::string rate = std::to_string(fps);
    std::string frameSize = std::to_string(width) + "x" + std::to_string(height);
    // The output is named file:PATH so that a path beginning with '-' stays a file name. A raw input
    // whose form is given needs no probing. -xerror: the first error ends it, with a status that says so.
    std::string output = std::string("file:") + path;
    // clang-format off
    const char* args[] = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-xerror", "-nostdin", "-y",
                          "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", frameSize.c_str(), "-framerate",
                          rate.c_str(), "-probesize", "32", "-analyzeduration", "0", "-i", "pipe:3",
                          "-vf", "vflip", "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
                          "-threads", segmentEncoderThreads, "-f", "mpegts", output.c_str(), nullptr};
    // clang-format on
    if (startFfmpeg(e, args, videoPipe)) return true;
    close(videoPipe[0]);
    close(videoPipe[1]);
    return false;
}

bool joinSegments(const char* listPath, const char* audioPath, const char* path, std::string& why) {
    std::string list = std::string("file:") + listPath, audio = std::string("file:") + audioPath;
    std::string output = std::string("file:") + path;
    // clang-format off
    const char* args[] = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-xerror", "-nostdin", "-y",
                          "-f", "concat", "-safe", "0", "-i", list.c_str(),
                          "-f", "f32le", "-ar", "44100", "-ac", "2", "-i", audio.c_str(),
                          "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy",
                          "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4", output.c_str(), nullptr};
    // clang-format on
    encoder e;
    e.closing = true;  // no frames: finishEncoder only waits for it
    if (!startFfmpeg(e, args, nullptr)) {
        why = "cannot start ffmpeg";
        return false;
    }
    return finishEncoder(e, why);
}

void encodeFrame(encoder& e, const uint8_t* rgba, int width, int height) {
    std::unique_lock<std::mutex> hold(e.lock);
    e.changed.wait(hold, [&] { return e.queue.size() < queuedFrames || e.broken; });
    e.queue.emplace_back(rgba, rgba + size_t(width) * height * 4);
    e.changed.notify_all();
}

// The writer thread joined, the frames' pipe closed (ffmpeg then finishes), ffmpeg waited for and its
// standard error read to the end; its status.
static int stopEncoder(encoder& e) {
    if (e.writer.joinable()) {
        {
            std::lock_guard<std::mutex> hold(e.lock);
            e.closing = true;
            e.changed.notify_all();
        }
        e.writer.join();
    }
    if (e.video >= 0) close(e.video);
    e.video = -1;
    int status = 0;
    if (e.process > 0)
        while (waitpid(e.process, &status, 0) < 0 && errno == EINTR) {}
    e.process = -1;
    endWithTool(0);
    if (e.listener.joinable()) e.listener.join();  // ffmpeg's group is gone: its pipe is closed
    if (e.messages >= 0) close(e.messages);
    e.messages = -1;
    return status;
}

void abandonEncoder(encoder& e) {
    if (e.process > 0) kill(-e.process, SIGKILL);
    e.broken = true;  // the writer stops at once
    {
        std::lock_guard<std::mutex> hold(e.lock);
        e.queue.clear();
        e.changed.notify_all();
    }
    stopEncoder(e);
}

encoder::~encoder() { abandonEncoder(*this); }

bool finishEncoder(encoder& e, std::string& why) {
    if (e.process <= 0) {
        why = "ffmpeg is not running";
        return false;
    }
    int status = stopEncoder(e);
    if (WIFEXITED(status) && WEXITSTATUS(status) == missingProgram) {
        why = "cannot run ffmpeg: is the ffmpeg package installed?";
        return false;
    }
    // Its first line, as it said it: it names the cause ("No space left on device").
    std::string first = e.said.substr(0, e.said.find('\n'));
    if (first.size() > 300) first.resize(300);
    if (!first.empty()) {
        why = "ffmpeg: " + first;
        return false;
    }
    if (WIFSIGNALED(status)) {
        why = "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "ffmpeg failed with status " + std::to_string(WEXITSTATUS(status));
        return false;
    }
    if (e.broken) {
        why = "ffmpeg stopped reading the frames";
        return false;
    }
    return true;
}
