// Offscreen platform backend: EGL surfaceless (Mesa llvmpipe), a pbuffer of the picture at the
// render scale asked for, a virtual clock and no input. Implements the platform layer for tests and
// paperlantern-tool; it has no window, no vertical retrace and no keyboard or mouse (keyDown and
// mouseButtonDown are always 0).
#include "platform/offscreen.h"
#include "platform/platform.h"
#include "platform/scale.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static EGLDisplay display = EGL_NO_DISPLAY;
static EGLSurface surface = EGL_NO_SURFACE;
static EGLContext context = EGL_NO_CONTEXT;

static frameSink sink = nullptr;
static void* sinkUser = nullptr;
static int frameRate = 60;
static double clockOrigin = 0.0;  // virtual ms at the last clock or rate change
static int framesSinceOrigin = 0;
static int frames = 0;               // frames presented in the whole run
static std::vector<uint8_t> pixels;  // the frame handed over, pixelsWidth × pixelsHeight
static int pixelsWidth = 0, pixelsHeight = 0;

static float scaleAsked = 1;  // for the next display
static int multisampling = 1;
static float scale = 1;  // of the open display
static int width = displayWidth, height = displayHeight, samples = 0;
static int frameWidth = 0, frameHeight = 0;  // of the frames handed over; 0: the drawable's

// The lagged read-back: two pixel buffer objects of the frame's size, the frame in flight in one.
static bool lagged = false;
static GLuint packBuffers[2] = {0, 0};
static int packWidth = 0, packHeight = 0;  // of the frames the buffers hold
static int nextBuffer = 0;
struct inflight {
    bool waiting = false;
    GLuint buffer = 0;
    int frame = 0;
    frameSink sink = nullptr;
    void* user = nullptr;
};
static inflight pending;
static PFNGLGENBUFFERSPROC genBuffers;
static PFNGLDELETEBUFFERSPROC deleteBuffers;
static PFNGLBINDBUFFERPROC bindBuffer;
static PFNGLBUFFERDATAPROC bufferData;
static PFNGLMAPBUFFERRANGEPROC mapBufferRange;
static PFNGLUNMAPBUFFERPROC unmapBuffer;

static std::string failure;  // why the display could not be opened

// Gives back whatever was made and returns the reason.
static const char* failed(const char* why) {
    failure = std::string("no offscreen GL: ") + why;
    closeDisplay();
    return failure.c_str();
}

const char* openDisplay() {
    if (context != EGL_NO_CONTEXT) return nullptr;
    auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!getPlatformDisplay) return failed("EGL has no eglGetPlatformDisplayEXT");
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return failed("cannot initialise the surfaceless EGL display");
    // Multisampled where the scale calls for it and a config offers it, else plain.
    EGLConfig config;
    EGLint configCount = 0;
    int wantedSamples = multisampling && scaleAsked >= multisampleScale ? multisampleCount : 0;
    for (int tries = wantedSamples ? 2 : 1; tries > 0 && configCount < 1; tries--) {
        samples = tries == 2 ? wantedSamples : 0;
        // clang-format off
        const EGLint configAttributes[] = {
            EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
            EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
            EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
            EGL_SAMPLE_BUFFERS, samples ? 1 : 0, EGL_SAMPLES, samples, EGL_NONE};
        // clang-format on
        if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount)) configCount = 0;
    }
    if (configCount < 1) return failed("no RGBA8 pbuffer config with depth 24 and stencil 8");

    // The drawable and the feedback texture must fit what EGL and the GL allow: a context on a
    // small pbuffer tells the GL's limits first.
    if (!eglBindAPI(EGL_OPENGL_API)) return failed("EGL has no desktop OpenGL");
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);  // compatibility profile
    if (context == EGL_NO_CONTEXT) return failed("cannot create an OpenGL context");
    const EGLint probeAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, probeAttributes);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
        return failed("cannot make the context current");
    gllimits limits = currentGlLimits();
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &limits.surfaceWidth);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &limits.surfaceHeight);
    const char* limitedBy = "";
    float allowed = largestAllowedScale(scaleAsked, limits, &limitedBy);
    if (allowed < scaleAsked) {
        char why[200];
        std::snprintf(why, sizeof why, "scale %g is more than %s allows (at most scale %g, %d x %d)",
                      double(scaleAsked), limitedBy, double(allowed), scaledLength(displayWidth, allowed),
                      scaledLength(displayHeight, allowed));
        return failed(why);
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);

    scale = scaleAsked;
    width = scaledLength(displayWidth, scale);
    height = scaledLength(displayHeight, scale);
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        char why[80];
        std::snprintf(why, sizeof why, "cannot create the %d x %d pbuffer", width, height);
        return failed(why);
    }
    if (!eglMakeCurrent(display, surface, surface, context)) return failed("cannot make the context current");
    glViewport(0, 0, width, height);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    return nullptr;
}

void closeDisplay() {
    if (context != EGL_NO_CONTEXT) {
        flushFrames();
        if (packBuffers[0]) deleteBuffers(2, packBuffers);
    }
    packBuffers[0] = packBuffers[1] = 0;
    packWidth = packHeight = 0;
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglTerminate(display);
    }
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
    display = EGL_NO_DISPLAY;
    // The next display starts a run of its own at virtual time 0; the rate, the sink and the scale
    // asked for stay.
    scale = 1;
    width = displayWidth;
    height = displayHeight;
    samples = 0;
    clockOrigin = 0;
    framesSinceOrigin = 0;
    frames = 0;
}

