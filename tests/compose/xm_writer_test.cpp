// The XM writer: the bytes it lays down, the limits it refuses, and an independent reader (libxmp)
// that must see what we wrote.
#include "modulecheck.h"
#include "xm.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cstring>
#include <functional>

namespace {

// Two channels, one 4-row pattern, one looped 16-bit instrument with a sustained volume envelope.
xmmodule smallModule() {
    // The tests below depend on these exact values, byte offsets included, so a change here has to
    // be followed there. The refusal tests also need the module to be valid as it stands, since
    // each of them spoils one thing in it.
    xmmodule m;
    m.name = "fixture";
    m.channels = 2;
    m.speed = 3;
    m.bpm = 140;
    m.patterns.push_back(makePattern(4, 2));
    cellAt(m.patterns[0], 0, 0) = xmnote{noteNumber("A-4"), 1, 0x40, 0x0C, 0x20};  // every field
    cellAt(m.patterns[0], 1, 1) = xmnote{noteNumber("C-5"), 0, 0, 0, 0};           // note only
    cellAt(m.patterns[0], 3, 0) = xmnote{97, 0, 0, 0, 0};                          // key off
    // Two orders that play the same pattern make the song length (2) differ from the pattern count
    // (1), so a writer that swapped the two would be caught. Restart 1 is the last order there is.
    m.orders = {0, 0};
    m.restart = 1;
    xminstrument ins;
    ins.name = "tone";
    ins.fadeout = 0x200;
    ins.volumeEnvelope.on = true;
    // `ticks` and `values` run in parallel, one entry per point, and `sustain` is an index into
    // them: point 1 is tick 4, value 40.
    ins.volumeEnvelope.ticks = {0, 4, 20};
    ins.volumeEnvelope.values = {64, 40, 0};
    ins.volumeEnvelope.sustain = 1;
    xmsample s;
    s.name = "tone";
    // The jump from -32768 to 32767 is the largest possible, so its delta has to wrap in 16 bits.
    // The loop covers frames 2 to 5 and leaves the two 7s after it, which shows whether frames
    // past the loop end are kept.
    s.data = {100, 50, -32768, 32767, 0, -1, 7, 7};
    s.loopType = xmLoopForward;
    s.loopStart = 2;
    s.loopLength = 4;
    s.volume = 48;
    s.finetune = -20;
    s.panning = 200;
    s.relativeNote = 5;
    ins.samples.push_back(s);
    m.instruments.push_back(ins);
    return m;
}

std::vector<uint8_t> encoded(const xmmodule& m) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encodeXm(m, bytes, error)) << error;
    return bytes;
}

// XM stores numbers with the low byte first. Putting them together byte by byte works on a host of
// either byte order and at odd offsets such as patternsAt + 5.
unsigned u16At(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return u16At(b, at) | uint32_t(u16At(b, at + 2)) << 16;
}

// The 276 bytes are the 4-byte size itself, eight 2-byte fields from offset 64 to 79, and the
// 256-byte order table, which has that length however few orders are used.
const size_t patternsAt = 60 + 276;  // the module header ends after its 276-byte second part

}  // namespace

TEST(xmWriter, headerFields) {
    std::vector<uint8_t> b = encoded(smallModule());
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    // The name field is 20 bytes, from 17 to 36, and is filled up with zeros. Reading it as a C
    // string works because "fixture" is shorter than the field; a name of 20 characters would have
    // no zero to stop at.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[17])), "fixture");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(u16At(b, 58), 0x0104u);  // version
    EXPECT_EQ(u32At(b, 60), 276u);     // header size
    EXPECT_EQ(u16At(b, 64), 2u);       // song length
    EXPECT_EQ(u16At(b, 66), 1u);       // restart
    EXPECT_EQ(u16At(b, 68), 2u);       // channels
    EXPECT_EQ(u16At(b, 70), 1u);       // patterns
    EXPECT_EQ(u16At(b, 72), 1u);       // instruments
    EXPECT_EQ(u16At(b, 74), 1u);       // linear frequency table
    EXPECT_EQ(u16At(b, 76), 3u);       // speed
    EXPECT_EQ(u16At(b, 78), 140u);     // BPM
}

TEST(xmWriter, packsCells) {
    std::vector<uint8_t> b = encoded(smallModule());
    // The pattern header is 9 bytes: its own length (4), the packing type (1), the row count (2)
    // and the size of the packed data (2). The cells follow at patternsAt + 9.
    EXPECT_EQ(u32At(b, patternsAt), 9u);
    EXPECT_EQ(b[patternsAt + 4], 0);
    EXPECT_EQ(u16At(b, patternsAt + 5), 4u);
    // A byte with the top bit set is a mask of the fields that follow, bit 0 standing for the
    // note: 0x81 announces a note alone, 0x80 nothing. A full cell goes without a mask, which
    // saves a byte, and can be told apart because a note number stays below 0x80.
    const std::vector<uint8_t> packed = {
        58,   1,    0x40, 0x0C, 0x20, 0x80,  // row 0: a full cell is written unpacked; an empty one is 0x80
        0x80, 0x81, 61,                      // row 1: note only
        0x80, 0x80,                          // row 2
        0x81, 97,   0x80,                    // row 3: key off
    };
    ASSERT_EQ(u16At(b, patternsAt + 7), packed.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + patternsAt + 9, b.begin() + patternsAt + 9 + packed.size()),
              packed);
}

