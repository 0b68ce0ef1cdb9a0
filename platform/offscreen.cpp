// Offscreen platform backend: EGL surfaceless (Mesa llvmpipe), a 1024 × 768 pbuffer, a virtual
// clock and no input. Implements the platform layer for tests and paperlantern-tool; it has no
// window, no vertical retrace and no keyboard or mouse (keyDown and mouseButtonDown are always 0).
#include "platform/offscreen.h"
#include "platform/platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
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
static int frames = 0;  // frames presented in the whole run
static std::vector<uint8_t> pixels;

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
    // clang-format off
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    // clang-format on
    EGLConfig config;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
        return failed("no RGBA8 pbuffer config with depth 24 and stencil 8");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, displayWidth, EGL_HEIGHT, displayHeight, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) return failed("cannot create the 1024 x 768 pbuffer");
    if (!eglBindAPI(EGL_OPENGL_API)) return failed("EGL has no desktop OpenGL");
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);  // compatibility profile
    if (context == EGL_NO_CONTEXT) return failed("cannot create an OpenGL context");
    if (!eglMakeCurrent(display, surface, surface, context)) return failed("cannot make the context current");
    glViewport(0, 0, displayWidth, displayHeight);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    return nullptr;
}

void closeDisplay() {
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglTerminate(display);
    }
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
    display = EGL_NO_DISPLAY;
    // The next display starts a run of its own at virtual time 0; the rate and the sink stay.
    clockOrigin = 0;
    framesSinceOrigin = 0;
    frames = 0;
}

void swapBuffers() {
    if (sink) {
        pixels.resize(size_t(displayWidth) * displayHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, displayWidth, displayHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        sink(pixels.data(), displayWidth, displayHeight, frames, sinkUser);
    }
    frames = frames + 1;
    framesSinceOrigin = framesSinceOrigin + 1;
}

int clockMs() { return int(std::floor(virtualClockMs())); }
double exactClockMs() { return virtualClockMs(); }
int keyDown(int) { return 0; }
int mouseButtonDown() { return 0; }
int endRequested() { return 0; }
int endSignal() { return 0; }

void setFrameSink(frameSink s, void* user) {
    sink = s;
    sinkUser = user;
}

void setFrameRate(int framesPerSecond) {
    clockOrigin = virtualClockMs();
    framesSinceOrigin = 0;
    frameRate = framesPerSecond;
}

void setClockMs(double ms) {
    clockOrigin = ms;
    framesSinceOrigin = 0;
}

// Frame n after the origin is shown at n / rate seconds past it.
double refreshPeriodMs() { return 1000.0 / frameRate; }
double virtualClockMs() { return clockOrigin + framesSinceOrigin * 1000.0 / frameRate; }
int framesPresented() { return frames; }
