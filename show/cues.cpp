// The beat cues: 146 music positions, each starting one overlay effect for its duration.
//
// The table is held in evaluation order. The cue list (block cueList) is walked once a frame after
// the scene blocks; each world block walks its own cues at its fixed point, before the list, so at a
// position that carries a block cue and a list cue the block's event comes first.
#include "effects/effects.h"
#include "music/music.h"
#include "show/show.h"

// Durations in seconds; the pulse products are single precision, 0.234375 and 0.5859375.
static const float beat = 0.3f;   // the beat grid and the ring unwinds
static const float quick = 0.2f;  // the bar turns of orders 8–9
static const float twoPulses = 2 * pulseUnit;
static const float fivePulses = 5 * pulseUnit;

// The table is laid out as the score reads: a line for three cues of the beat grid.
// clang-format off
const cue cueTable[] = {
    // The list, before the beat grid.
    {0, 4, stripeFlash, beat, cueList},
    {3, 62, pieCover, twoPulses, cueList},
    {4, 0, ringUnwind, beat, cueList},

    // The beat grid: rows 4 (3 in order 9), 12, 15, 20, 28, 36, 44, 47, 52, 57, 60; 0.3 s each.
    // Types: 6 ringBurst, 7 arcStack, 11 ringOrbit, 12 stripeFlash, 15 arcFlash, 16 tileFlip.
    {4, 4, 12, beat, cueList}, {4, 12, 12, beat, cueList}, {4, 15, 12, beat, cueList},
    {4, 20, 12, beat, cueList}, {4, 28, 12, beat, cueList}, {4, 36, 12, beat, cueList},
    {4, 44, 12, beat, cueList}, {4, 47, 12, beat, cueList}, {4, 52, 12, beat, cueList},
    {4, 57, 12, beat, cueList}, {4, 60, 12, beat, cueList},

    {5, 4, 6, beat, cueList}, {5, 12, 6, beat, cueList}, {5, 15, 6, beat, cueList},
    {5, 20, 6, beat, cueList}, {5, 28, 6, beat, cueList}, {5, 36, 12, beat, cueList},
    {5, 44, 12, beat, cueList}, {5, 47, 12, beat, cueList}, {5, 52, 12, beat, cueList},
    {5, 57, 12, beat, cueList}, {5, 60, 12, beat, cueList},

    {6, 4, 15, beat, cueList}, {6, 12, 15, beat, cueList}, {6, 15, 15, beat, cueList},
    {6, 20, 15, beat, cueList}, {6, 28, 15, beat, cueList}, {6, 36, 15, beat, cueList},
    {6, 44, 15, beat, cueList}, {6, 47, 15, beat, cueList}, {6, 52, 15, beat, cueList},
    {6, 57, 15, beat, cueList}, {6, 60, 15, beat, cueList},

    {7, 4, 15, beat, cueList}, {7, 12, 15, beat, cueList}, {7, 15, 15, beat, cueList},
    {7, 20, 15, beat, cueList}, {7, 28, 15, beat, cueList}, {7, 36, 15, beat, cueList},
    {7, 44, 15, beat, cueList}, {7, 47, 15, beat, cueList}, {7, 52, 15, beat, cueList},
    // order 7 rows 57 and 60: none

    {8, 4, 7, beat, cueList}, {8, 12, 12, beat, cueList}, {8, 15, 15, beat, cueList},
    {8, 20, 12, beat, cueList}, {8, 28, 11, beat, cueList}, {8, 36, 12, beat, cueList},
    {8, 44, 15, beat, cueList}, {8, 47, 12, beat, cueList}, {8, 52, 15, beat, cueList},
    {8, 57, 12, beat, cueList}, {8, 60, 15, beat, cueList},

    {9, 3, 12, beat, cueList}, {9, 12, 12, beat, cueList}, {9, 15, 12, beat, cueList},
    {9, 20, 15, beat, cueList}, {9, 28, 12, beat, cueList}, {9, 36, 12, beat, cueList},
    {9, 44, 15, beat, cueList}, {9, 47, 12, beat, cueList}, {9, 52, 12, beat, cueList},
    {9, 57, 15, beat, cueList}, {9, 60, 12, beat, cueList},

    {10, 4, 7, beat, cueList}, {10, 12, 16, beat, cueList}, {10, 15, 12, beat, cueList},
    {10, 20, 12, beat, cueList}, {10, 28, 11, beat, cueList}, {10, 36, 16, beat, cueList},
    {10, 44, 12, beat, cueList}, {10, 47, 12, beat, cueList}, {10, 52, 12, beat, cueList},
    {10, 57, 16, beat, cueList}, {10, 60, 12, beat, cueList},

    {11, 4, 6, beat, cueList}, {11, 12, 6, beat, cueList}, {11, 15, 6, beat, cueList},
    {11, 20, 6, beat, cueList}, {11, 28, 6, beat, cueList}, {11, 36, 6, beat, cueList},
    {11, 44, 6, beat, cueList}, {11, 47, 6, beat, cueList}, {11, 52, 6, beat, cueList},
    {11, 57, 6, beat, cueList}, {11, 60, 6, beat, cueList},

    {12, 4, 12, beat, cueList}, {12, 12, 15, beat, cueList}, {12, 15, 12, beat, cueList},
    {12, 20, 12, beat, cueList}, {12, 28, 12, beat, cueList}, {12, 36, 15, beat, cueList},
    {12, 44, 12, beat, cueList}, {12, 47, 12, beat, cueList}, {12, 52, 12, beat, cueList},
    {12, 57, 15, beat, cueList}, {12, 60, 12, beat, cueList},

    {13, 4, 12, beat, cueList}, {13, 12, 16, beat, cueList}, {13, 15, 12, beat, cueList},
    {13, 20, 12, beat, cueList}, {13, 28, 11, beat, cueList}, {13, 36, 16, beat, cueList},
    {13, 44, 12, beat, cueList}, {13, 47, 11, beat, cueList}, {13, 52, 12, beat, cueList},
    {13, 57, 16, beat, cueList}, {13, 60, 12, beat, cueList},

    // The list, after the beat grid: wipes into the next order, unwinds at its start.
    {5, 62, pieCover, twoPulses, cueList},
    {6, 0, ringUnwind, beat, cueList},
    {8, 0, ringUnwind, beat, cueList},
    {9, 62, pieCover, twoPulses, cueList},
    {10, 0, ringUnwind, beat, cueList},
    {11, 62, pieCover, twoPulses, cueList},
    {12, 0, ringUnwind, beat, cueList},
    {13, 62, pieCover, twoPulses, cueList},
    {14, 0, ringUnwind, beat, cueList},
    {8, 62, pieCover, twoPulses, cueList},
    {9, 0, ringUnwind, beat, cueList},

    // Orders 4–5: the wipes around the camera cuts at rows 29–31.
    {4, 29, pieCover, twoPulses, cueWorldZero},
    {4, 31, pieUncover, twoPulses, cueWorldZero},
    {4, 62, pieCover, twoPulses, cueWorldZero},
    {5, 0, pieUncover, twoPulses, cueWorldZero},
    {5, 26, pieCover, fivePulses, cueWorldZero},
    {5, 31, pieUncover, twoPulses, cueWorldZero},

    // Orders 6–7.
    {6, 29, pieCover, twoPulses, cueWorldOne},
    {6, 31, pieUncover, twoPulses, cueWorldOne},
    {6, 62, pieCover, twoPulses, cueWorldOne},
    {7, 0, pieUncover, twoPulses, cueWorldOne},
    {7, 29, pieCover, twoPulses, cueWorldOne},
    {7, 31, pieUncover, twoPulses, cueWorldOne},

    // Orders 8–9: bar turns at the strip change and around the reversed spin.
    {8, 28, barTurn, quick, cueWorldTwo},
    {9, 28, barTurn, quick, cueWorldTwo},
    {9, 40, barTurn, quick, cueWorldTwo},

    // Orders 10–11: the wipes around the camera cuts at rows 19–21 and 39–41.
    {10, 62, pieCover, twoPulses, cueWorldThree},
    {11, 0, pieUncover, twoPulses, cueWorldThree},
    {11, 18, pieCover, twoPulses, cueWorldThree},
    {11, 20, pieUncover, twoPulses, cueWorldThree},
    {11, 38, pieCover, twoPulses, cueWorldThree},
    {11, 40, pieUncover, twoPulses, cueWorldThree},

    // Orders 12–13.
    {12, 29, barTurn, twoPulses, cueWorldFour},
    {12, 63, barTurn, twoPulses, cueWorldFour},
    {13, 29, barTurn, twoPulses, cueWorldFour},
};
// clang-format on
const int cueCount = sizeof cueTable / sizeof cueTable[0];

void runCues(cueBlock block) {
    for (int i = 0; i < cueCount; i++) {
        const cue& c = cueTable[i];
        if (c.block != block) continue;
        // The row is read only when the order matched; the position is read anew for the record.
        if (musicOrder() == c.order && musicRow() == c.row)
            triggerEffect(showEffects, c.type, showTime, c.duration, musicOrder(), musicRow());
    }
}
