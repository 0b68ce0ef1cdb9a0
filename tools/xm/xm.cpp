// Encoding of xmmodule into the bytes of an Extended Module, version 0x0104, little-endian throughout.
#include "xm.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Checks a module against the format's limits, then serialises it in one forward pass: main
// header, packed patterns, then each instrument with its sample headers and sample data. Because
// checkModule runs before the first byte is written, the writing code can narrow values to 8 or 16
// bits without testing them again. Errors travel as a false result with a message set by fail.
// writeXm encodes in memory before it opens the file, so a refused module leaves an existing file
// untouched.
const uint16_t xmVersion = 0x0104;
// The size field, eight 16-bit fields and the 256-byte order table: 4 + 16 + 256 = 276.
const uint32_t headerSize = 276;  // from the size field itself to the end of the order table
const uint32_t patternHeaderSize = 9;
const uint32_t instrumentHeaderSize = 263;  // the size FastTracker 2 writes, reserved bytes included
// Three 32-bit fields, six single bytes and the 22-byte name: 12 + 6 + 22 = 40.
const uint32_t sampleHeaderSize = 40;
const int envelopePoints = 12;

// Holds a reference to the caller's vector, which must outlive it; encodeXm also inserts into that
// vector directly between calls.
class bytewriter {
public:
    std::vector<uint8_t>& out;
    explicit bytewriter(std::vector<uint8_t>& o) : out(o) {}
    void u8(unsigned v) { out.push_back(uint8_t(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Text longer than the width is cut, and text that fills it gets no terminating zero.
    void text(const std::string& s, size_t width) {  // zero-padded fixed-width field
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
    }
    void zeros(size_t n) { out.insert(out.end(), n, 0); }
};

// Returns false so that a check can set its message and leave in one statement.
bool fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

std::string where(const char* what, size_t index) { return std::string(what) + " " + std::to_string(index); }

bool checkEnvelope(const xmenvelope& e, const std::string& owner, std::string& error) {
    int n = int(e.ticks.size());
    // This must come first, because the loop below indexes values with the count of ticks.
    if (e.values.size() != e.ticks.size())
        return fail(error, owner + ": envelope ticks and values differ in count");
    if (n > envelopePoints) return fail(error, owner + ": envelope has more than 12 points");
    if (e.on && n < 1) return fail(error, owner + ": envelope is on but has no points");
    for (int i = 0; i < n; ++i) {
        if (e.values[i] > 64) return fail(error, owner + ": envelope value above 64");
        if (i == 0 && e.ticks[0] != 0) return fail(error, owner + ": envelope must start at tick 0");
        if (i > 0 && e.ticks[i] <= e.ticks[i - 1])
            return fail(error, owner + ": envelope ticks not ascending");
    }
    // n is a signed int so that -1, meaning no sustain point, passes; against the unsigned size()
    // it would convert to a huge number and fail.
    if (e.sustain >= n) return fail(error, owner + ": envelope sustain point out of range");
    // Setting either end asks for a loop, and then both must be valid: start 2 with end -1 is
    // refused. Start and end may be the same point.
    bool loop = e.loopStart >= 0 || e.loopEnd >= 0;
    if (loop && (e.loopStart < 0 || e.loopEnd < e.loopStart || e.loopEnd >= n))
        return fail(error, owner + ": envelope loop points out of range");
    return true;
}

// Stops at the first problem, so the message names one fault even if there are more.
bool checkModule(const xmmodule& m, std::string& error) {
    if (m.name.size() > 20) return fail(error, "module name longer than 20 characters");
    if (m.tracker.size() > 20) return fail(error, "tracker name longer than 20 characters");
    if (m.channels < 1 || m.channels > 32) return fail(error, "channel count must be 1 to 32");
    if (m.speed < 1 || m.speed > 31) return fail(error, "speed must be 1 to 31");
    if (m.bpm < 32 || m.bpm > 255) return fail(error, "tempo must be 32 to 255 BPM");
    if (m.orders.empty() || m.orders.size() > 256)
        return fail(error, "order list must have 1 to 256 entries");
    if (m.restart < 0 || size_t(m.restart) >= m.orders.size())
        return fail(error, "restart order out of range");
    if (m.patterns.empty() || m.patterns.size() > 256)
        return fail(error, "module must have 1 to 256 patterns");
    if (m.instruments.size() > 128) return fail(error, "module has more than 128 instruments");
    for (size_t i = 0; i < m.orders.size(); ++i)
        if (m.orders[i] >= m.patterns.size())
            return fail(error, where("order", i) + " names a missing pattern");
    for (size_t p = 0; p < m.patterns.size(); ++p) {
        const xmpattern& pat = m.patterns[p];
        std::string owner = where("pattern", p);
        if (pat.rows < 1 || pat.rows > 256) return fail(error, owner + ": rows must be 1 to 256");
        if (pat.channels != m.channels)
            return fail(error, owner + ": channel count differs from the module's");
        // The file stores the row count but no cell count, so a surplus or missing cell would put
        // a reader out of step.
        if (pat.cells.size() != size_t(pat.rows) * size_t(pat.channels))
            return fail(error, owner + ": cell count is not rows times channels");
        for (const xmnote& c : pat.cells) {
            if (c.note > 97) return fail(error, owner + ": note number above 97");
            // Instrument numbers are 1-based, so a number equal to the count is valid, and 0
            // passes as no instrument.
            if (c.instrument > m.instruments.size())
                return fail(error, owner + ": names a missing instrument");
        }
    }
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        const xminstrument& ins = m.instruments[i];
        std::string owner = where("instrument", i + 1);
        if (ins.name.size() > 22) return fail(error, owner + ": name longer than 22 characters");
        if (ins.samples.size() > 16) return fail(error, owner + ": more than 16 samples");
        if (ins.fadeout > 0xFFF) return fail(error, owner + ": fadeout above 0xFFF");
        // An instrument without samples writes no keymap, so its entries don't matter.
        for (uint8_t k : ins.keymap)
            if (!ins.samples.empty() && k >= ins.samples.size())
                return fail(error, owner + ": keymap names a missing sample");
        if (!checkEnvelope(ins.volumeEnvelope, owner + " volume", error)) return false;
        if (!checkEnvelope(ins.panningEnvelope, owner + " panning", error)) return false;
        for (size_t s = 0; s < ins.samples.size(); ++s) {
            const xmsample& smp = ins.samples[s];
            std::string sowner = owner + " " + where("sample", s);
            if (smp.name.size() > 22) return fail(error, sowner + ": name longer than 22 characters");
            if (smp.volume > 64) return fail(error, sowner + ": volume above 64");
            // Lengths are written in bytes, two per value; this limit keeps the doubled length
            // within 32 bits.
            if (smp.data.size() > 0x7FFFFFFF / 2) return fail(error, sowner + ": too long");
            if (smp.loopType != xmLoopNone) {
                if (smp.loopLength == 0) return fail(error, sowner + ": loop of length 0");
                // Summed in 64 bits, since a 32-bit sum could wrap: 0xFFFFFFFF + 1 would become 0
                // and pass.
                if (uint64_t(smp.loopStart) + smp.loopLength > smp.data.size())
                    return fail(error, sowner + ": loop reaches past the end of the data");
            }
        }
    }
    return true;
}

// Writes 12 pairs, 48 bytes, however many points are set; the real count goes into a separate
// field.
void writeEnvelope(bytewriter& w, const xmenvelope& e) {
    for (int i = 0; i < envelopePoints; ++i) {
        bool has = size_t(i) < e.ticks.size();
        w.u16(has ? e.ticks[i] : 0);
        w.u16(has ? e.values[i] : 0);
    }
}

// An envelope that is on, with a sustain point but no loop, gives 3. Testing loopStart alone is
// enough, because checkEnvelope refuses a loop with only one end set.
unsigned envelopeType(const xmenvelope& e) {
    return (e.on ? 1 : 0) | (e.sustain >= 0 ? 2 : 0) | (e.loopStart >= 0 ? 4 : 0);
}

// An unset point is stored as 0; the bits from envelopeType tell it apart from a real point 0.
unsigned pointIndex(int i) { return i < 0 ? 0 : unsigned(i); }

// One cell in the packed form: a flag byte naming the fields that follow, or all five bytes when
// every field is present (shorter that way).
void packCell(std::vector<uint8_t>& out, const xmnote& c) {
    // A cell with just note 49 and instrument 1 has flags 3 and packs to 0x83, 49, 1; an empty
    // cell is the single byte 0x80.
    unsigned flags = (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) | (c.effect ? 8 : 0) |
                     (c.param ? 16 : 0);
    // Five bytes instead of six. A reader can tell the forms apart because notes end at 97, so a
    // leading note byte never has the 0x80 bit that marks a flag byte.
    if (flags == 31) {
        out.insert(out.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
        return;
    }
    out.push_back(uint8_t(0x80 | flags));
    if (c.note) out.push_back(c.note);
    if (c.instrument) out.push_back(c.instrument);
    if (c.volume) out.push_back(c.volume);
    if (c.effect) out.push_back(c.effect);
    if (c.param) out.push_back(c.param);
}

}  // namespace

xmpattern makePattern(int rows, int channels) {
    xmpattern p;
    p.rows = rows;
    p.channels = channels;
    // Negative sizes count as 0 here, as converting them to size_t would ask for an enormous
    // vector.
    p.cells.assign(size_t(rows > 0 ? rows : 0) * size_t(channels > 0 ? channels : 0), xmnote{});
    return p;
}

xmnote& cellAt(xmpattern& pattern, int row, int channel) {
    return pattern.cells[size_t(row) * pattern.channels + channel];
}

const xmnote& cellAt(const xmpattern& pattern, int row, int channel) {
    return pattern.cells[size_t(row) * pattern.channels + channel];
}

uint8_t noteNumber(const char* name) {
    static const char letters[] = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (!name || std::strlen(name) != 3 || name[2] < '0' || name[2] > '7') return 0;
    // "F#3" matches at i = 6 and gives 1 + 3 * 12 + 6 = 43; "C-4" gives 49.
    for (int i = 0; i < 12; ++i)
        if (name[0] == letters[2 * i] && name[1] == letters[2 * i + 1])
            return uint8_t(1 + (name[2] - '0') * 12 + i);
    return 0;
}

bool encodeXm(const xmmodule& m, std::vector<uint8_t>& bytes, std::string& error) {
    // Runs before the clear, so a module refused here leaves the caller's bytes as they were.
    if (!checkModule(m, error)) return false;
    bytes.clear();
    bytewriter w(bytes);

    w.text("Extended Module: ", 17);
    w.text(m.name, 20);
    w.u8(0x1A);
    w.text(m.tracker, 20);
    w.u16(xmVersion);
    w.u32(headerSize);
    w.u16(unsigned(m.orders.size()));
    w.u16(unsigned(m.restart));
    w.u16(unsigned(m.channels));
    w.u16(unsigned(m.patterns.size()));
    w.u16(unsigned(m.instruments.size()));
    w.u16(m.linearFrequencies ? 1 : 0);
    w.u16(unsigned(m.speed));
    w.u16(unsigned(m.bpm));
    // The table has 256 entries whatever the song length; the order count above says how many are
    // used.
    for (int i = 0; i < 256; ++i) w.u8(size_t(i) < m.orders.size() ? m.orders[i] : 0);

    for (size_t p = 0; p < m.patterns.size(); ++p) {
        const xmpattern& pat = m.patterns[p];
        // Packed into its own buffer first, because the packed size precedes the data in the file.
        std::vector<uint8_t> packed;
        for (const xmnote& c : pat.cells) packCell(packed, c);
        // The size field has 16 bits. At 256 rows, 32 channels and 5 bytes a cell, a pattern takes
        // at most 40960 bytes.
        if (packed.size() > 0xFFFF)
            return fail(error, where("pattern", p) + ": packed data longer than 65535 bytes");
        w.u32(patternHeaderSize);
        w.u8(0);  // packing type: always 0
        w.u16(unsigned(pat.rows));
        w.u16(unsigned(packed.size()));
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    }

    for (const xminstrument& ins : m.instruments) {
        bool hasSamples = !ins.samples.empty();
        // Without samples the header ends after the sample count: 4 + 22 + 1 + 2 = 29 bytes.
        w.u32(hasSamples ? instrumentHeaderSize : 29);
        w.text(ins.name, 22);
        w.u8(0);  // instrument type: always 0
        w.u16(unsigned(ins.samples.size()));
        if (!hasSamples) continue;
        w.u32(sampleHeaderSize);
        for (uint8_t k : ins.keymap) w.u8(k);
        writeEnvelope(w, ins.volumeEnvelope);
        writeEnvelope(w, ins.panningEnvelope);
        w.u8(unsigned(ins.volumeEnvelope.ticks.size()));
        w.u8(unsigned(ins.panningEnvelope.ticks.size()));
        for (const xmenvelope* e : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
            w.u8(pointIndex(e->sustain));
            w.u8(pointIndex(e->loopStart));
            w.u8(pointIndex(e->loopEnd));
        }
        w.u8(envelopeType(ins.volumeEnvelope));
        w.u8(envelopeType(ins.panningEnvelope));
        w.u8(ins.vibratoType);
        w.u8(ins.vibratoSweep);
        w.u8(ins.vibratoDepth);
        w.u8(ins.vibratoRate);
        w.u16(ins.fadeout);
        // The fields above come to 241 bytes from the size field on, so 22 zeros fill the header
        // to its stated size. A field added above must raise the 241.
        w.zeros(instrumentHeaderSize - 241);  // reserved

        // The headers of all the instrument's samples come first, then their data in the same
        // order.
        for (const xmsample& s : ins.samples) {
            bool loop = s.loopType != xmLoopNone;
            w.u32(uint32_t(s.data.size() * 2));  // lengths and loop points in bytes
            w.u32(loop ? s.loopStart * 2 : 0);
            w.u32(loop ? s.loopLength * 2 : 0);
            w.u8(s.volume);
            w.u8(uint8_t(s.finetune));
            // The enum's values are the format's loop bits, so a ping-pong sample writes 0x12.
            w.u8(unsigned(s.loopType) | 0x10);  // 0x10: 16-bit data
            w.u8(s.panning);
            w.u8(uint8_t(s.relativeNote));
            w.u8(0);  // plain delta encoding
            w.text(s.name, 22);
        }
        for (const xmsample& s : ins.samples) {
            // Deltas restart from 0 for each sample, so each decodes on its own.
            int16_t previous = 0;
            for (int16_t v : s.data) {
                // The difference wraps modulo 65536: from 30000 to -30000 it is 5536, and adding
                // that in 16 bits gives -30000 again.
                w.u16(uint16_t(uint16_t(v) - uint16_t(previous)));
                previous = v;
            }
        }
    }
    return true;
}

bool writeXm(const xmmodule& module, const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!encodeXm(module, bytes, error)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(error, "cannot open " + path + " for writing: " + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write; buffered data may also fail
    // only when flushed here.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) return fail(error, "cannot write " + path);
    return true;
}
