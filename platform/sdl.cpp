// Live platform backend on SDL2: a fullscreen window on the main display with an OpenGL
// compatibility context, the show's drawable as a framebuffer object, a monotonic clock, and Escape
// and the mouse buttons read from SDL's events.
//
// The desktop keeps its own resolution (no mode switch). The drawable is the 1024 × 768 picture at
// the render scale that fills the screen's height (its width where the screen is narrower than 4:3),
// so the show draws at the screen's own resolution and swapBuffers copies it pixel for pixel,
// letterboxed 4:3 on black. On a software renderer, or where the GL cannot hold a drawable or a
// texture that large, the scale falls back (drawableNote says to what) and the picture is scaled to
// fit instead. From scale 1.5 on the drawable is multisampled where the GL offers it. Swaps wait for
// the retrace where the swap interval can be set; where it cannot (or swaps turn out not to wait),
// the loop sleeps to the refresh deadline instead, so it never spins. A window close request and
// the end signals (platform/signals.cpp) count as Escape.
#include "platform/live.h"
#include "platform/platform.h"
#include "platform/scale.h"
#include "platform/signals.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

// What the program asked for, before openDisplay (platform/live.h); kept from display to display.
struct asked {
    int windowed = 0;
    int windowWidth = 0, windowHeight = 0;  // 0: the 1024 × 768 window of setLiveWindowed
    float scale = pickScale;
    int multisampling = 1;
};
static asked options;

// Everything an open display holds: openDisplay fills it, closeDisplay (and a failed open) gives
// back what it holds and resets it as a whole.
struct livedisplay {
    bool videoStarted = false;  // SDL's video and events
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The show draws into framebuffer; when it is multisampled, resolved is the plain copy of its
    // colour that glCopyTexImage2D and the present read.
    GLuint framebuffer = 0, colourBuffer = 0, depthStencilBuffer = 0;
    GLuint resolved = 0, resolvedColour = 0;
    float scale = 1;  // of the drawable
    int width = displayWidth, height = displayHeight, samples = 0;
    std::string note;  // why the scale fell back, or empty
    // Pacing: swaps wait for the retrace, or the loop sleeps to the refresh deadline itself.
    bool paced = false;
    int64_t refreshNs = 16666667;
    int64_t deadlineNs = 0;
    int64_t lastSwapNs = 0;
    int fastSwaps = 0;  // swaps in a row that returned well before a refresh
    // Input, from SDL's events: held now, and pressed since the previous poll.
    int escapeHeld = 0, escapePressed = 0;
    int buttonsHeld = 0, buttonPressed = 0;
    int quitRequested = 0;  // the window's close
    // The warm-up's drawable, while it draws (beginRehearsal): framebuffers of the show's formats
    // and samples, 64 × 48 pixels, in the show's place (so readyForCopy resolves them); the show's
    // own wait in shows.
    bool rehearsing = false;
    struct drawable {
        GLuint framebuffer, colourBuffer, depthStencilBuffer, resolved, resolvedColour;
        int width, height;
    } shows = {};
};
static livedisplay live;

// The context's framebuffer entry points, loaded as the drawable is made.
struct framebufferapi {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample;  // null where there is none
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
};
static framebufferapi fbo;

static int64_t nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

static const int64_t clockOriginNs = nowNs();  // static initialisation: near program start

static std::string failure;  // why the display could not be opened, kept past the reset

static void releaseDisplay();

// Gives back whatever was made and returns the reason: what failed and SDL's own words.
static const char* failed(const char* what) {
    failure = std::string(what) + ": " + SDL_GetError();
    releaseDisplay();
    return failure.c_str();
}

// The X server gone (killed, or its connection cut): Xlib would print two lines of its own and exit
// from inside whatever call noticed. The program says so in its own line instead and ends at once
// with status 1: the display went with the server, so there is nothing left to give back, and
// nothing that runs at exit may touch the connection again.
static char displayLost[160];

static int onDisplayLost(Display*) {
    ssize_t written = write(STDERR_FILENO, displayLost, strlen(displayLost));
    (void)written;
    _exit(1);
}

