// syncref: the sync rig's reference of known sync. A window that fills the screen flashes white for
// 100 ms, and a click starts in the same instant through the sound server, every 500 ms.
//
//   syncref FLASHES
//
// The click is written to a PulseAudio stream of 2 ms writes; the server says how long a frame
// written now waits before it leaves (pa_simple_get_latency), and the window turns white when the
// click's first frame leaves, to the 2 ms of a write. Recorded by the rig, the flashes against the
// clicks are the rig's own bias and spread. Starts after 2 s of silence (a null sink starts with a
// long latency that shrinks), ends 1 s after the last flash.
#include <X11/Xlib.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <time.h>
#include <vector>

static double nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    int flashes = argc > 1 ? atoi(argv[1]) : 30;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "syncref: cannot open the display\n");
        return 1;
    }
    int screen = DefaultScreen(d);
    int width = DisplayWidth(d, screen), height = DisplayHeight(d, screen);
    Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, BlackPixel(d, screen),
                                   BlackPixel(d, screen));
    XStoreName(d, w, "sync reference");
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }
    GC gc = XCreateGC(d, w, 0, nullptr);
    auto paint = [&](bool white) {
        XSetForeground(d, gc, white ? WhitePixel(d, screen) : BlackPixel(d, screen));
        XFillRectangle(d, w, gc, 0, 0, unsigned(width), unsigned(height));
        XSync(d, False);
    };
    paint(false);

    const int rate = 44100, chunk = 88;  // 2 ms
    pa_sample_spec format = {PA_SAMPLE_S16LE, rate, 1};
    pa_buffer_attr attr = {uint32_t(-1), uint32_t(chunk * 2 * 4), uint32_t(-1), uint32_t(-1), uint32_t(-1)};
    int error = 0;
    pa_simple* out = pa_simple_new(nullptr, "syncref", PA_STREAM_PLAYBACK, nullptr, "click", &format, nullptr,
                                   &attr, &error);
    if (!out) {
        fprintf(stderr, "syncref: no sound server: %s\n", pa_strerror(error));
        return 1;
    }
    std::vector<int16_t> silence(chunk, 0), click(chunk);
    for (int i = 0; i < chunk; i++) click[i] = int16_t((i / 5) % 2 ? 24000 : -24000);  // 4.4 kHz square

    double start = nowMs(), nextClick = start + 2000, flashAt = -1, darkAt = -1;
    int clicks = 0;
    while (clicks < flashes || flashAt >= 0 || darkAt >= 0 || nowMs() < nextClick + 500) {
        double now = nowMs();
        bool clickNow = clicks < flashes && now >= nextClick;
        const std::vector<int16_t>& samples = clickNow ? click : silence;
        if (pa_simple_write(out, samples.data(), samples.size() * 2, &error) < 0) {
            fprintf(stderr, "syncref: cannot write: %s\n", pa_strerror(error));
            return 1;
        }
        now = nowMs();
        if (clickNow) {
            // The click is the newest write: its first frame leaves a latency less one write from now.
            double latencyMs = double(pa_simple_get_latency(out, &error)) / 1000.0;
            flashAt = now + latencyMs - 1000.0 * chunk / rate;
            nextClick += 500;
            clicks++;
        }
        if (flashAt >= 0 && now >= flashAt) {
            paint(true);
            darkAt = flashAt + 100;
            flashAt = -1;
        }
        if (darkAt >= 0 && now >= darkAt) {
            paint(false);
            darkAt = -1;
        }
    }
    pa_simple_drain(out, &error);
    pa_simple_free(out);
    XCloseDisplay(d);
    return 0;
}
