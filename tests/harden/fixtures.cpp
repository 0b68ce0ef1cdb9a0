// harden-fixtures: writes the bad and odd modules the hardening runs feed to the show.
//
//   harden-fixtures OUT-FOLDER GOOD-XM
//
// From GOOD-XM (a valid XM): cuts inside its header, its first pattern's data and its sample data.
// Made from nothing: an empty file, pseudo-random bytes, and a small ProTracker module (another
// format under the .xm name) of one 64-row pattern at speed 1. From GOOD-XM with one header field
// changed: a song length of 65535 orders, and an initial speed of 65535 ticks a row (a row the
// player never finishes); and with a whole order table of 65535 orders, all its first pattern.
// Written from scratch: a module of 256 orders whose order 14 jumps on its last row to order 16,
// over the show's end, and a module of a pattern loop on each of 32 channels that never ends.
// Prints each file's name and size.
#include "tools/files/files.h"
#include "xm.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

static bool writeFile(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes,
                      size_t size) {
    std::string path = folder + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    printf("%s %zu\n", name, size);
    return ok;
}

static uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | (at + i < b.size() ? b[at + i] : 0);
    return v;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: harden-fixtures OUT-FOLDER GOOD-XM\n");
        return 2;
    }
    std::string out = argv[1];
    std::vector<uint8_t> xm;
    if (!readFile(argv[2], xm) || xm.size() < 400) {
        fprintf(stderr, "harden-fixtures: %s is not a module to cut\n", argv[2]);
        return 1;
    }
    // XM layout: 60 bytes of identification, the header (its size at 60, counted from 60), then each
    // pattern (a header of the size at its start, packed data of the size at +7), then instruments.
    size_t patternsAt = 60 + le(xm, 60, 4);
    size_t firstPatternData = patternsAt + le(xm, patternsAt, 4);
    size_t firstPatternSize = le(xm, patternsAt + 7, 2);
    size_t at = patternsAt;
    for (uint32_t p = 0, n = le(xm, 70, 2); p < n; p++) at += le(xm, at, 4) + le(xm, at + 7, 2);
    size_t instrumentsAt = at;
    size_t inSamples = instrumentsAt + (xm.size() - instrumentsAt) * 3 / 4;
    if (firstPatternSize < 16 || instrumentsAt >= xm.size()) {
        fprintf(stderr, "harden-fixtures: %s has no pattern data or samples to cut\n", argv[2]);
        return 1;
    }

    bool ok = writeFile(out, "empty.xm", xm, 0);
    ok &= writeFile(out, "cut-in-id.xm", xm, 20);
    ok &= writeFile(out, "cut-in-header.xm", xm, 100);
    ok &= writeFile(out, "cut-in-pattern.xm", xm, firstPatternData + firstPatternSize / 2);
    ok &= writeFile(out, "cut-in-samples.xm", xm, inSamples);

    std::vector<uint8_t> noise(65536);
    uint32_t state = 12345;  // a fixed seed: the same bytes on every run
    for (auto& b : noise) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    ok &= writeFile(out, "random.xm", noise, noise.size());

    // ProTracker "M.K.": title, 31 empty sample headers, 1 order, restart 0, order table, tag,
    // then one pattern of 64 rows x 4 channels x 4 bytes. Row 0 sets speed 1 (effect F01).
    std::vector<uint8_t> mod(1084 + 1024, 0);
    const char title[] = "not an xm";
    for (size_t i = 0; i + 1 < sizeof title; i++) mod[i] = uint8_t(title[i]);
    mod[950] = 1;  // song length: one order
    mod[951] = 0;  // restart position
    mod[1080] = 'M', mod[1081] = '.', mod[1082] = 'K', mod[1083] = '.';
    mod[1084 + 2] = 0x0f;  // channel 0, row 0: effect F, parameter 1
    mod[1084 + 3] = 0x01;
    ok &= writeFile(out, "protracker.xm", mod, mod.size());

    // XM header fields, little-endian 16 bits: song length at 64, initial speed (ticks a row) at 76.
    std::vector<uint8_t> longSong = xm, slowRows = xm;
    longSong[64] = longSong[65] = 0xff;
    slowRows[76] = slowRows[77] = 0xff;
    ok &= writeFile(out, "song-length-65535.xm", longSong, longSong.size());
    ok &= writeFile(out, "speed-65535.xm", slowRows, slowRows.size());
    // The order table is the header's tail: the header's size (at 60) grows by the orders added.
    std::vector<uint8_t> manyOrders(xm.begin(), xm.begin() + 80);
    manyOrders[64] = manyOrders[65] = 0xff;
    uint32_t header = 20 + 65535;
    for (int k = 0; k < 4; k++) manyOrders[60 + k] = uint8_t(header >> (8 * k));
    manyOrders.insert(manyOrders.end(), 65535, 0);
    manyOrders.insert(manyOrders.end(), xm.begin() + long(patternsAt), xm.end());
    ok &= writeFile(out, "orders-65535.xm", manyOrders, manyOrders.size());

    // 256 orders of a silent 64-row pattern at speed 1 and 255 BPM (0.63 s an order); order 14 plays
    // the one pattern whose last row holds a position jump (effect B) to order 16. Order 15 is never
    // heard, and the module plays on for 150 s after it.
    xmmodule skip;
    skip.name = "skips order 15";
    skip.channels = 2;
    skip.speed = 1;
    skip.bpm = 255;
    skip.patterns = {makePattern(64, 2), makePattern(64, 2)};
    cellAt(skip.patterns[1], 63, 0) = xmnote{0, 0, 0, 0x0B, 16};
    skip.orders.assign(256, 0);
    skip.orders[14] = 1;
    std::vector<uint8_t> skipBytes;
    std::string error;
    if (!encodeXm(skip, skipBytes, error)) {
        fprintf(stderr, "harden-fixtures: %s\n", error.c_str());
        return 1;
    }
    ok &= writeFile(out, "skips-order-15.xm", skipBytes, skipBytes.size());

    // A pattern loop on every one of 32 channels, each back to row 0 fifteen times from its own row
    // (32 to 63): loops inside loops, 16 to the 32nd passes, a module that never gets to its end.
    xmmodule loops;
    loops.name = "loops everywhere";
    loops.channels = 32;
    loops.patterns = {makePattern(64, 32)};
    for (int c = 0; c < 32; c++) {
        cellAt(loops.patterns[0], 0, c) = xmnote{0, 0, 0, 0x0E, 0x60};
        cellAt(loops.patterns[0], 32 + c, c) = xmnote{0, 0, 0, 0x0E, 0x6F};
    }
    loops.orders = {0};
    std::vector<uint8_t> loopBytes;
    if (!encodeXm(loops, loopBytes, error)) {
        fprintf(stderr, "harden-fixtures: %s\n", error.c_str());
        return 1;
    }
    ok &= writeFile(out, "loops-every-channel.xm", loopBytes, loopBytes.size());
    return ok ? 0 : 1;
}
