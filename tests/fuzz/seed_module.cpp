// fuzz-seed-module: writes a small XM that exercises what the player decodes (two patterns of other
// lengths, notes, an enveloped looped sample, a pattern jump) as a seed for the module fuzzer.
//   fuzz-seed-module OUT.xm
#include "xm.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz-seed-module OUT.xm\n");
        return 2;
    }
    xmmodule m;
    m.channels = 2;
    m.speed = 2;
    m.bpm = 200;
    m.patterns.push_back(makePattern(16, 2));
    m.patterns.push_back(makePattern(8, 2));
    for (int r = 0; r < 16; r += 4) cellAt(m.patterns[0], r, 0) = xmnote{noteNumber("C-4"), 1, 0x40, 0, 0};
    cellAt(m.patterns[0], 2, 1) = xmnote{noteNumber("G-4"), 1, 0, 0x0C, 0x20};
    cellAt(m.patterns[1], 0, 1) = xmnote{97, 0, 0, 0, 0};
    cellAt(m.patterns[1], 7, 0) = xmnote{0, 0, 0, 0x0B, 2};  // jump to order 2
    m.orders = {0, 1, 0};

    xminstrument instrument;
    instrument.name = "seed";
    xmsample sample;
    for (int i = 0; i < 64; i++) sample.data.push_back(int16_t((i < 32 ? i : 64 - i) * 1000));
    sample.loopType = xmLoopForward;
    sample.loopLength = 64;
    instrument.samples.push_back(sample);
    instrument.volumeEnvelope.on = true;
    instrument.volumeEnvelope.ticks = {0, 4, 16};
    instrument.volumeEnvelope.values = {64, 32, 0};
    instrument.fadeout = 256;
    m.instruments.push_back(instrument);

    std::string error;
    if (!writeXm(m, argv[1], error)) {
        fprintf(stderr, "fuzz-seed-module: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
