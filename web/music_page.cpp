// Page music backend: the soundtrack rendered at build time (web/soundtrack.h), which the page
// script plays in its audio context. Live, the heard position is the audio context's clock less
// its output latency, since the moment the soundtrack was started; still, it is the offline
// player's position at the clock startMusic is handed: the row of the last audio frame rendered by
// then, round(t × 44100) frames after the start.
#include <cmath>
#include <emscripten.h>

#include "music/music.h"
#include "music/rehearsal.h"
#include "web/page.h"
#include "web/soundtrack.h"

static const int rate = 44100;  // audio frames a second of the row table

static bool live = false;
static bool playing = false;
static double (*clock)() = nullptr;
static double startMs = 0;

// clang-format off
EM_JS(int, pageStartsSound, (), { return Module.page && Module.page.startSound() ? 1 : 0; });
EM_JS(void, pageStopsSound, (), { if (Module.page) Module.page.stopSound(); });
EM_JS(double, pageHeardSeconds, (), { return Module.page ? Module.page.heardSeconds() : -1; });
// clang-format on

void setPageMusic(int isLive) { live = isLive != 0; }

const char* startMusic(const char*, double (*clockMs)()) {
    stopMusic();
    if (live && !pageStartsSound()) return "Error initializing output device.";
    clock = clockMs;
    startMs = clock();
    playing = true;
    return nullptr;
}

void stopMusic() {
    if (playing && live) pageStopsSound();
    playing = false;
    clock = nullptr;
}

// Audio frames heard (live) or rendered (still) since the start; -1 before the first is heard.
static double framesHeard() {
    if (!playing) return -1;
    if (live) {
        double seconds = pageHeardSeconds();
        return seconds < 0 ? -1 : seconds * rate;
    }
    return double(std::llround((clock() - startMs) * rate / 1000.0));
}

// The row of audio frame f: the last row starting at or before it.
static const soundtrackrow* rowAt(double f) {
    int low = 0, high = soundtrackRowCount - 1;
    while (low < high) {
        int middle = (low + high + 1) / 2;
        if (soundtrackRows[middle].frame <= f)
            low = middle;
        else
            high = middle - 1;
    }
    return &soundtrackRows[low];
}

// Live: the frame being heard. Still: the last frame rendered, as the offline player reports it.
static const soundtrackrow* position() {
    double f = framesHeard();
    if (f < 0) return nullptr;
    return rowAt(live ? std::floor(f) : f > 0 ? f - 1 : 0);
}

int musicOrder() {
    if (rehearsing.order >= 0) return rehearsing.order;
    const soundtrackrow* r = position();
    return r ? r->order : -1;
}

int musicRow() {
    if (rehearsing.order >= 0) return rehearsing.row;
    const soundtrackrow* r = position();
    return r ? r->row : -1;
}

int musicEnded() {
    return rehearsing.order < 0 && soundtrackEndFrame >= 0 && framesHeard() >= soundtrackEndFrame;
}

double musicHeardMs() {
    double f = framesHeard();
    return f < 0 ? -1 : f * 1000.0 / rate;
}

void setMusicGiveUp(int (*)()) {}  // the page's sound starts at once or not at all
void releaseMusic() {}             // the page does not warm up
