// The page's entry: the page script (page.js) calls these. A live run is the program's main loop
// cut into animation frames, one lanternStep each; a still is a deterministic run up to one frame.
#include <emscripten.h>

#include "gles/gles.h"
#include "music/music.h"
#include "platform/platform.h"
#include "show/show.h"
#include "state/state.h"
#include "web/page.h"

static bool running = false;
static float startedScale = 1;  // of the last lanternStart, for a still run's second pass
static int startedSamples = 0, startedFps = 60;

extern "C" {

// Opens the canvas's drawable at render scale s (with 4 samples per pixel or none) and starts the
// show: live on the page's clock with its sound, or still on a virtual clock of fps frames a second.
// Returns null, or the one line why not.
EMSCRIPTEN_KEEPALIVE const char* lanternStart(int live, float scale, int samples, int fps) {
    if (running) {
        endShow();
        closeDisplay();
        running = false;
    }
    startedScale = scale;
    startedSamples = samples;
    startedFps = fps;
    setPageClock(live, fps);
    setPageMusic(live);
    setPageDrawable(scale, samples);
    if (const char* why = openDisplay()) return why;
    setGlesDrawing(1);
    if (const char* why = startShow(bundleModulePath().c_str())) {
        closeDisplay();
        return why;
    }
    running = true;
    return nullptr;
}

// Why the drawable is smaller than asked, or null.
EMSCRIPTEN_KEEPALIVE const char* lanternNote() { return drawableNote(); }

// One pass of the main loop: the frame, then Escape and the mouse buttons. 0 once the show is over.
EMSCRIPTEN_KEEPALIVE int lanternStep() {
    if (!running || exitRequested) return 0;
    directFrame();
    if (keyDown(escapeKey)) exitRequested = 1;
    if (mouseButtonDown()) exitRequested = 1;
    swapBuffers();
    return exitRequested == 0;
}

// The show's end: the music stopped, the display closed (the canvas keeps its last picture).
EMSCRIPTEN_KEEPALIVE void lanternStop() {
    if (!running) return;
    endShow();
    closeDisplay();
    running = false;
}

// Plays a still run (after lanternStart with live 0) to frame n, every frame before it without
// drawing, and ends it with frame n on the canvas.
static int stillTo(int n) {
    int presented = -1;
    for (int f = 0; f <= n && running && exitRequested == 0; f++) {
        setGlesDrawing(f == n);
        directFrame();
        if (exitRequested) break;  // the frame that hears the end is not the show's: never presented
        swapBuffers();
        presented = f;
    }
    setGlesDrawing(1);
    lanternStop();
    return presented;
}

// A still run up to frame n: frame n drawn and left on the canvas, or the show's last frame for an
// n past its end. Returns the frame drawn, or -1.
EMSCRIPTEN_KEEPALIVE int lanternStill(int n) {
    int last = stillTo(n);
    if (last == n || last < 0) return last;
    if (lanternStart(0, startedScale, startedSamples, startedFps)) return -1;
    return stillTo(last);  // the same run again, to its last frame
}

// Where a live run is, for the page's log: the show's clock and the music heard.
EMSCRIPTEN_KEEPALIVE float lanternShowTime() { return showTime; }
EMSCRIPTEN_KEEPALIVE int lanternOrder() { return musicOrder(); }
EMSCRIPTEN_KEEPALIVE int lanternRow() { return musicRow(); }
}
