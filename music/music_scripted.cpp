// Scripted music backend: no audio; the position is whatever the test last set.
// Before startMusic and after stopMusic both queries yield -1, as with a real player.
#include "music/music.h"
#include "music/scripted.h"

static int started = 0;
static int order = 0;
static int row = 0;
static int ended = 0;
static double heardMs = -1;

const char* startMusic(const char*, double (*)()) {
    started = 1;
    return nullptr;
}

void stopMusic() {
    started = 0;
    order = row = 0;
    ended = 0;
    heardMs = -1;
}

int musicOrder() { return started ? order : -1; }
int musicRow() { return started ? row : -1; }
int musicEnded() { return ended; }
double musicHeardMs() { return started ? heardMs : -1; }
void setMusicGiveUp(int (*)()) {}

void setMusicPosition(int newOrder, int newRow) {
    order = newOrder;
    row = newRow;
}
void setMusicEnded(int e) { ended = e; }
void setMusicHeardMs(double ms) { heardMs = ms; }
