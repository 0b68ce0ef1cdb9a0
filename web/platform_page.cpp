// Page platform backend: the show's drawable is the canvas #show with a WebGL 2 context, drawn
// through gles/ (the show's GL 1.x on WebGL 2). The clock is the page's (performance.now) or a
// virtual one; Escape and mouse buttons come from the page script, which owns the page's events.
// There is no window to close and no signal: endRequested is always 0. Presenting is the browser's:
// swapBuffers ends the frame, and the page shows it when the animation frame returns.
#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <string>

#include "gles/gles.h"
#include "platform/platform.h"
#include "platform/scale.h"
#include "web/page.h"

static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
static bool live = false;
static int frameRate = 60;
static int frames = 0;  // presented since openDisplay
static double originMs = 0;
static float scaleAsked = 1, scale = 1;
static int samplesAsked = 0, samples = 0;
static int width = displayWidth, height = displayHeight;
static std::string note, failure;

// clang-format off
EM_JS(int, pageTakesEscape, (), { return Module.page && Module.page.takeEscape() ? 1 : 0; });
EM_JS(int, pageTakesClick, (), { return Module.page && Module.page.takeClick() ? 1 : 0; });
// clang-format on

void setPageClock(int isLive, int fps) {
    live = isLive != 0;
    frameRate = fps > 0 ? fps : 60;
}

void setPageDrawable(float s, int n) {
    scaleAsked = s > 0 ? s : 1;
    samplesAsked = n;
}

static const char* failed(const char* why) {
    failure = why;
    closeDisplay();
    return failure.c_str();
}

const char* openDisplay() {
    if (context) return nullptr;
    note.clear();
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = 1;  // the frame's own alpha, as on the desktop; finishGlesFrame makes it opaque
    a.depth = 1;
    a.stencil = 1;
    a.antialias = samplesAsked > 0;
    a.premultipliedAlpha = 1;
    a.preserveDrawingBuffer = !live;  // a still stays on the canvas to be looked at and taken
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context = emscripten_webgl_create_context("#show", &a);
    if (context <= 0) {
        context = 0;
        return failed("this browser gives the page no WebGL 2");
    }
    emscripten_webgl_make_context_current(context);
    if (const char* why = startGles(nullptr)) return failed(why);

    gllimits limits = currentGlLimits();
    const char* limitedBy = "";
    scale = largestAllowedScale(scaleAsked, limits, &limitedBy);
    if (scale < scaleAsked) {
        char text[160];
        std::snprintf(text, sizeof text, "drawing at scale %g: scale %g is more than %s allows",
                      double(scale), double(scaleAsked), limitedBy);
        note = text;
    }
    samples = a.antialias ? samplesAsked : 0;
    width = scaledLength(displayWidth, scale);
    height = scaledLength(displayHeight, scale);
    emscripten_set_canvas_element_size("#show", width, height);
    glViewport(0, 0, width, height);
    frames = 0;
    originMs = emscripten_get_now();
    pageTakesEscape();  // what came before the show is not for it
    pageTakesClick();
    return nullptr;
}

void closeDisplay() {
    if (context) {
        stopGles();
        emscripten_webgl_make_context_current(0);
        emscripten_webgl_destroy_context(context);  // the canvas keeps its last picture
    }
    context = 0;
    scale = 1;
    samples = 0;
    width = displayWidth;
    height = displayHeight;
    frames = 0;
}

void swapBuffers() {
    finishGlesFrame();
    frames++;
}

double exactClockMs() { return live ? emscripten_get_now() - originMs : frames * 1000.0 / frameRate; }
int clockMs() { return int(std::floor(exactClockMs())); }
double refreshPeriodMs() { return 1000.0 / 60; }
int keyDown(int code) { return code == escapeKey && pageTakesEscape(); }
int mouseButtonDown() { return pageTakesClick(); }
int endRequested() { return 0; }
int endSignal() { return 0; }
const char* bundlePath() { return ""; }
std::string bundleModulePath() { return "TUNDRAS.XM"; }  // the soundtrack's; the page plays it rendered

float drawableScale() { return scale; }
int drawableWidth() { return width; }
int drawableHeight() { return height; }
int drawableSamples() { return samples; }
const char* drawableNote() { return note.empty() ? nullptr : note.c_str(); }
// The page has no warm-up: its GL layer draws every state with one shader pair, made as it starts.
bool beginRehearsal() { return false; }
void endRehearsal() {}
void readyForCopy() {}  // WebGL resolves a multisampled canvas for the copy itself