TEST(xmWriter, deltaEncodesSixteenBitSamples) {
    std::vector<uint8_t> b = encoded(smallModule());
    // Each entry is the frame minus the one before it, modulo 65536, starting from 0. The third is
    // -32768 - 50 = -32818, which wraps to 32718; the fourth is 32767 + 32768 = 65535, which wraps
    // to -1.
    const std::vector<int16_t> deltas = {100, -50, int16_t(-32768 - 50 + 65536), -1, -32767, -1, 8, 0};
    // The frames of the only sample are the last thing in the file, so they are found by counting
    // back from the end, with the 40-byte sample header right before them. A second sample or
    // instrument in the fixture would break this.
    size_t data = b.size() - 2 * deltas.size();
    for (size_t i = 0; i < deltas.size(); ++i) EXPECT_EQ(int16_t(u16At(b, data + 2 * i)), deltas[i]) << i;
    size_t sampleHeader = data - 40;
    EXPECT_EQ(u32At(b, sampleHeader), 16u);     // length in bytes
    EXPECT_EQ(u32At(b, sampleHeader + 4), 4u);  // loop start in bytes
    EXPECT_EQ(u32At(b, sampleHeader + 8), 8u);  // loop length in bytes
    EXPECT_EQ(b[sampleHeader + 14], 0x11);      // forward loop, 16-bit
}

// Encodes two separately built modules, so a byte taken from uninitialised memory or from the
// clock could show up as a difference.
TEST(xmWriter, sameModuleSameBytes) { EXPECT_EQ(encoded(smallModule()), encoded(smallModule())); }

// The number is octave * 12 + semitone + 1: F#3 gives 36 + 6 + 1 = 43, and B-7 gives 96, the last
// note before 97, which means key off. A malformed name gives 0, which is also the value of a cell
// without a note, so callers cannot tell the two apart.
TEST(xmWriter, noteNames) {
    EXPECT_EQ(noteNumber("C-0"), 1);
    EXPECT_EQ(noteNumber("C-4"), 49);
    EXPECT_EQ(noteNumber("A-4"), 58);
    EXPECT_EQ(noteNumber("F#3"), 43);
    EXPECT_EQ(noteNumber("B-7"), 96);
    for (const char* bad : {"", "H-4", "C-8", "C#", "C-44", "c-4"}) EXPECT_EQ(noteNumber(bad), 0) << bad;
}

TEST(xmWriter, refusesValuesOutsideTheFormat) {
    struct fault {
        const char* expected;  // part of the message
        std::function<void(xmmodule&)> change;
    };
    // Many of the values are the first one past a limit: 33 channels, 256 BPM, a name of 21
    // characters, 257 rows, volume 65. The expected text matters as much as the refusal, since it
    // shows that the module was turned down for this fault and not for another.
    const std::vector<fault> faults = {
        {"channel count", [](xmmodule& m) { m.channels = 33; }},
        {"speed", [](xmmodule& m) { m.speed = 0; }},
        {"tempo", [](xmmodule& m) { m.bpm = 256; }},
        {"order list", [](xmmodule& m) { m.orders.clear(); }},
        {"order 1 names a missing pattern", [](xmmodule& m) { m.orders[1] = 1; }},
        {"restart", [](xmmodule& m) { m.restart = 2; }},
        {"module name", [](xmmodule& m) { m.name = std::string(21, 'x'); }},
        {"rows must be", [](xmmodule& m) { m.patterns[0] = makePattern(257, 2); }},
        {"cell count", [](xmmodule& m) { m.patterns[0].cells.pop_back(); }},
        {"channel count differs", [](xmmodule& m) { m.patterns[0] = makePattern(4, 3); }},
        {"note number", [](xmmodule& m) { cellAt(m.patterns[0], 2, 0).note = 98; }},
        {"missing instrument", [](xmmodule& m) { cellAt(m.patterns[0], 2, 0).instrument = 2; }},
        {"keymap", [](xmmodule& m) { m.instruments[0].keymap[10] = 1; }},
        {"more than 12 points",
         [](xmmodule& m) {
             // Both arrays grow together, so the number of points is the fault and not a mismatch
             // between them. The added ticks are 0 and thus not ascending either, so the writer
             // has to check the count before the order to give the expected message.
             m.instruments[0].volumeEnvelope.ticks.resize(13);
             m.instruments[0].volumeEnvelope.values.resize(13);
         }},
        {"ascending", [](xmmodule& m) { m.instruments[0].volumeEnvelope.ticks[2] = 4; }},
        {"start at tick 0", [](xmmodule& m) { m.instruments[0].volumeEnvelope.ticks[0] = 1; }},
        {"envelope value", [](xmmodule& m) { m.instruments[0].volumeEnvelope.values[0] = 65; }},
        {"sustain point", [](xmmodule& m) { m.instruments[0].volumeEnvelope.sustain = 3; }},
        {"loop points", [](xmmodule& m) { m.instruments[0].panningEnvelope.loopStart = 0; }},
        {"volume above 64", [](xmmodule& m) { m.instruments[0].samples[0].volume = 65; }},
        {"past the end", [](xmmodule& m) { m.instruments[0].samples[0].loopLength = 7; }},
        {"length 0", [](xmmodule& m) { m.instruments[0].samples[0].loopLength = 0; }},
        {"fadeout", [](xmmodule& m) { m.instruments[0].fadeout = 0x1000; }},
    };
    for (const fault& f : faults) {
        // A fresh module for each fault, so that no earlier change carries over.
        xmmodule m = smallModule();
        f.change(m);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(encodeXm(m, bytes, error)) << f.expected;
        EXPECT_NE(error.find(f.expected), std::string::npos) << "message: " << error;
    }
}

