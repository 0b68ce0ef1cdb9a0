// The show in segments, drawn by worker processes.
#include "segments.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "destination.h"
#include "glcount.h"
#include "music/music.h"
#include "show/show.h"
#include "showrun.h"
#include "state/state.h"

namespace {

const int segmentSeconds = 4;

// What a worker tells its parent.
struct message {
    enum kind : int32_t { frame, segmentDone, failed } what;
    int32_t status;  // of a worker that failed
    framerecord record;
    char why[240];  // of a failure, for the parent to say; empty where the worker said it already
};

message failure(int status, const std::string& why) {
    message m = {message::failed, status, {}, {}};
    why.copy(m.why, sizeof m.why - 1);
    return m;
}

bool writeAll(int fd, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = write(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= size_t(n);
    }
    return true;
}

// False at the end of the stream (or an error).
bool readAll(int fd, void* data, size_t bytes) {
    char* p = static_cast<char*>(data);
    while (bytes > 0) {
        ssize_t n = read(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= size_t(n);
    }
    return true;
}

// A worker process, in the worker: the show run forward from frame 0, each segment handed to it
// drawn, the frames before and between them only reached.
struct worker {
    segmentrun* run = nullptr;
    int in = -1, out = -1;  // the parent's segment numbers in, messages out
    int segment = -1;       // being drawn or waited for; -1: none left
    int start = 0, end = 0;
    bool failed = false;
    framerecord heard[4];  // the positions of the frames whose read-backs are on their way
};

void send(worker& w, const message& m) {
    if (!writeAll(w.out, &m, sizeof m)) _exit(1);  // the parent is gone
}

// The next segment from the parent; false when there is none.
bool nextSegment(worker& w) {
    int32_t k = -1;
    if (!readAll(w.in, &k, sizeof k) || k < 0) {
        w.segment = -1;
        return false;
    }
    w.segment = k;
    w.start = segmentStart(w.run->plan, k);
    w.end = segmentEnd(w.run->plan, k);
    return true;
}

void takeFrame(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* w = static_cast<worker*>(user);
    message m = {message::frame, 0, w->heard[frame % 4], {}};
    m.record.frame = frame;
    if (w->run->work.frame)
        m.record.value = w->run->work.frame(rgba, width, height, frame, w->run->work.user);
    send(*w, m);
}

// The segment's last frame handed over and its output finished; the parent told.
void finishSegment(worker& w) {
    flushFrames();
    std::string why;
    if (w.run->work.end && !w.run->work.end(w.segment, why, w.run->work.user)) w.failed = true;
    send(w, w.failed ? failure(1, why) : message{message::segmentDone, 0, {}, {}});
}

// Before each frame: on to the next segment at this one's end; the frames before a segment skipped.
bool beforeFrame(int frame, void* user) {
    auto* w = static_cast<worker*>(user);
    if (w->segment >= 0 && frame == w->end) {
        finishSegment(*w);
        if (w->failed || !nextSegment(*w)) return false;
    }
    bool drawn = frame >= w->start;
    skipDrawing(!drawn);
    setFrameSink(drawn ? takeFrame : nullptr, w);
    std::string why;
    if (frame == w->start && w->run->work.begin && !w->run->work.begin(w->segment, why, w->run->work.user)) {
        w->failed = true;
        send(*w, failure(1, why));
        return false;
    }
    return true;
}

void heardFrame(int frame, void* user) {
    auto* w = static_cast<worker*>(user);
    framerecord& r = w->heard[frame % 4];
    r.order = musicOrder();
    r.row = musicRow();
}

[[noreturn]] void workerMain(segmentrun& r, int workers, int in, int out, pid_t parent) {
    // The end signals end a worker at once and without a word: the tool says the one line and removes
    // what is not finished; a worker's ffmpeg goes with it (its parent-death signal), as the worker
    // goes with the tool.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);  // gone before the line above
    signal(SIGPIPE, SIG_IGN);
    std::string threads = std::to_string(rasteriserThreads(workers));
    setenv("LP_NUM_THREADS", threads.c_str(), 0);  // as the environment says, where it says
    worker w;
    w.run = &r;
    w.in = in;
    w.out = out;
    if (!nextSegment(w)) _exit(0);
    if (int status = beginRun(*r.by, r.givenModule, r.path, r.fps, r.size)) {  // it says why
        send(w, failure(status, ""));
        _exit(status);
    }
    setReadbackLag(true);  // frame n is read back while frame n + 1 is drawn
    framehooks hooks;
    hooks.before = beforeFrame;
    hooks.shown = heardFrame;
    hooks.user = &w;
    runFrames(hooks);
    // The show heard its end within the last segment: that segment ends there.
    if (!w.failed && w.segment >= 0) {
        finishSegment(w);
        while (!w.failed && nextSegment(w))
            send(w, {message::segmentDone, 0, {}, {}});  // nothing left to draw
    }
    skipDrawing(false);
    setReadbackLag(false);
    setFrameSink(nullptr, nullptr);
    endRun();
    _exit(w.failed ? 1 : 0);
}

// A worker, as the parent sees it.
struct child {
    pid_t pid = -1;
    int toWorker = -1, fromWorker = -1;
    bool done = false;  // told there is nothing more, or gone
};

void handOut(child& c, int32_t segment) {
    if (!writeAll(c.toWorker, &segment, sizeof segment)) c.done = true;  // it will be found gone
    if (segment < 0) {
        close(c.toWorker);
        c.toWorker = -1;
        c.done = true;
    }
}

}  // namespace

segmentplan planSegments(int frames, int fps) { return {frames, std::max(1, segmentSeconds * fps)}; }

int segmentCount(const segmentplan& p) { return (p.frames + p.length - 1) / p.length; }
int segmentStart(const segmentplan& p, int segment) { return segment * p.length; }
int segmentEnd(const segmentplan& p, int segment) { return std::min(p.frames, (segment + 1) * p.length); }

int defaultJobs() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

option jobsOption(int& jobs) {
    static const std::string help =
        "draw the show in segments of " + std::to_string(segmentSeconds) +
        " seconds, this many at once, each by a process of its own (each frame is the frame a single run "
        "draws); 1 draws it in one run (default: one per processor, " +
        std::to_string(defaultJobs()) + " here)";
    return wholeOption("--jobs", "N", help.c_str(), jobs, 1, 256);
}

int rasteriserThreads(int workers) {
    int processors = defaultJobs();
    return workers >= processors ? 0 : std::max(0, processors / workers - 1);
}

// The parent's side of runSegments, in three steps.
namespace {

// Every worker started and handed its first segment (none, once they run out). 0, or 1 after the
// line that says why: the workers started by then are followed and waited for as ever.
int startWorkers(segmentrun& r, std::vector<child>& children, int count, int32_t& next) {
    pid_t parent = getpid();
    for (child& c : children) {
        int down[2], up[2];
        if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "paperlantern-tool %s: cannot start the workers\n", r.by->name);
            return 1;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            for (child& other : children)  // the earlier workers' pipes are not this one's
                for (int fd : {other.toWorker, other.fromWorker})
                    if (fd >= 0) close(fd);
            workerMain(r, int(children.size()), down[0], up[1], parent);
        }
        close(down[0]);
        close(up[1]);
        if (pid < 0) {
            close(down[1]);
            close(up[0]);
            std::fprintf(stderr, "paperlantern-tool %s: cannot start the workers\n", r.by->name);
            return 1;
        }
        c.pid = pid;
        c.toWorker = down[1];
        c.fromWorker = up[0];
        handOut(c, next < count ? next++ : -1);
    }
    return 0;
}

