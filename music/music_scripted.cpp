// Scripted music backend: no audio; the position is whatever the test last set.
// Before startMusic and after stopMusic both queries yield -1, as with a real player.
#include "music/music.h"
#include "music/rehearsal.h"
#include "music/scripted.h"

static int started = 0;
static int order = 0;
static int row = 0;
static int ended = 0;
static double heardMs = -1;
static bool heardSet = false;        // a test set heardMs; otherwise the music heard is the clock's
static double (*clock)() = nullptr;  // the caller's, in milliseconds
static double startMs = 0;

const char* startMusic(const char*, double (*clockMs)()) {
    started = 1;
    clock = clockMs;
    startMs = clock ? clock() : 0;
    return nullptr;
}

void stopMusic() {
    started = 0;
    order = row = 0;
    ended = 0;
    heardMs = -1;
    heardSet = false;
    clock = nullptr;
}

int musicOrder() { return rehearsing.order >= 0 ? rehearsing.order : started ? order : -1; }
int musicRow() { return rehearsing.order >= 0 ? rehearsing.row : started ? row : -1; }
int musicEnded() { return rehearsing.order >= 0 ? 0 : ended; }
double musicHeardMs() {
    if (!started) return -1;
    if (heardSet) return heardMs;
    return clock ? clock() - startMs : 0;  // in step with the clock, as the offline music is
}
void setMusicGiveUp(int (*)()) {}
void releaseMusic() {}

void setMusicPosition(int newOrder, int newRow) {
    order = newOrder;
    row = newRow;
}
void setMusicEnded(int e) { ended = e; }
void setMusicHeardMs(double ms) {
    heardMs = ms;
    heardSet = true;
}
