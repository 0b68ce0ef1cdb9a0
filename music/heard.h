// The heard position: which order and row leave the speakers now, while the audio thread mixes ahead.
//
// The audio callback (one writer) publishes, for every sub-block it renders, the first audio frame of
// that sub-block and the module position it starts at; at the end of each callback it stamps how many
// frames it has handed to the device, how many of them the device still holds, and when. The main
// thread (one reader) estimates the frame at the output now from the last stamp advanced by the wall
// time since, and looks up the position of that frame. Everything shared is a lock-free atomic: the
// callback never waits, locks or allocates, and the reader never touches the player.
#pragma once

#include <atomic>
#include <cstdint>

// A module position at an audio frame. order and row are -1 when nothing is heard yet.
struct heardposition {
    int64_t frame;
    int order;
    int row;
    int ended;  // 1 from the frame where the module has stopped on
};

// Single-writer ring of positions, newest last; each record is one 64-bit atomic so a reader never
// sees half of one. 1024 records of 256-frame sub-blocks cover about 6 s of audio.
const int heardRingSize = 1024;
class heardring {
public:
    virtual ~heardring() {}
    std::atomic<uint64_t> records[heardRingSize] = {};
    std::atomic<int64_t> published{0};  // records written so far
};

// Empties the ring; only while no writer runs (before the device starts or after it closed).
void resetRing(heardring& ring);
// Writer side (audio thread): frames must not decrease from one call to the next.
void publishPosition(heardring& ring, int64_t frame, int order, int row, int ended);
// Reader side: the newest record at or before frame; order and row -1 before the first record.
heardposition positionAtFrame(const heardring& ring, int64_t frame);

// The device clock as last seen by the callback, behind a sequence counter (odd while writing).
class heardclock {
public:
    virtual ~heardclock() {}
    std::atomic<uint32_t> sequence{0};
    std::atomic<int64_t> framesHanded{0};  // frames given to the device so far
    std::atomic<int64_t> framesHeld{0};    // of those, still waiting in the device at the stamp
    std::atomic<int64_t> stampNs{-1};      // monotonic time of the stamp; -1 before the first
    int64_t lastEstimate = -1;             // reader only: estimates never go back
};

// Back to "nothing heard yet"; only while no writer runs.
void resetClock(heardclock& clock);
// Writer side, at the end of a callback.
void stampDevice(heardclock& clock, int64_t framesHanded, int64_t framesHeld, int64_t nowNs);
// Reader side: the frame at the output at nowNs; never decreases, never passes what was handed,
// -1 while nothing is heard yet (before the first stamp, or the first buffer is still on its way).
int64_t frameAtOutput(heardclock& clock, int64_t nowNs, int sampleRate);
