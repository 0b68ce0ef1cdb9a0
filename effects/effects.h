// effects: the list of beat-triggered overlay effect events, and the effect renderers.
//
// The director hands every matching cue to triggerEffect on every frame of its row; the list
// records it once per (type, order, row) while a record is live, and drawActiveEffects draws each
// live event at the end of the frame until it ends. drawEffects draws one type without recording
// it, over a looping one-second window (the fixed backgrounds). Effects are placed in the plane
// 1.21 in front of the eye, where the view spans x ±1.613 and y ±1.21.
#pragma once

#include <memory>

#include "state/state.h"

const int effectCapacity = 1000;  // records over a whole run; later triggers are dropped

// Effect types, as the cues name them.
enum {
    pieCover = 1,      // black disc of radius 4 revealed as a growing pie sector
    pieUncover = 2,    // the same disc taken back
    ringUnwind = 5,    // 34 concentric black arcs that unwind
    ringBurst = 6,     // black ring growing out of a small disc
    arcStack = 7,      // a row of up to ten black half rings
    barTurn = 9,       // up to ten black bars turning about their vertical axes
    ringOrbit = 11,    // two small black rings orbiting the centre
    stripeFlash = 12,  // ten slanted brightening stripes
    arcFlash = 15,     // three brightening concentric arcs
    tileFlip = 16,     // 12 × 12 brightening squares tumbling
    gridLines = 18,    // darkening line grid, drawn through drawEffects
    stripeShade = 19,  // ten darkening slanted bands, drawn through drawEffects
};

class effects {
public:
    int lastIndex;                        // newest record; -1 while empty
    std::unique_ptr<int[]> types;         // effect type of each record; -1 once expired
    std::unique_ptr<int[]> orders;        // music order at the trigger
    std::unique_ptr<int[]> rows;          // music row at the trigger
    std::unique_ptr<float[]> startTimes;  // showTime at the trigger
    std::unique_ptr<float[]> endTimes;    // start + duration
    float previewStart;                   // looping window of drawEffects
    float previewEnd;

    effects();
    effects(effects&&) = default;  // the list moves and does not copy: its arrays have one owner
    effects& operator=(effects&&) = default;
    virtual ~effects() {}
};

void triggerEffect(effects& list, int type, float startTime, float duration, int order, int row);
void drawActiveEffects(effects& list, float time);
void drawEffects(effects& list, int kind, float time);
// One effect of the type at `time` of its life from start to end, in the current modelview.
void renderEffect(int type, float time, float start, float end);

// The show's list, showEffects, and the ring the effects share, effectCircle, are declared in
// state/state.h.
