// The rehearsal position, shared by the backends.
#include "music/rehearsal.h"
#include "music/music.h"

// Stores the position that overrides the player's and a hold flag whose change from set to clear
// calls releaseMusic.
rehearsal rehearsing;
int musicHeld = 0;

void holdMusic(int held) {
    bool released = musicHeld && !held;
    musicHeld = held;
    if (released) releaseMusic();
}

void setRehearsalPosition(int order, int row) {
    rehearsing.order = order < 0 ? -1 : order;
    rehearsing.row = order < 0 ? -1 : row;
}
