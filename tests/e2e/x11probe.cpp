// x11probe: what the end-to-end tests need to see and do on the X display in DISPLAY.
//   x11probe window NAME          prints the id of the mapped top-level window called NAME, or fails
//   x11probe await-window NAME PID SECONDS
//                                 waits for that window to be mapped (on the server's events) and
//                                 prints its id; fails when process PID ends first (status 3) or
//                                 after SECONDS, a safety cap (status 1); an X error is status 4
//   x11probe close NAME           asks that window to close, as a window manager does (WM_DELETE_WINDOW)
//   x11probe geometry NAME        prints that window's width and height, and "resizable" or "fixed"
//                                 (fixed: its size hints hold it to one size, as SDL makes a window
//                                 that is not resizable)
//   x11probe state NAME           prints the window states of that window (_NET_WM_STATE: how a window
//                                 manager learns that a window is to be fullscreen), one a line
//   x11probe share R G B [TOL]    prints the share of screen pixels within TOL (default 1) of R G B
//   x11probe column-share X R G B [TOL]   the same for the one column of pixels at X
//   x11probe column X Y N [W]     prints the green of N pixels of column X from row Y down, one a line;
//                                 with W, of each row the median green of its W pixels from X on
//   x11probe smooth-edges         prints the share of the screen's steps between flat colours that
//                                 pass through an in-between shade, and the number of steps
//                                 (tests/support/edges.h)
#include "tests/support/edges.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

static Window findWindow(Display* d, Window w, const char* name) {
    char* title = nullptr;
    XWindowAttributes a;
    if (XFetchName(d, w, &title) && title) {
        bool match = strcmp(title, name) == 0;
        XFree(title);
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; i++) found = findWindow(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

// Waits for the window called name to be mapped: every window created below the root is watched
// for its mapping and its name, and the tree looked through again on each such event. The process
// pid ending is an event too (through a pidfd; where there is none, it is looked at twice a second).
static int awaitWindow(Display* d, const char* name, pid_t pid, double seconds) {
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    int ended = int(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0 && errno == ESRCH) return 3;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (Window w = findWindow(d, root, name)) {
            printf("%lu\n", w);
            return 0;
        }
        bool seen = false;  // events already read: look through the tree again before waiting
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify) XSelectInput(d, e.xcreatewindow.window, PropertyChangeMask);
            seen = true;
        }
        if (seen) continue;
        double left = std::chrono::duration<double>(giveUp - std::chrono::steady_clock::now()).count();
        if (left <= 0) return 1;
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {ended, POLLIN, 0}};
        int wait = ended < 0 ? 500 : int(left * 1000) + 1;
        poll(fds, ended < 0 ? 1 : 2, wait);
        if (ended < 0 ? kill(pid, 0) != 0 && errno == ESRCH : (fds[1].revents & POLLIN) != 0) return 3;
        if (fds[0].revents & (POLLERR | POLLHUP)) return 1;
    }
}

// Windows come and go while they are looked through (SDL makes and drops windows as it starts): a
// request about one that is gone fails with BadWindow, which stands for "not this one" here, not
// for the end of the probe as Xlib's default handler would have it.
static int ignoreGoneWindows(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow) return 0;
    fprintf(stderr, "x11probe: X error %d on request %d\n", e->error_code, e->request_code);
    exit(4);
}