static void endWithTheDisplay(const char* name) {
    std::snprintf(displayLost, sizeof displayLost, "paperlantern: the X display %s went away\n", name);
    XSetIOErrorHandler(onDisplayLost);
    // A write into the socket of a server that has just gone raises SIGPIPE, which would end the
    // program silently (status 141) before Xlib sees the broken pipe and calls the handler above.
    // Ignored, the write fails with EPIPE and the handler says what happened.
    signal(SIGPIPE, SIG_IGN);
}

// Mesa's GLX speaks to the server through xcb, not Xlib: a server that goes while the window and
// its context are being made (a stretch of some 30 ms) leaves GLX reading a reply that never came,
// and the program would die of SIGSEGV with no word before Xlib's handler is ever called. While
// the display is opened, a fault with the connection to the server hung up is that: the same line
// and status 1. Any other fault ends the program as it always would (the handler steps aside and
// the fault happens again).
static struct sigaction faultBefore;

// The connection to the X server is the socket whose peer is a server's socket in .X11-unix (a
// path or Linux's abstract name of the same path); the server gone, it has hung up.
static bool serverHungUp() {
    for (int fd = 3; fd < 1024; fd++) {
        sockaddr_un peer = {};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX)
            continue;
        const char* path = peer.sun_path[0] ? peer.sun_path : peer.sun_path + 1;
        if (!strstr(path, "/.X11-unix/X")) continue;
        pollfd connection = {fd, POLLIN | POLLRDHUP, 0};
        if (poll(&connection, 1, 0) == 1 && (connection.revents & (POLLHUP | POLLRDHUP | POLLERR)))
            return true;
    }
    return false;
}

static void onFaultWhileOpening(int) {
    if (serverHungUp()) onDisplayLost(nullptr);
    signal(SIGSEGV, SIG_DFL);
}

static void watchOpening() {
    struct sigaction fault = {};
    fault.sa_handler = onFaultWhileOpening;
    sigaction(SIGSEGV, &fault, &faultBefore);
}

static void openingDone() { sigaction(SIGSEGV, &faultBefore, nullptr); }

template <typename f>
static bool load(f& function, const char* name) {
    function = reinterpret_cast<f>(SDL_GL_GetProcAddress(name));
    if (!function) SDL_SetError("%s is missing", name);
    return function != nullptr;
}

// One renderbuffer of the drawable's size, with samples per pixel (0: plain).
static GLuint renderbuffer(GLenum format, int sampleCount) {
    GLuint name = 0;
    fbo.genRenderbuffers(1, &name);
    fbo.bindRenderbuffer(GL_RENDERBUFFER, name);
    if (sampleCount > 0)
        fbo.renderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, format, live.width, live.height);
    else
        fbo.renderbufferStorage(GL_RENDERBUFFER, format, live.width, live.height);
    return name;
}

static void deleteDrawable();

// The framebuffers of the drawable's size and samples; false, with nothing left made, when the GL
// cannot complete them.
static bool buildDrawable() {
    livedisplay& d = live;
    d.colourBuffer = renderbuffer(GL_RGBA8, d.samples);
    d.depthStencilBuffer = renderbuffer(GL_DEPTH24_STENCIL8, d.samples);
    fbo.genFramebuffers(1, &d.framebuffer);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, d.framebuffer);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.colourBuffer);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d.depthStencilBuffer);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d.depthStencilBuffer);
    bool complete = fbo.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && d.samples) {
        d.resolvedColour = renderbuffer(GL_RGBA8, 0);
        fbo.genFramebuffers(1, &d.resolved);
        fbo.bindFramebuffer(GL_FRAMEBUFFER, d.resolved);
        fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.resolvedColour);
        complete = fbo.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        fbo.bindFramebuffer(GL_FRAMEBUFFER, d.framebuffer);
    }
    while (glGetError() != GL_NO_ERROR) {}  // an out-of-memory storage leaves its error behind
    if (complete) return true;
    deleteDrawable();  // the sizes stay, for the caller's next try
    fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
}

