// The scenes' one-time set-ups: one slot of onceFlags each, set on the scene's first frame, never cleared.
#include "show/show.h"

bool firstTime(onceslot slot) {
    if (onceFlags[slot] != 0) return false;
    onceFlags[slot] = 1;
    return true;
}
