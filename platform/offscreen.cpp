// Offscreen platform backend: EGL surfaceless (Mesa llvmpipe), a pbuffer of the picture at the
// render scale asked for, a virtual clock and no input. Implements the platform layer for tests and
// paperlantern-tool; it has no window, no vertical retrace and no keyboard or mouse (keyDown and
// mouseButtonDown are always 0).
//
// Multisampled drawing goes into a framebuffer object with 4 samples a pixel, resolved into the
// pbuffer for every read: Mesa's surfaceless EGL offers multisampled configs, but its pbuffers made
// from them draw one sample a pixel, with every edge stair-stepped.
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
#include <utility>
#include <vector>

// What the caller set: kept from display to display.
static frameSink sink = nullptr;
static void* sinkUser = nullptr;
static int frameRate = 60;
static float scaleAsked = 1;  // for the next display
static int multisampling = 1;
static int frameWidth = 0, frameHeight = 0;  // of the frames handed over; 0: the drawable's
static bool lagged = false;                  // the read-back of frame n waits until frame n + 1

// A frame read back into a pixel buffer object and not yet handed to its sink.
struct inflight {
    bool waiting = false;
    GLuint buffer = 0;
    int frame = 0;
    frameSink sink = nullptr;
    void* user = nullptr;
};

// Everything an open display holds, and the virtual clock of its run: openDisplay fills it,
// closeDisplay (and a failed open) gives back what it holds and resets it as a whole, so that the
// next display starts a run of its own at virtual time 0.
struct offscreendisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    EGLConfig config = nullptr;  // the pbuffer's
    float scale = 1;
    int width = displayWidth, height = displayHeight, samples = 0;
    gllimits limits;  // what the GL and EGL allow a drawable
    // The virtual clock: frame n after the origin is shown at n / frameRate seconds past it.
    double clockOrigin = 0.0;  // virtual ms at the last clock or rate change
    int framesSinceOrigin = 0;
    int frames = 0;  // frames presented in the whole run
    // The frame handed over without a lag, pixelsWidth × pixelsHeight.
    std::vector<uint8_t> pixels;
    int pixelsWidth = 0, pixelsHeight = 0;
    // The lagged read-back: two pixel buffer objects of the frame's size, the frame in flight in one.
    GLuint packBuffers[2] = {0, 0};
    int packWidth = 0, packHeight = 0;  // of the frames the buffers hold
    int nextBuffer = 0;
    inflight pending;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLMAPBUFFERRANGEPROC mapBufferRange = nullptr;
    PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;
    // The multisampled drawable, where there is one (0 otherwise): draws go to it, and readyForCopy
    // resolves its samples into the pbuffer, which every read then reads.
    GLuint samplesFramebuffer = 0, samplesColour = 0, samplesDepthStencil = 0;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    // The warm-up's drawable while it draws (beginRehearsal): a small pbuffer of the same config,
    // with a multisampled framebuffer of its size where the show's has one. The show's own sizes and
    // samples wait in shows meanwhile.
    EGLSurface rehearsal = EGL_NO_SURFACE;
    struct drawable {
        int width, height;
        GLuint framebuffer, colour, depthStencil;
    } shows = {};
};
static offscreendisplay pbuffer;

static std::string failure;  // why the display could not be opened

// Gives back whatever was made and returns the reason.
static const char* failed(const char* why) {
    failure = std::string("no offscreen GL: ") + why;
    closeDisplay();
    return failure.c_str();
}

template <typename f>
static bool load(f& function, const char* name) {
    function = reinterpret_cast<f>(eglGetProcAddress(name));
    return function != nullptr;
}

// The multisampled framebuffer and its renderbuffers deleted; draws go to the pbuffer again.
static void deleteSamples() {
    offscreendisplay& d = pbuffer;
    if (d.samplesFramebuffer) {
        d.bindFramebuffer(GL_FRAMEBUFFER, 0);
        d.deleteFramebuffers(1, &d.samplesFramebuffer);
    }
    for (GLuint* r : {&d.samplesColour, &d.samplesDepthStencil})
        if (*r) d.deleteRenderbuffers(1, r);
    d.samplesFramebuffer = d.samplesColour = d.samplesDepthStencil = 0;
    d.samples = 0;
}