// The drawable's numbers at scale s: its sides 1024 s and 768 s.
static void setDrawableSize(float s) {
    live.scale = s;
    live.width = scaledLength(displayWidth, s);
    live.height = scaledLength(displayHeight, s);
}

// The render scale for a window whose drawable is windowW × windowH pixels, kept to what the GL
// allows; note says why when it is less than the window called for.
static void chooseScale(int windowW, int windowH, const gllimits& limits, const char* renderer) {
    float wanted = options.scale > 0 ? options.scale : fillingScale(windowW, windowH);
    float scale = wanted;
    const char* why = "";
    char limit[96] = "";
    if (options.scale == pickScale && scale > 1 && softwareRenderer(renderer)) {
        scale = 1;
        why = "is a software renderer";
    }
    const char* limitedBy = "";
    float allowed = largestAllowedScale(scale, limits, &limitedBy);
    if (allowed < scale) {
        scale = allowed < 1 ? 1 : allowed;  // down to 1, which every GL the show runs on can hold
        std::snprintf(limit, sizeof limit, "cannot hold more (%s)", limitedBy);
        why = limit;
    }
    live.note.clear();
    if (*why) {
        char line[400];
        std::snprintf(line, sizeof line, "drawing at scale %g (%d x %d), not %g: %s %s", double(scale),
                      scaledLength(displayWidth, scale), scaledLength(displayHeight, scale), double(wanted),
                      renderer ? renderer : "the GL", why);
        live.note = line;
    }
    setDrawableSize(scale);
}

// The show's drawable: a framebuffer object with colour, depth and stencil at the render scale,
// multisampled from scale 1.5 on where the GL offers it, with a plain one to resolve into.
static const char* makeDrawable() {
    bool found = load(fbo.genFramebuffers, "glGenFramebuffers") &&
                 load(fbo.bindFramebuffer, "glBindFramebuffer") &&
                 load(fbo.deleteFramebuffers, "glDeleteFramebuffers") &&
                 load(fbo.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                 load(fbo.checkFramebufferStatus, "glCheckFramebufferStatus") &&
                 load(fbo.genRenderbuffers, "glGenRenderbuffers") &&
                 load(fbo.bindRenderbuffer, "glBindRenderbuffer") &&
                 load(fbo.deleteRenderbuffers, "glDeleteRenderbuffers") &&
                 load(fbo.renderbufferStorage, "glRenderbufferStorage") &&
                 load(fbo.blitFramebuffer, "glBlitFramebuffer");
    if (!found) return failed("OpenGL has no framebuffer objects");
    load(fbo.renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    SDL_ClearError();

    int windowW = 0, windowH = 0;
    SDL_GL_GetDrawableSize(live.window, &windowW, &windowH);
    gllimits limits = currentGlLimits();
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits.renderbuffer);
    chooseScale(windowW, windowH, limits, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    bool multisampled = options.multisampling && live.scale >= multisampleScale &&
                        fbo.renderbufferStorageMultisample && limits.samples >= multisampleCount;
    live.samples = multisampled ? multisampleCount : 0;

    // What the limits allow may still not fit the memory: without samples, then at scale 1.
    bool complete = buildDrawable();
    if (!complete && live.samples) {
        live.samples = 0;
        complete = buildDrawable();
    }
    if (!complete && live.scale != 1) {
        float wanted = live.scale;
        setDrawableSize(1);
        complete = buildDrawable();
        char line[200];
        std::snprintf(line, sizeof line, "drawing at scale 1 (1024 x 768), not %g: no framebuffer of %d x %d",
                      double(wanted), scaledLength(displayWidth, wanted),
                      scaledLength(displayHeight, wanted));
        live.note = line;
    }
    if (!complete) {
        SDL_SetError("the %d x %d framebuffer is incomplete", live.width, live.height);
        return failed("no OpenGL drawable");
    }
    // Draws, glReadPixels and glCopyTexImage2D all go to the show's drawable from here on.
    glViewport(0, 0, live.width, live.height);
    return nullptr;
}

// On X11 SDL's fullscreen-desktop window, once mapped, asks the window manager for the fullscreen
// state and then waits up to 100 ms for the window's geometry to change, which it never does for a
// window already the screen's size, nor where there is no manager (Xvfb): 100 ms of every start-up
// before the first picture. The show's window is made the screen's size and borderless instead,
// with the fullscreen state set on it before it is mapped, which is how a manager learns it for a
// new window (the same property SDL sets).
static void askForFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* x = info.info.x11.display;
    Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    Atom fullscreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(x, info.info.x11.window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullscreen), 1);
}