TEST(xmWriter, reportsAFileThatCannotBeWritten) {
    std::string error;
    EXPECT_FALSE(writeXm(smallModule(), "/nonexistent-folder/out.xm", error));
    // The message has to name the path, so that whoever runs the build can see which file failed.
    EXPECT_NE(error.find("/nonexistent-folder/out.xm"), std::string::npos) << error;
}

TEST(xmWriter, libopenmptLoadsItQuietly) {
    loadedmodule loaded;
    ASSERT_TRUE(loadWithOpenmpt(encoded(smallModule()), loaded)) << loaded.error;
    // Anything libopenmpt logs while loading counts as a failure, even though the load succeeded:
    // a lenient reader may accept a malformed file and only grumble about it.
    for (const std::string& line : loaded.log) ADD_FAILURE() << "libopenmpt: " << line;
    EXPECT_EQ(openmpt_module_get_num_orders(loaded.mod), 2);
    EXPECT_EQ(openmpt_module_get_num_channels(loaded.mod), 2);
    EXPECT_EQ(openmpt_module_get_pattern_num_rows(loaded.mod, 0), 4);
    // libopenmpt numbers notes an octave higher than the file: its C-1 (13) is the file's C-0 (1).
    EXPECT_EQ(
        openmpt_module_get_pattern_row_channel_command(loaded.mod, 0, 1, 1, OPENMPT_MODULE_COMMAND_NOTE),
        noteNumber("C-5") + 12);
}

TEST(xmWriter, libxmpReadsWhatWeWrote) {
    std::vector<uint8_t> b = encoded(smallModule());
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, b.data(), long(b.size())), 0);
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    const xmp_module* mod = info.mod;
    EXPECT_STREQ(mod->name, "fixture");
    EXPECT_EQ(mod->len, 2);
    EXPECT_EQ(mod->rst, 1);
    EXPECT_EQ(mod->chn, 2);
    EXPECT_EQ(mod->spd, 3);
    EXPECT_EQ(mod->bpm, 140);
    EXPECT_EQ(mod->xxp[0]->rows, 4);
    ASSERT_EQ(mod->ins, 1);
    const xmp_instrument& ins = mod->xxi[0];
    EXPECT_STREQ(ins.name, "tone");
    ASSERT_EQ(ins.nsm, 1);
    // xpo and fin carry the sample's relative note and finetune. The negative finetune also shows
    // that the byte is written as a signed one: read as unsigned, -20 would come out as 236.
    EXPECT_EQ(ins.sub[0].xpo, 5);
    EXPECT_EQ(ins.sub[0].fin, -20);
    EXPECT_EQ(ins.sub[0].pan, 200);
    EXPECT_EQ(ins.sub[0].vol, 48);
    EXPECT_EQ(ins.aei.npt, 3);
    EXPECT_EQ(ins.aei.sus, 1);
    EXPECT_TRUE(ins.aei.flg & XMP_ENVELOPE_ON);
    EXPECT_TRUE(ins.aei.flg & XMP_ENVELOPE_SUS);
    EXPECT_EQ(ins.aei.data[2], 4);  // second point: tick 4, value 40
    EXPECT_EQ(ins.aei.data[3], 40);
    // `sid` is an index into the module-wide sample table, not into the instrument's own list.
    const xmp_sample& s = mod->xxs[ins.sub[0].sid];
    EXPECT_EQ(s.len, 8);
    // libxmp counts in frames where the file counts in bytes, and gives the loop's end rather than
    // its length: start 2 plus length 4 is 6, the first frame after the loop.
    EXPECT_EQ(s.lps, 2);
    EXPECT_EQ(s.lpe, 6);
    EXPECT_TRUE(s.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(s.flg & XMP_SAMPLE_LOOP);
    const int16_t* data = reinterpret_cast<const int16_t*>(s.data);
    // up to the loop end: libxmp overwrites what follows with the loop's start, for its interpolation
    const std::vector<int16_t> expected = {100, 50, -32768, 32767, 0, -1};
    EXPECT_EQ(std::vector<int16_t>(data, data + 6), expected);
    // The module has to be released before the context that holds it is freed. `mod`, `ins`, `s`
    // and `data` all point into it, so nothing may read them after this.
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}