int main(int argc, char** argv) {
    if (argc < 3 && !(argc == 2 && strcmp(argv[1], "smooth-edges") == 0)) {
        fprintf(stderr,
                "usage: x11probe window NAME | await-window NAME PID SECONDS | close NAME | geometry NAME |\n"
                "       state NAME |\n"
                "       share R G B [TOLERANCE] | column-share X R G B [TOLERANCE] | column X Y N [W] |\n"
                "       smooth-edges\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "x11probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreGoneWindows);
    Window root = DefaultRootWindow(d);
    if (strcmp(argv[1], "await-window") == 0 && argc == 5)
        return awaitWindow(d, argv[2], pid_t(atol(argv[3])), atof(argv[4]));
    if (strcmp(argv[1], "geometry") == 0) {
        Window w = findWindow(d, root, argv[2]);
        XWindowAttributes a;
        if (!w || !XGetWindowAttributes(d, w, &a)) return 1;
        XSizeHints hints = {};
        long supplied = 0;
        bool fixed = XGetWMNormalHints(d, w, &hints, &supplied) && (hints.flags & PMinSize) &&
                     (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
                     hints.min_height == hints.max_height;
        printf("%d %d %s\n", a.width, a.height, fixed ? "fixed" : "resizable");
        return 0;
    }
    if (strcmp(argv[1], "state") == 0) {
        Window w = findWindow(d, root, argv[2]);
        if (!w) return 1;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                               &format, &count, &left, &data) != Success)
            return 1;
        for (unsigned long i = 0; format == 32 && i < count; i++) {
            char* name = XGetAtomName(d, reinterpret_cast<Atom*>(data)[i]);
            printf("%s\n", name ? name : "?");
            if (name) XFree(name);
        }
        if (data) XFree(data);
        return 0;
    }
    if (strcmp(argv[1], "window") == 0 || strcmp(argv[1], "close") == 0) {
        Window w = findWindow(d, root, argv[2]);
        if (!w) return 1;
        if (argv[1][0] == 'w') {
            printf("%lu\n", w);
            return 0;
        }
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XSync(d, False);
        return 0;
    }
    if (strcmp(argv[1], "column") == 0 && (argc == 5 || argc == 6)) {
        int x = atoi(argv[2]), y0 = atoi(argv[3]), n = atoi(argv[4]), width = argc == 6 ? atoi(argv[5]) : 1;
        XWindowAttributes a;
        XGetWindowAttributes(d, root, &a);
        if (x < 0 || width < 1 || x + width > a.width || y0 < 0 || n < 1 || y0 + n > a.height) return 2;
        XImage* image = XGetImage(d, root, x, y0, unsigned(width), unsigned(n), AllPlanes, ZPixmap);
        if (!image) return 1;
        std::vector<int> row(size_t(width), 0);
        for (int y = 0; y < n; y++) {
            for (int i = 0; i < width; i++) row[size_t(i)] = int((XGetPixel(image, i, y) >> 8) & 0xff);
            std::nth_element(row.begin(), row.begin() + width / 2, row.end());
            printf("%d\n", row[size_t(width / 2)]);
        }
        return 0;
    }
    if (strcmp(argv[1], "smooth-edges") == 0) {
        XWindowAttributes a;
        XGetWindowAttributes(d, root, &a);
        XImage* image = XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image) return 1;
        std::vector<uint8_t> rgb(size_t(a.width) * a.height * 3);
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < a.width; x++) {
                unsigned long p = XGetPixel(image, x, y);
                uint8_t* q = rgb.data() + (size_t(y) * a.width + x) * 3;
                q[0] = uint8_t(p >> 16), q[1] = uint8_t(p >> 8), q[2] = uint8_t(p);
            }
        edgecount e = countEdges(rgb.data(), a.width, a.height, 3);
        printf("%.4f %ld\n", e.share(), e.steps);
        return 0;
    }
    bool column = strcmp(argv[1], "column-share") == 0 && argc >= 6;
    if ((strcmp(argv[1], "share") == 0 && argc >= 5) || column) {
        char** colour = argv + (column ? 3 : 2);
        int want[3] = {atoi(colour[0]), atoi(colour[1]), atoi(colour[2])};
        int tolerance = colour[3] ? atoi(colour[3]) : 1;
        XWindowAttributes a;
        XGetWindowAttributes(d, root, &a);
        int x0 = column ? atoi(argv[2]) : 0, width = column ? 1 : a.width;
        if (x0 < 0 || x0 + width > a.width) return 2;
        XImage* image = XGetImage(d, root, x0, 0, width, a.height, AllPlanes, ZPixmap);
        if (!image) return 1;
        long match = 0;
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < width; x++) {
                unsigned long p = XGetPixel(image, x, y);
                int c[3] = {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
                bool near = true;
                for (int i = 0; i < 3; i++) near = near && abs(c[i] - want[i]) <= tolerance;
                match += near;
            }
        printf("%.4f\n", double(match) / (double(width) * a.height));
        return 0;
    }
    fprintf(stderr, "x11probe: unknown command %s\n", argv[1]);
    return 2;
}
