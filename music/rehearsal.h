// The rehearsal position every backend answers while one is set (music.h, setRehearsalPosition).
#pragma once

struct rehearsal {
    int order = -1;  // -1: no rehearsal, the music's own position
    int row = -1;
};
extern rehearsal rehearsing;
extern int musicHeld;  // holdMusic's
// Each backend's: the music made ready while held started now (nothing where it is not ready).
void releaseMusic();