// The multisampled framebuffer of the drawable's size, bound for drawing and reading; false, with
// nothing left made, where the GL cannot complete it.
static bool makeSamples() {
    offscreendisplay& d = pbuffer;
    bool found =
        load(d.genFramebuffers, "glGenFramebuffers") && load(d.bindFramebuffer, "glBindFramebuffer") &&
        load(d.deleteFramebuffers, "glDeleteFramebuffers") &&
        load(d.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
        load(d.checkFramebufferStatus, "glCheckFramebufferStatus") &&
        load(d.genRenderbuffers, "glGenRenderbuffers") && load(d.bindRenderbuffer, "glBindRenderbuffer") &&
        load(d.deleteRenderbuffers, "glDeleteRenderbuffers") &&
        load(d.renderbufferStorageMultisample, "glRenderbufferStorageMultisample") &&
        load(d.blitFramebuffer, "glBlitFramebuffer");
    if (!found) return false;
    for (auto [name, format] :
         {std::pair{&d.samplesColour, GL_RGBA8}, {&d.samplesDepthStencil, GL_DEPTH24_STENCIL8}}) {
        d.genRenderbuffers(1, name);
        d.bindRenderbuffer(GL_RENDERBUFFER, *name);
        d.renderbufferStorageMultisample(GL_RENDERBUFFER, multisampleCount, format, d.width, d.height);
    }
    d.genFramebuffers(1, &d.samplesFramebuffer);
    d.bindFramebuffer(GL_FRAMEBUFFER, d.samplesFramebuffer);
    d.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.samplesColour);
    d.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              d.samplesDepthStencil);
    bool complete = d.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    while (glGetError() != GL_NO_ERROR) {}  // an out-of-memory storage leaves its error behind
    if (complete) {
        d.samples = multisampleCount;
        return true;
    }
    deleteSamples();
    return false;
}

const char* openDisplay() {
    if (pbuffer.context != EGL_NO_CONTEXT) return nullptr;
    auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!getPlatformDisplay) return failed("EGL has no eglGetPlatformDisplayEXT");
    pbuffer.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (pbuffer.display == EGL_NO_DISPLAY || !eglInitialize(pbuffer.display, nullptr, nullptr))
        return failed("cannot initialise the surfaceless EGL display");
    // A plain pbuffer config; the samples, where the scale calls for them, come from a framebuffer
    // object (makeSamples).
    EGLConfig config;
    EGLint configCount = 0;
    // clang-format off
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_SAMPLE_BUFFERS, 0, EGL_SAMPLES, 0, EGL_NONE};
    // clang-format on
    if (!eglChooseConfig(pbuffer.display, configAttributes, &config, 1, &configCount)) configCount = 0;
    if (configCount < 1) return failed("no RGBA8 pbuffer config with depth 24 and stencil 8");

    // The drawable and the feedback texture must fit what EGL and the GL allow: a context on a
    // small pbuffer tells the GL's limits first.
    if (!eglBindAPI(EGL_OPENGL_API)) return failed("EGL has no desktop OpenGL");
    pbuffer.context =
        eglCreateContext(pbuffer.display, config, EGL_NO_CONTEXT, nullptr);  // compatibility profile
    if (pbuffer.context == EGL_NO_CONTEXT) return failed("cannot create an OpenGL context");
    const EGLint probeAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    pbuffer.surface = eglCreatePbufferSurface(pbuffer.display, config, probeAttributes);
    if (pbuffer.surface == EGL_NO_SURFACE ||
        !eglMakeCurrent(pbuffer.display, pbuffer.surface, pbuffer.surface, pbuffer.context))
        return failed("cannot make the context current");
    gllimits& limits = pbuffer.limits;
    limits = currentGlLimits();
    eglGetConfigAttrib(pbuffer.display, config, EGL_MAX_PBUFFER_WIDTH, &limits.surfaceWidth);
    eglGetConfigAttrib(pbuffer.display, config, EGL_MAX_PBUFFER_HEIGHT, &limits.surfaceHeight);
    const char* limitedBy = "";
    float allowed = largestAllowedScale(scaleAsked, limits, &limitedBy);
    if (allowed < scaleAsked) {
        char why[200];
        std::snprintf(why, sizeof why, "scale %g is more than %s allows (at most scale %g, %d x %d)",
                      double(scaleAsked), limitedBy, double(allowed), scaledLength(displayWidth, allowed),
                      scaledLength(displayHeight, allowed));
        return failed(why);
    }
    eglMakeCurrent(pbuffer.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(pbuffer.display, pbuffer.surface);

    pbuffer.scale = scaleAsked;
    pbuffer.width = scaledLength(displayWidth, pbuffer.scale);
    pbuffer.height = scaledLength(displayHeight, pbuffer.scale);
    const EGLint surfaceAttributes[] = {EGL_WIDTH, pbuffer.width, EGL_HEIGHT, pbuffer.height, EGL_NONE};
    pbuffer.surface = eglCreatePbufferSurface(pbuffer.display, config, surfaceAttributes);
    if (pbuffer.surface == EGL_NO_SURFACE) {
        char why[80];
        std::snprintf(why, sizeof why, "cannot create the %d x %d pbuffer", pbuffer.width, pbuffer.height);
        return failed(why);
    }
    if (!eglMakeCurrent(pbuffer.display, pbuffer.surface, pbuffer.surface, pbuffer.context))
        return failed("cannot make the context current");
    pbuffer.config = config;
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    bool wanted = multisampling && pbuffer.scale >= multisampleScale && limits.samples >= multisampleCount;
    if (wanted && !makeSamples()) return failed("cannot make the multisampled framebuffer");
    glViewport(0, 0, pbuffer.width, pbuffer.height);
    return nullptr;
}

