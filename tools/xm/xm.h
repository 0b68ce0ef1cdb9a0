// xm: a small writer of FastTracker 2 Extended Modules (XM, version 0x0104).
//
// Fill an `xmmodule` with its order list, patterns and instruments, then call `encodeXm` for the bytes
// or `writeXm` for a file. The writer checks the limits of the format and reports the first value that
// does not fit instead of writing a file that players would misread. Same module, same bytes.
//
//   xmmodule m;  m.channels = 4;  m.speed = 6;  m.bpm = 128;
//   m.patterns.push_back(makePattern(64, 4));
//   cellAt(m.patterns[0], 0, 0) = xmnote{noteNumber("C-4"), 1, 0, 0, 0};
//   m.orders = {0};
//   std::string error;  if (!writeXm(m, "out.xm", error)) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One pattern cell. Zero in a field means "nothing there"; every field is written as it stands.
class xmnote {
public:
    uint8_t note = 0;        // 1 = C-0 … 96 = B-7, 97 = key off
    uint8_t instrument = 0;  // 1-based instrument number
    uint8_t volume = 0;      // volume column: 0x10–0x50 set volume 0–64, other ranges are its effects
    uint8_t effect = 0;      // effect command (0x0C set volume, 0x0F speed/tempo, …)
    uint8_t param = 0;       // effect parameter
};

// Rows × channels cells, row by row.
class xmpattern {
public:
    virtual ~xmpattern() = default;
    int rows = 64;              // 1–256
    int channels = 0;           // must equal the module's channel count
    std::vector<xmnote> cells;  // rows * channels, cell (row, channel) at row * channels + channel
};

// A volume or panning envelope: up to 12 points of (tick, value 0–64), ticks ascending from 0.
class xmenvelope {
public:
    virtual ~xmenvelope() = default;
    std::vector<uint16_t> ticks;
    std::vector<uint8_t> values;
    bool on = false;
    int sustain = -1;    // point index held until key off, or −1
    int loopStart = -1;  // loop point indices, or −1
    int loopEnd = -1;
};

enum xmlooptype { xmLoopNone = 0, xmLoopForward = 1, xmLoopPingPong = 2 };

// A 16-bit sample; the writer stores it delta-encoded. Loop points are in sample frames.
class xmsample {
public:
    virtual ~xmsample() = default;
    std::string name;  // up to 22 characters
    std::vector<int16_t> data;
    xmlooptype loopType = xmLoopNone;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
    uint8_t volume = 64;      // 0–64
    int8_t finetune = 0;      // 1/128 semitone steps
    uint8_t panning = 128;    // 0 left … 255 right
    int8_t relativeNote = 0;  // semitones: 0 plays C-4 at 8363 Hz
};

class xminstrument {
public:
    virtual ~xminstrument() = default;
    std::string name;               // up to 22 characters
    std::vector<xmsample> samples;  // 0–16 samples
    uint8_t keymap[96] = {};        // sample index for each note C-0 … B-7
    xmenvelope volumeEnvelope;
    xmenvelope panningEnvelope;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;  // volume fade per tick after key off, 0–0xFFF
};

class xmmodule {
public:
    virtual ~xmmodule() = default;
    std::string name;                              // up to 20 characters
    std::string tracker = "paperlantern-compose";  // up to 20 characters
    int channels = 4;                              // 1–32
    int speed = 6;                                 // ticks per row, 1–31
    int bpm = 125;                                 // 32–255
    int restart = 0;                               // order to loop back to
    bool linearFrequencies = true;
    std::vector<uint8_t> orders;            // 1–256 pattern numbers
    std::vector<xmpattern> patterns;        // up to 256
    std::vector<xminstrument> instruments;  // up to 128
};

// A pattern of empty cells.
xmpattern makePattern(int rows, int channels);
// The cell at (row, channel); both must be in range.
xmnote& cellAt(xmpattern& pattern, int row, int channel);
const xmnote& cellAt(const xmpattern& pattern, int row, int channel);

// Note number of a name such as "C-4", "F#3", "A-4" (1 = C-0); 0 for a name that is not a note.
uint8_t noteNumber(const char* name);

// The module as XM bytes; false with a message in `error` when a value does not fit the format.
bool encodeXm(const xmmodule& module, std::vector<uint8_t>& bytes, std::string& error);
// encodeXm, then the bytes to `path`; false with a message when either fails.
bool writeXm(const xmmodule& module, const std::string& path, std::string& error);
