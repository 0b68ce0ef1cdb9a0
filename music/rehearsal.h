// The rehearsal position every backend answers while one is set (music.h, setRehearsalPosition).
#pragma once

struct rehearsal {
    int order = -1;  // -1: no rehearsal, the music's own position
    int row = -1;
};
extern rehearsal rehearsing;