bool beginRehearsal() {
    offscreendisplay& d = pbuffer;
    if (d.context == EGL_NO_CONTEXT || d.rehearsal != EGL_NO_SURFACE) return false;
    const EGLint attributes[] = {EGL_WIDTH, 64, EGL_HEIGHT, 48, EGL_NONE};
    d.rehearsal = eglCreatePbufferSurface(d.display, d.config, attributes);
    if (d.rehearsal == EGL_NO_SURFACE) return false;
    if (!eglMakeCurrent(d.display, d.rehearsal, d.rehearsal, d.context)) {
        eglDestroySurface(d.display, d.rehearsal);
        d.rehearsal = EGL_NO_SURFACE;
        eglMakeCurrent(d.display, d.surface, d.surface, d.context);
        return false;
    }
    d.shows = {d.width, d.height, d.samplesFramebuffer, d.samplesColour, d.samplesDepthStencil};
    d.width = 64;
    d.height = 48;
    if (d.shows.framebuffer) {
        d.samplesFramebuffer = d.samplesColour = d.samplesDepthStencil = 0;
        if (!makeSamples()) {  // a drawable of another kind would not do
            d.samples = multisampleCount;
            endRehearsal();
            return false;
        }
    }
    return true;
}

void endRehearsal() {
    offscreendisplay& d = pbuffer;
    if (d.rehearsal == EGL_NO_SURFACE) return;
    int samples = d.samples;
    if (d.shows.framebuffer) deleteSamples();
    d.samples = samples;
    eglMakeCurrent(d.display, d.surface, d.surface, d.context);
    eglDestroySurface(d.display, d.rehearsal);
    d.rehearsal = EGL_NO_SURFACE;
    d.width = d.shows.width;
    d.height = d.shows.height;
    d.samplesFramebuffer = d.shows.framebuffer;
    d.samplesColour = d.shows.colour;
    d.samplesDepthStencil = d.shows.depthStencil;
    if (d.samplesFramebuffer) {
        d.samples = multisampleCount;
        d.bindFramebuffer(GL_FRAMEBUFFER, d.samplesFramebuffer);
    }
}

