// The platform layer on an ES 3 pbuffer of Mesa's, with the gles/ layer taking the show's GL 1.x
// calls; a virtual clock (60 frames a second unless set), no input.
#include "tests/web/esdisplay.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cmath>
#include <string>

#include "gles/gles.h"
#include "platform/platform.h"

// Provides the show's display without a window: EGL opens a surfaceless Mesa display, an ES 3
// context and a pbuffer, and the gles/ layer is started on top. The handles below record how far
// opening got, so closeDisplay can undo a partial start as well as a full one. Each swapBuffers
// finishes a frame, copies its pixels if asked, and advances the frame count, from which the clock
// is derived. Time therefore stands still between swaps, however long drawing takes.
static EGLDisplay display = EGL_NO_DISPLAY;
static EGLSurface surface = EGL_NO_SURFACE;
static EGLContext context = EGL_NO_CONTEXT;
static int frames = 0;
static int rate = 60;
static bool keep = false;
static std::vector<uint8_t> frame;
// Holds the message openDisplay returns, so the pointer stays valid after the call, until the next
// failure rewrites it.
static std::string failure;

static void* lookUp(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// The reason is copied into failure before closeDisplay runs, so it need not outlive the closing.
static const char* failed(const char* why) {
    failure = std::string("no ES 3 display: ") + why;
    closeDisplay();
    return failure.c_str();
}

const char* openDisplay() {
    // Opening again while a context exists changes nothing, and the frame count goes on.
    if (context != EGL_NO_CONTEXT) return nullptr;
    auto platformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!platformDisplay) return failed("EGL has no eglGetPlatformDisplayEXT");
    display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return failed("no EGL display");
    // clang-format off
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    // clang-format on
    EGLConfig config;
    // eglChooseConfig can succeed with no match, so the count is tested too.
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return failed("no ES 3 config");
    // eglCreateContext makes a context for the API bound at that time, so this has to come first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return failed("EGL has no OpenGL ES");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return failed("cannot create an ES 3 context");
    const EGLint size[] = {EGL_WIDTH, displayWidth, EGL_HEIGHT, displayHeight, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
        return failed("cannot make the context current");
    if (const char* why = startGles(lookUp)) return failed(why);
    frames = 0;
    return nullptr;
}

// The layer is stopped before its context is released and destroyed, and the display is terminated
// last.
void closeDisplay() {
    if (context != EGL_NO_CONTEXT) stopGles();
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglTerminate(display);
    }
    // Cleared handles make a second close harmless and let openDisplay start afresh.
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
    display = EGL_NO_DISPLAY;
    frames = 0;
}

void swapBuffers() {
    finishGlesFrame();
    // With keep off, frame still holds the last picture that was kept, not the one just presented.
    if (keep) {
        frame.resize(size_t(displayWidth) * displayHeight * 4);
        readGlesPixels(0, 0, displayWidth, displayHeight, frame.data());
    }
    frames++;
}

void keepPresentedFrames(bool on) { keep = on; }
const std::vector<uint8_t>& presentedFrame() { return frame; }
int framesPresented() { return frames; }

// Computed from the count rather than summed, so no rounding builds up: at 60 a second, 90 frames
// give 1500 ms. Changing the rate after frames were presented would make the time jump.
double exactClockMs() { return frames * 1000.0 / rate; }
int clockMs() { return int(std::floor(exactClockMs())); }
double refreshPeriodMs() { return 1000.0 / rate; }
void setEsFrameRate(int fps) { rate = fps; }
int keyDown(int) { return 0; }
int mouseButtonDown() { return 0; }
int endRequested() { return 0; }
int endSignal() { return 0; }
float drawableScale() { return 1; }
int drawableWidth() { return displayWidth; }
int drawableHeight() { return displayHeight; }
int drawableSamples() { return 0; }
const char* drawableNote() { return nullptr; }
bool beginRehearsal() { return false; }  // as the page: no warm-up
void endRehearsal() {}
void readyForCopy() {}