static const char* openWindow();

// SDL's video and events started. On X11 SDL opens an input method for text input in the locale of
// the environment, and Xlib reads and parses that locale's compose table for it (some 20 ms of the
// start-up for a UTF-8 locale, against 1 to 5 for C). The show reads no text, only Escape and the
// mouse buttons, which come as keys and buttons whatever the input method: SDL starts with the C
// locale in the environment, which is given back as it was right after.
static bool startVideo() {
    const char* was = getenv("LC_ALL");
    std::string before = was ? was : "";
    setenv("LC_ALL", "C", 1);
    bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (was)
        setenv("LC_ALL", before.c_str(), 1);
    else
        unsetenv("LC_ALL");
    return started;
}

const char* openDisplay() {
    if (live.window) return nullptr;
    const char* x11 = getenv("DISPLAY");
    bool watched = x11 && *x11 && !(getenv("WAYLAND_DISPLAY") && *getenv("WAYLAND_DISPLAY"));
    if (watched) watchOpening();
    const char* why = openWindow();
    if (watched) openingDone();
    return why;
}

static const char* openWindow() {
    // Real displays only: SDL would otherwise fall back to its invisible offscreen driver.
    const char* x11 = getenv("DISPLAY");
    bool wayland = getenv("WAYLAND_DISPLAY") && *getenv("WAYLAND_DISPLAY");
    if (!getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "wayland,x11,KMSDRM" : "x11,KMSDRM");
    // The end signals have handlers of ours from the program's start (SDL's own would go back to
    // the default at closeDisplay).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (x11 && *x11 && !wayland) endWithTheDisplay(x11);  // from the connection's first request on
    if (!startVideo()) {
        if (x11 && *x11) {
            std::string why = SDL_GetError();
            SDL_SetError("cannot open the X display %s (%s)", x11, why.c_str());
        } else if (!wayland)
            SDL_SetError("DISPLAY is not set and there is no other display to use");
        return failed("no display");
    }
    live.videoStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The window only receives the finished picture: the show draws into a framebuffer of its own
    // with alpha, depth and stencil. The window's buffer has none of them: with an alpha channel a
    // compositor could let the desktop show through where the show's alpha is below 1.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    const int mainDisplay = 0;
    SDL_DisplayMode desktop = {};
    if (SDL_GetDesktopDisplayMode(mainDisplay, &desktop) != 0) return failed("no display");
    const asked& o = options;
    int w = !o.windowed ? desktop.w : o.windowWidth > 0 ? o.windowWidth : displayWidth;
    int h = !o.windowed ? desktop.h : o.windowHeight > 0 ? o.windowHeight : displayHeight;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool fullscreenByState = !o.windowed && driver && std::strcmp(driver, "x11") == 0;
    Uint32 flags = SDL_WINDOW_OPENGL | (o.windowed          ? SDL_WINDOW_RESIZABLE
                                        : fullscreenByState ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN
                                                            : SDL_WINDOW_FULLSCREEN_DESKTOP);
    live.window = SDL_CreateWindow("paper lantern", SDL_WINDOWPOS_CENTERED_DISPLAY(mainDisplay),
                                   SDL_WINDOWPOS_CENTERED_DISPLAY(mainDisplay), w, h, flags);
    if (!live.window) return failed("no OpenGL window");
    if (fullscreenByState) {
        askForFullscreen(live.window);
        SDL_ShowWindow(live.window);
    }
    live.context = SDL_GL_CreateContext(live.window);
    if (!live.context) return failed("no OpenGL 2.1 compatibility context");
    if (SDL_GL_MakeCurrent(live.window, live.context) != 0) return failed("no OpenGL context");
    if (!o.windowed) SDL_ShowCursor(SDL_DISABLE);
    if (const char* why = makeDrawable()) return why;

    if (desktop.refresh_rate > 0) live.refreshNs = 1000000000 / desktop.refresh_rate;
    live.paced = SDL_GL_SetSwapInterval(1) != 0 || SDL_GL_GetSwapInterval() != 1;
    live.lastSwapNs = live.deadlineNs = nowNs();
    return nullptr;
}

