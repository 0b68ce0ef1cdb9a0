// The progress bar of long runs.
#include "progress.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

// Keeps one line of a terminal up to date during a long run, redrawing it in place with a carriage
// return. The caller owns the progress object, and startProgress must fill it before the other
// calls use it. Times come from the monotonic clock, so setting the system's clock does not upset
// them.
static double wallSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

bool progressVisible() { return isatty(STDERR_FILENO) == 1; }

void startProgress(progress& p, int totalFrames, int fps) {
    p.visible = progressVisible();
    // At least 1, because showProgress divides by it.
    p.total = totalFrames > 0 ? totalFrames : 1;
    p.fps = fps;
    p.startSeconds = wallSeconds();
    // Negative means nothing is drawn yet, so the first call is not held back by the
    // quarter-second limit.
    p.shownSeconds = -1;
}

void showProgress(progress& p, int framesDone) {
    if (!p.visible) return;
    double now = wallSeconds();
    if (framesDone < p.total && p.shownSeconds >= 0 && now - p.shownSeconds < 0.25) return;
    p.shownSeconds = now;
    double elapsed = now - p.startSeconds;
    int done = framesDone < p.total ? framesDone : p.total;
    // With 600 of 1800 frames done at 60 fps after 5 seconds, speed is 10 / 5 = 2 and left is 20 /
    // 2 = 10 seconds.
    double speed = elapsed > 0 ? done / double(p.fps) / elapsed : 0;  // show seconds per wall second
    double left = speed > 0 ? (p.total - done) / double(p.fps) / speed : 0;
    const int width = 30;
    char bar[width + 1];
    int filled = int(double(done) * width / p.total);
    for (int i = 0; i < width; i++) bar[i] = i < filled ? '#' : '-';
    bar[width] = 0;
    int leftSeconds = int(left + 0.5);
    std::fprintf(stderr, "\r[%s] %d/%d frames  %.2fx real time  %d:%02d left ", bar, done, p.total, speed,
                 leftSeconds / 60, leftSeconds % 60);
    std::fflush(stderr);
}

void endProgress(progress& p) {
    if (p.visible) std::fputc('\n', stderr);
}