void closeDisplay() {
    endRehearsal();
    if (pbuffer.context != EGL_NO_CONTEXT) {
        flushFrames();
        if (pbuffer.packBuffers[0]) pbuffer.deleteBuffers(2, pbuffer.packBuffers);
        deleteSamples();
    }
    if (pbuffer.display != EGL_NO_DISPLAY) {
        eglMakeCurrent(pbuffer.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (pbuffer.context != EGL_NO_CONTEXT) eglDestroyContext(pbuffer.display, pbuffer.context);
        if (pbuffer.surface != EGL_NO_SURFACE) eglDestroySurface(pbuffer.display, pbuffer.surface);
        eglTerminate(pbuffer.display);
    }
    // The next display starts a run of its own at virtual time 0; the rate, the sink and the scale
    // asked for stay.
    pbuffer = offscreendisplay();
}

// The frames handed over: the drawable, or the frame size with the drawable centred on black.
struct framebox {
    int w, h;   // of the frame
    size_t at;  // byte offset of the drawable's first pixel in it
};
static framebox frameBox() {
    bool boxed = frameWidth >= pbuffer.width && frameHeight >= pbuffer.height;
    int w = boxed ? frameWidth : pbuffer.width, h = boxed ? frameHeight : pbuffer.height;
    return {w, h, (size_t((h - pbuffer.height) / 2) * w + size_t((w - pbuffer.width) / 2)) * 4};
}

// Reads the drawable into the frame at `into` (memory, or an offset into the bound pack buffer).
static void readDrawable(const framebox& box, void* into) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, box.w);
    glReadPixels(0, 0, pbuffer.width, pbuffer.height, GL_RGBA, GL_UNSIGNED_BYTE, into);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// Starts the read-back of the finished frame into a pixel buffer object; it completes as the GL
// gets to it, behind whatever the show issues next.
static void startReadback() {
    framebox box = frameBox();
    if (!pbuffer.packBuffers[0]) {
        auto address = [](const char* name) { return eglGetProcAddress(name); };
        pbuffer.genBuffers = (PFNGLGENBUFFERSPROC)address("glGenBuffers");
        pbuffer.deleteBuffers = (PFNGLDELETEBUFFERSPROC)address("glDeleteBuffers");
        pbuffer.bindBuffer = (PFNGLBINDBUFFERPROC)address("glBindBuffer");
        pbuffer.bufferData = (PFNGLBUFFERDATAPROC)address("glBufferData");
        pbuffer.mapBufferRange = (PFNGLMAPBUFFERRANGEPROC)address("glMapBufferRange");
        pbuffer.unmapBuffer = (PFNGLUNMAPBUFFERPROC)address("glUnmapBuffer");
        pbuffer.genBuffers(2, pbuffer.packBuffers);
    }
    if (box.w != pbuffer.packWidth || box.h != pbuffer.packHeight) {
        std::vector<uint8_t> black(size_t(box.w) * box.h * 4, 0);  // the bars, never written again
        for (GLuint b : pbuffer.packBuffers) {
            pbuffer.bindBuffer(GL_PIXEL_PACK_BUFFER, b);
            pbuffer.bufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(black.size()), black.data(), GL_STREAM_READ);
        }
        pbuffer.packWidth = box.w;
        pbuffer.packHeight = box.h;
    }
    GLuint buffer = pbuffer.packBuffers[pbuffer.nextBuffer];
    pbuffer.nextBuffer = 1 - pbuffer.nextBuffer;
    pbuffer.bindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    readDrawable(box, reinterpret_cast<void*>(box.at));
    pbuffer.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);  // the show's own reads go to memory as before
    pbuffer.pending = {true, buffer, pbuffer.frames, sink, sinkUser};
}