// The framebuffers and renderbuffers of the drawable deleted (names are nonzero only once the entry
// points are loaded).
static void deleteDrawable() {
    for (GLuint* f : {&live.framebuffer, &live.resolved}) {
        if (*f) fbo.deleteFramebuffers(1, f);
        *f = 0;
    }
    for (GLuint* r : {&live.colourBuffer, &live.depthStencilBuffer, &live.resolvedColour}) {
        if (*r) fbo.deleteRenderbuffers(1, r);
        *r = 0;
    }
}

static void takeDrawable(const livedisplay::drawable& d) {
    live.framebuffer = d.framebuffer;
    live.colourBuffer = d.colourBuffer;
    live.depthStencilBuffer = d.depthStencilBuffer;
    live.resolved = d.resolved;
    live.resolvedColour = d.resolvedColour;
    live.width = d.width;
    live.height = d.height;
}

bool beginRehearsal() {
    livedisplay& d = live;
    if (!d.context || d.rehearsing) return false;
    d.shows = {d.framebuffer, d.colourBuffer, d.depthStencilBuffer, d.resolved, d.resolvedColour,
               d.width,       d.height};
    takeDrawable({0, 0, 0, 0, 0, 64, 48});
    if (!buildDrawable()) {
        takeDrawable(d.shows);
        fbo.bindFramebuffer(GL_FRAMEBUFFER, d.framebuffer);
        return false;
    }
    d.rehearsing = true;
    return true;
}

void endRehearsal() {
    livedisplay& d = live;
    if (!d.rehearsing) return;
    deleteDrawable();
    takeDrawable(d.shows);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, d.framebuffer);
    d.rehearsing = false;
}

