// x11probe: what the end-to-end tests need to see and do on the X display in DISPLAY.
//   x11probe ready                succeeds once the display takes connections
//   x11probe window NAME          prints the id of the mapped top-level window called NAME, or fails
//   x11probe close NAME           asks that window to close, as a window manager does (WM_DELETE_WINDOW)
//   x11probe share R G B [TOL]    prints the share of screen pixels within TOL (default 1) of R G B
//   x11probe column-share X R G B [TOL]   the same for the one column of pixels at X
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "ready") == 0) {
        Display* d = XOpenDisplay(nullptr);
        if (d) XCloseDisplay(d);
        return d ? 0 : 1;
    }
    if (argc < 3) {
        fprintf(stderr,
                "usage: x11probe ready | window NAME | close NAME | share R G B [TOLERANCE] |\n"
                "       column-share X R G B [TOLERANCE]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "x11probe: cannot open the display\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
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
