// The heard position: the ring of published positions and the estimate of the frame at the output.
#include "music/heard.h"

// A record packs frame (46 bits), ended (1), order (9) and row (8) into one atomic word.
static uint64_t pack(int64_t frame, int order, int row, int ended) {
    // Frame 256, order 3, row 16, not ended gives 256 * 262144 + 3 * 256 + 16 = 67109648. The
    // masks keep order and row out of their neighbours' bits.
    return (uint64_t(frame) << 18) | (uint64_t(ended != 0) << 17) | (uint64_t(order & 0x1ff) << 8) |
           uint64_t(row & 0xff);
}

static heardposition unpack(uint64_t record) {
    return {int64_t(record >> 18), int((record >> 8) & 0x1ff), int(record & 0xff), int((record >> 17) & 1)};
}

void resetRing(heardring& ring) {
    for (auto& record : ring.records) record.store(0, std::memory_order_relaxed);
    ring.published.store(0, std::memory_order_release);
}

void publishPosition(heardring& ring, int64_t frame, int order, int row, int ended) {
    int64_t n = ring.published.load(std::memory_order_relaxed);
    ring.records[n % heardRingSize].store(pack(frame, order, row, ended), std::memory_order_relaxed);
    // Raised only after the record is stored: the release pairs with the reader's acquire, so a
    // counted record is already in its slot.
    ring.published.store(n + 1, std::memory_order_release);
}

heardposition positionAtFrame(const heardring& ring, int64_t frame) {
    int64_t n = ring.published.load(std::memory_order_acquire);
    // With 1030 published, records 1029 down to 6 are searched; 0 to 5 have been overwritten.
    int64_t oldest = n > heardRingSize ? n - heardRingSize : 0;
    // Newest first. A slot the writer refills meanwhile holds a later frame and is passed over.
    for (int64_t i = n - 1; i >= oldest; i--) {
        heardposition p = unpack(ring.records[i % heardRingSize].load(std::memory_order_relaxed));
        if (p.frame <= frame) return p;
    }
    // Reached with an empty ring, or when frame lies before every record still held.
    return {frame, -1, -1, 0};
}

void resetClock(heardclock& clock) {
    clock.sequence.store(0, std::memory_order_relaxed);
    clock.framesHanded.store(0, std::memory_order_relaxed);
    clock.framesHeld.store(0, std::memory_order_relaxed);
    clock.stampNs.store(-1, std::memory_order_release);
    clock.lastEstimate = -1;
}

void stampDevice(heardclock& clock, int64_t framesHanded, int64_t framesHeld, int64_t nowNs) {
    uint32_t s = clock.sequence.load(std::memory_order_relaxed);
    clock.sequence.store(s + 1, std::memory_order_relaxed);
    // Keeps the odd count ahead of the new values; without it a reader could take a new value and
    // still see the old even count.
    std::atomic_thread_fence(std::memory_order_release);
    clock.framesHanded.store(framesHanded, std::memory_order_relaxed);
    clock.framesHeld.store(framesHeld, std::memory_order_relaxed);
    clock.stampNs.store(nowNs, std::memory_order_relaxed);
    clock.sequence.store(s + 2, std::memory_order_release);
}

int64_t frameAtOutput(heardclock& clock, int64_t nowNs, int sampleRate) {
    int64_t handed, held, stamp;
    for (;;) {
        uint32_t before = clock.sequence.load(std::memory_order_acquire);
        handed = clock.framesHanded.load(std::memory_order_relaxed);
        held = clock.framesHeld.load(std::memory_order_relaxed);
        stamp = clock.stampNs.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // An odd or changed count means a stamp was being written, so the three values may not
        // belong together and are read again.
        if ((before & 1) == 0 && clock.sequence.load(std::memory_order_relaxed) == before) break;
    }
    if (stamp < 0) return -1;
    // The callback may stamp after the caller took nowNs; that counts as no time passed.
    int64_t elapsed = nowNs > stamp ? nowNs - stamp : 0;
    // With 4096 handed, 2048 held and 10 ms gone at 44100 Hz: 2048 + 441 = 2489.
    int64_t estimate = handed - held + elapsed * sampleRate / 1000000000;
    if (estimate > handed) estimate = handed;  // nothing is heard that was not handed over
    // A new stamp can put the output behind the last estimate, which then stands. A first result
    // below 0, as with more held than handed, becomes -1.
    if (estimate < clock.lastEstimate) estimate = clock.lastEstimate;
    clock.lastEstimate = estimate;
    return estimate;
}