// Whatever the display holds given back in the reverse order of openDisplay, at any point of it,
// and the state reset as a whole. The audio, if any, plays on: it is the music's.
static void releaseDisplay() {
    if (live.context) {
        endRehearsal();
        deleteDrawable();
        SDL_GL_MakeCurrent(live.window, nullptr);
        SDL_GL_DeleteContext(live.context);
    }
    if (live.window) SDL_DestroyWindow(live.window);
    if (live.videoStarted) {
        SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    live = livedisplay();
}

void closeDisplay() {
    if (live.window) releaseDisplay();
}

// Sleeps to the next refresh deadline; a late frame starts the count anew rather than racing ahead.
static void pace() {
    live.deadlineNs += live.refreshNs;
    int64_t now = nowNs();
    if (live.deadlineNs < now - live.refreshNs) live.deadlineNs = now;
    timespec until = {time_t(live.deadlineNs / 1000000000), long(live.deadlineNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
}

// One rectangle of the window cleared, where it has any area; the scissor test is on.
static void clearBar(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    glScissor(x, y, w, h);
    glClear(GL_COLOR_BUFFER_BIT);
}

void swapBuffers() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(live.window, &w, &h);
    // The largest 4:3 rectangle that fits, centred; the rest is black.
    int fitW = w, fitH = int(int64_t(w) * displayHeight / displayWidth);
    if (fitH > h) {
        fitH = h;
        fitW = int(int64_t(h) * displayWidth / displayHeight);
    }
    int x = (w - fitW) / 2, y = (h - fitH) / 2;

    // Only state the show does not rely on keeping is touched; the clear colour and the scissor test
    // and box are restored.
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glDisable(GL_SCISSOR_TEST);
    readyForCopy();  // multisampled: the samples resolved, and the present reads the plain copy
    fbo.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Black bars where the picture does not reach, cleared alone: on a software renderer with two
    // threads a clear of the whole 1920 x 1080 window took 3.3 ms a frame, the bars alone 1.0.
    glClearColor(0, 0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    clearBar(0, 0, x, h);                       // left
    clearBar(x + fitW, 0, w - x - fitW, h);     // right
    clearBar(x, 0, fitW, y);                    // below
    clearBar(x, y + fitH, fitW, h - y - fitH);  // above
    glDisable(GL_SCISSOR_TEST);
    // Pixel for pixel where the drawable is the size the window calls for; scaled to fit otherwise.
    fbo.blitFramebuffer(0, 0, live.width, live.height, x, y, x + fitW, y + fitH, GL_COLOR_BUFFER_BIT,
                        fitW == live.width && fitH == live.height ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(live.window);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, live.framebuffer);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);

    if (!live.paced) {
        // A swap interval that was accepted but does not wait: 30 quick swaps in a row decide it.
        int64_t now = nowNs();
        live.fastSwaps = now - live.lastSwapNs < live.refreshNs / 2 ? live.fastSwaps + 1 : 0;
        live.lastSwapNs = now;
        if (live.fastSwaps >= 30) {
            live.paced = true;
            live.deadlineNs = now;
        }
    }
    if (live.paced) pace();
}

void setLiveWindowed(int w) { options.windowed = w; }
void setLiveWindowSize(int w, int h) {
    options.windowed = 1;
    options.windowWidth = w;
    options.windowHeight = h;
}
void setLiveScale(float s) { options.scale = s; }
void setLiveMultisampling(int on) { options.multisampling = on; }

float drawableScale() { return live.scale; }
int drawableWidth() { return live.width; }
int drawableHeight() { return live.height; }
int drawableSamples() { return live.samples; }
const char* drawableNote() { return live.note.empty() ? nullptr : live.note.c_str(); }

void readyForCopy() {
    if (!live.samples) return;
    // The samples resolved into the plain framebuffer, which the copy then reads; drawing goes on
    // into the multisampled one.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    fbo.bindFramebuffer(GL_READ_FRAMEBUFFER, live.framebuffer);
    fbo.bindFramebuffer(GL_DRAW_FRAMEBUFFER, live.resolved);
    fbo.blitFramebuffer(0, 0, live.width, live.height, 0, 0, live.width, live.height, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    fbo.bindFramebuffer(GL_DRAW_FRAMEBUFFER, live.framebuffer);
    fbo.bindFramebuffer(GL_READ_FRAMEBUFFER, live.resolved);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

int clockMs() { return int((nowNs() - clockOriginNs) / 1000000); }
double refreshPeriodMs() { return double(live.refreshNs) / 1e6; }
double exactClockMs() { return double(nowNs() - clockOriginNs) / 1e6; }

// Drains SDL's event queue into held states and presses since the previous poll.
static void pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE) live.escapeHeld = live.escapePressed = 1;
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE) live.escapeHeld = 0;
            break;
        case SDL_MOUSEBUTTONDOWN:
            live.buttonsHeld |= 1 << (e.button.button & 31);
            live.buttonPressed = 1;
            break;
        case SDL_MOUSEBUTTONUP: live.buttonsHeld &= ~(1 << (e.button.button & 31)); break;
        case SDL_QUIT:  // the window's close
            live.quitRequested = 1;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) live.quitRequested = 1;
            break;
        }
    }
}

int keyDown(int code) {
    pollEvents();
    if (code != escapeKey) return 0;  // the show asks for Escape only
    int down = live.escapeHeld || live.escapePressed || live.quitRequested || caughtSignal();
    live.escapePressed = 0;
    return down;
}

int mouseButtonDown() {
    pollEvents();
    int down = live.buttonsHeld != 0 || live.buttonPressed;
    live.buttonPressed = 0;
    return down;
}

int endRequested() {
    if (live.window) pollEvents();
    return live.quitRequested || caughtSignal();
}

int endSignal() { return caughtSignal(); }