// The workers' messages read until every worker has closed its end: each frame's record passed on,
// a segment done answered with the next, the first failure said and the other workers stopped at
// their segment's end. Returns the run's status, given the one it had.
int followWorkers(segmentrun& r, std::vector<child>& children, int count, int32_t& next, int status) {
    int framesDone = 0;
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<child*> of;
        for (child& c : children)
            if (c.fromWorker >= 0) {
                waiting.push_back({c.fromWorker, POLLIN, 0});
                of.push_back(&c);
            }
        if (waiting.empty()) return status;
        if (poll(waiting.data(), waiting.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        for (size_t i = 0; i < waiting.size(); i++) {
            if (!waiting[i].revents) continue;
            child& c = *of[i];
            message m;
            if (!readAll(c.fromWorker, &m, sizeof m)) {  // the worker is gone
                close(c.fromWorker);
                c.fromWorker = -1;
                if (!c.done && status == 0) {
                    std::fprintf(stderr, "paperlantern-tool %s: a worker stopped before its end\n",
                                 r.by->name);
                    status = 1;
                }
                continue;
            }
            if (m.what == message::frame) {
                framesDone++;
                if (r.recorded) r.recorded(m.record, framesDone, r.user);
            } else if (m.what == message::segmentDone) {
                if (!c.done) handOut(c, status == 0 && next < count ? next++ : -1);
            } else if (status == 0) {  // failed: the others stop
                status = m.status ? m.status : 1;
                if (m.why[0]) std::fprintf(stderr, "paperlantern-tool %s: %s\n", r.by->name, m.why);
                for (child& other : children)
                    if (!other.done) handOut(other, -1);
            }
        }
    }
}

// Every worker waited for. Returns the run's status, given the one it had: 1 after a line when a
// worker that had said nothing of a failure did not end well.
int awaitWorkers(segmentrun& r, std::vector<child>& children, int status) {
    for (child& c : children) {
        if (c.toWorker >= 0) close(c.toWorker);
        if (c.pid <= 0) continue;
        int exit = 0;
        while (waitpid(c.pid, &exit, 0) < 0 && errno == EINTR) {}
        if (status == 0 && !(WIFEXITED(exit) && WEXITSTATUS(exit) == 0)) {
            std::fprintf(stderr, "paperlantern-tool %s: a worker failed\n", r.by->name);
            status = 1;
        }
    }
    return status;
}

}  // namespace

int runSegments(segmentrun& r) {
    int count = segmentCount(r.plan);
    int workers = std::max(1, std::min(r.jobs, count));
    signal(SIGPIPE, SIG_IGN);  // a worker gone shows as a failed write
    fflush(stdout);
    fflush(stderr);
    std::vector<child> children(static_cast<size_t>(workers));
    int32_t next = 0;
    int status = startWorkers(r, children, count, next);
    std::thread side;
    if (status == 0 && r.alongside) side = startQuietThread(r.alongside, r.user);
    status = followWorkers(r, children, count, next, status);
    if (side.joinable()) side.join();
    return awaitWorkers(r, children, status);
}