// The frames handed over: the drawable, or the frame size with the drawable centred on black.
struct framebox {
    int w, h;   // of the frame
    size_t at;  // byte offset of the drawable's first pixel in it
};
static framebox frameBox() {
    bool boxed = frameWidth >= width && frameHeight >= height;
    int w = boxed ? frameWidth : width, h = boxed ? frameHeight : height;
    return {w, h, (size_t((h - height) / 2) * w + size_t((w - width) / 2)) * 4};
}

// Reads the drawable into the frame at `into` (memory, or an offset into the bound pack buffer).
static void readDrawable(const framebox& box, void* into) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, box.w);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, into);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// Starts the read-back of the finished frame into a pixel buffer object; it completes as the GL
// gets to it, behind whatever the show issues next.
static void startReadback() {
    framebox box = frameBox();
    if (!packBuffers[0]) {
        auto address = [](const char* name) { return eglGetProcAddress(name); };
        genBuffers = (PFNGLGENBUFFERSPROC)address("glGenBuffers");
        deleteBuffers = (PFNGLDELETEBUFFERSPROC)address("glDeleteBuffers");
        bindBuffer = (PFNGLBINDBUFFERPROC)address("glBindBuffer");
        bufferData = (PFNGLBUFFERDATAPROC)address("glBufferData");
        mapBufferRange = (PFNGLMAPBUFFERRANGEPROC)address("glMapBufferRange");
        unmapBuffer = (PFNGLUNMAPBUFFERPROC)address("glUnmapBuffer");
        genBuffers(2, packBuffers);
    }
    if (box.w != packWidth || box.h != packHeight) {
        std::vector<uint8_t> black(size_t(box.w) * box.h * 4, 0);  // the bars, never written again
        for (GLuint b : packBuffers) {
            bindBuffer(GL_PIXEL_PACK_BUFFER, b);
            bufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(black.size()), black.data(), GL_STREAM_READ);
        }
        packWidth = box.w;
        packHeight = box.h;
    }
    GLuint buffer = packBuffers[nextBuffer];
    nextBuffer = 1 - nextBuffer;
    bindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    readDrawable(box, reinterpret_cast<void*>(box.at));
    bindBuffer(GL_PIXEL_PACK_BUFFER, 0);  // the show's own reads go to memory as before
    pending = {true, buffer, frames, sink, sinkUser};
}

void flushFrames() {
    if (!pending.waiting) return;
    inflight f = pending;
    pending = inflight();
    bindBuffer(GL_PIXEL_PACK_BUFFER, f.buffer);
    size_t bytes = size_t(packWidth) * packHeight * 4;
    const void* rgba = mapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
    if (rgba && f.sink) f.sink(static_cast<const uint8_t*>(rgba), packWidth, packHeight, f.frame, f.user);
    unmapBuffer(GL_PIXEL_PACK_BUFFER);
    bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void setReadbackLag(bool lag) {
    if (!lag && context != EGL_NO_CONTEXT) flushFrames();
    lagged = lag;
}

void swapBuffers() {
    if (lagged && context != EGL_NO_CONTEXT) {
        // The frame before goes to its sink once this one's read-back is on its way.
        inflight before = pending;
        pending = inflight();
        if (sink) startReadback();
        inflight started = pending;
        pending = before;
        flushFrames();
        pending = started;
    } else if (sink) {
        // The drawable read straight into the middle of the frame; the bars around it stay black.
        framebox box = frameBox();
        if (box.w != pixelsWidth || box.h != pixelsHeight) pixels.assign(size_t(box.w) * box.h * 4, 0);
        pixelsWidth = box.w;
        pixelsHeight = box.h;
        readDrawable(box, pixels.data() + box.at);
        sink(pixels.data(), box.w, box.h, frames, sinkUser);
    }
    frames = frames + 1;
    framesSinceOrigin = framesSinceOrigin + 1;
}

// Frame n after the origin is shown at n / rate seconds past it.
double exactClockMs() { return clockOrigin + framesSinceOrigin * 1000.0 / frameRate; }
int clockMs() { return int(std::floor(exactClockMs())); }
int keyDown(int) { return 0; }
int mouseButtonDown() { return 0; }
int endRequested() { return 0; }
int endSignal() { return 0; }

void setFrameSink(frameSink s, void* user) {
    sink = s;
    sinkUser = user;
}

void setFrameRate(int framesPerSecond) {
    clockOrigin = exactClockMs();
    framesSinceOrigin = 0;
    frameRate = framesPerSecond;
}

void setClockMs(double ms) {
    clockOrigin = ms;
    framesSinceOrigin = 0;
}

double refreshPeriodMs() { return 1000.0 / frameRate; }  // one frame of the chosen rate
int framesPresented() { return frames; }

void setDrawableScale(float s) { scaleAsked = s; }
void setMultisampling(int on) { multisampling = on; }
void setFrameSize(int w, int h) {
    frameWidth = w;
    frameHeight = h;
}
float drawableScale() { return scale; }
int drawableWidth() { return width; }
int drawableHeight() { return height; }
int drawableSamples() { return samples; }
const char* drawableNote() { return nullptr; }  // a scale it cannot draw is refused instead
void readyForCopy() {}  // a multisampled pbuffer is copied from as it is: the GL resolves it