void flushFrames() {
    if (!pbuffer.pending.waiting) return;
    inflight f = pbuffer.pending;
    pbuffer.pending = inflight();
    pbuffer.bindBuffer(GL_PIXEL_PACK_BUFFER, f.buffer);
    size_t bytes = size_t(pbuffer.packWidth) * pbuffer.packHeight * 4;
    const void* rgba = pbuffer.mapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
    if (rgba && f.sink)
        f.sink(static_cast<const uint8_t*>(rgba), pbuffer.packWidth, pbuffer.packHeight, f.frame, f.user);
    pbuffer.unmapBuffer(GL_PIXEL_PACK_BUFFER);
    pbuffer.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void setReadbackLag(bool lag) {
    if (!lag && pbuffer.context != EGL_NO_CONTEXT) flushFrames();
    lagged = lag;
}

void swapBuffers() {
    readyForCopy();  // multisampled: the samples resolved into the pbuffer, which is read
    if (lagged && pbuffer.context != EGL_NO_CONTEXT) {
        // The frame before goes to its sink once this one's read-back is on its way.
        inflight before = pbuffer.pending;
        pbuffer.pending = inflight();
        if (sink) startReadback();
        inflight started = pbuffer.pending;
        pbuffer.pending = before;
        flushFrames();
        pbuffer.pending = started;
    } else if (sink) {
        // The drawable read straight into the middle of the frame; the bars around it stay black.
        framebox box = frameBox();
        if (box.w != pbuffer.pixelsWidth || box.h != pbuffer.pixelsHeight)
            pbuffer.pixels.assign(size_t(box.w) * box.h * 4, 0);
        pbuffer.pixelsWidth = box.w;
        pbuffer.pixelsHeight = box.h;
        readDrawable(box, pbuffer.pixels.data() + box.at);
        sink(pbuffer.pixels.data(), box.w, box.h, pbuffer.frames, sinkUser);
    }
    if (pbuffer.samplesFramebuffer)  // the next frame's draws
        pbuffer.bindFramebuffer(GL_FRAMEBUFFER, pbuffer.samplesFramebuffer);
    pbuffer.frames = pbuffer.frames + 1;
    pbuffer.framesSinceOrigin = pbuffer.framesSinceOrigin + 1;
}

// Frame n after the origin is shown at n / rate seconds past it.
double exactClockMs() { return pbuffer.clockOrigin + pbuffer.framesSinceOrigin * 1000.0 / frameRate; }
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
    pbuffer.clockOrigin = exactClockMs();
    pbuffer.framesSinceOrigin = 0;
    frameRate = framesPerSecond;
}

void setClockMs(double ms) {
    pbuffer.clockOrigin = ms;
    pbuffer.framesSinceOrigin = 0;
}

double refreshPeriodMs() { return 1000.0 / frameRate; }  // one frame of the chosen rate
int framesPresented() { return pbuffer.frames; }

void setDrawableScale(float s) { scaleAsked = s; }

float largestDrawableScale(const char** limitedBy) {
    static const float asked = 16;  // the most any caller asks for
    if (pbuffer.context != EGL_NO_CONTEXT) return largestAllowedScale(asked, pbuffer.limits, limitedBy);
    // A display of its own at scale 1, which every GL the show runs on holds, asked and closed again.
    float keptScale = scaleAsked;
    int keptMultisampling = multisampling;
    scaleAsked = 1;
    multisampling = 0;
    float largest = 0;
    if (!openDisplay()) largest = largestAllowedScale(asked, pbuffer.limits, limitedBy);
    closeDisplay();
    scaleAsked = keptScale;
    multisampling = keptMultisampling;
    return largest;
}
void setMultisampling(int on) { multisampling = on; }
void setFrameSize(int w, int h) {
    frameWidth = w;
    frameHeight = h;
}
float drawableScale() { return pbuffer.scale; }
int drawableWidth() { return pbuffer.width; }
int drawableHeight() { return pbuffer.height; }
int drawableSamples() { return pbuffer.samples; }
const char* drawableNote() { return nullptr; }  // a scale it cannot draw is refused instead
void readyForCopy() {
    offscreendisplay& d = pbuffer;
    if (!d.samplesFramebuffer) return;
    // The samples resolved into the pbuffer, which reads and copies then read; drawing goes on into
    // the multisampled framebuffer. The blit heeds the scissor test, so it is off meanwhile.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    d.bindFramebuffer(GL_READ_FRAMEBUFFER, d.samplesFramebuffer);
    d.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    d.blitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    d.bindFramebuffer(GL_DRAW_FRAMEBUFFER, d.samplesFramebuffer);
    d.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}
