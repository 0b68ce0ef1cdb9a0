// The composed piece: its form as two independent readers see it, and the drum hits the show's cues
// land on.
#include "piece.h"
#include "modulecheck.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// Rows of the beat grid that carry an overlay cue in each of orders 4–13 (order 9 hits row 3, not 4).
const int gridRows[] = {4, 12, 15, 20, 28, 36, 44, 47, 52, 57, 60};

pieceoptions options(int orders, int rows, bool fast) {
    pieceoptions o;
    o.orders = orders;
    o.rows = rows;
    o.fast = fast;
    return o;
}

// The default piece is composed and loaded once for the whole suite. The tests share that module
// and only query it, so their order does not matter.
class pieceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loaded = new loadedmodule;
        ASSERT_TRUE(loadWithOpenmpt(composedBytes(pieceoptions{}), *loaded)) << loaded->error;
    }
    static void TearDownTestSuite() {
        delete loaded;
        loaded = nullptr;
    }
    // Owned by the suite: created before its first test, deleted after its last.
    static loadedmodule* loaded;

    static int patternOf(int order) { return openmpt_module_get_order_pattern(loaded->mod, order); }
    // Cells belong to patterns, so the order is first turned into its pattern number. The result
    // is 0 where the cell holds no note.
    static int noteAt(int order, int row, int channel) {
        return openmpt_module_get_pattern_row_channel_command(loaded->mod, patternOf(order), row, channel,
                                                              OPENMPT_MODULE_COMMAND_NOTE);
    }
};
loadedmodule* pieceTest::loaded = nullptr;

}  // namespace

TEST_F(pieceTest, libopenmptLoadsTheFormWithoutWarnings) {
    // Any line logged while loading fails the test, even when the module loaded.
    for (const std::string& line : loaded->log) ADD_FAILURE() << "libopenmpt: " << line;
    openmpt_module* mod = loaded->mod;
    EXPECT_EQ(openmpt_module_get_num_orders(mod), pieceOrders);
    for (int order = 0; order < pieceOrders; ++order)
        EXPECT_EQ(openmpt_module_get_pattern_num_rows(mod, patternOf(order)), pieceRows) << "order " << order;
    EXPECT_EQ(openmpt_module_get_current_speed(mod), 6);
    EXPECT_EQ(openmpt_module_get_current_tempo(mod), 128);
    EXPECT_EQ(openmpt_module_get_num_channels(mod), pieceChannels);
    EXPECT_EQ(openmpt_module_get_num_instruments(mod), int(soundCount));
    // A row is 6 ticks of 2.5 / 128 s, about 0.117 s, so 64 rows take 7.5 s and the whole piece
    // 120 s.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), 16 * 7.5, 0.2);  // 16 orders of 7.5 s
}

TEST_F(pieceTest, everyInstrumentIsPlayed) {
    openmpt_module* mod = loaded->mod;
    int instruments = openmpt_module_get_num_instruments(mod);
    // Without this, a module with no instruments would pass, as the last loop would have nothing
    // to check.
    ASSERT_GT(instruments, 0);
    std::set<int> used;
    for (int order = 0; order < pieceOrders; ++order)
        for (int row = 0; row < pieceRows; ++row)
            for (int ch = 0; ch < pieceChannels; ++ch) {
                int ins = openmpt_module_get_pattern_row_channel_command(mod, patternOf(order), row, ch,
                                                                         OPENMPT_MODULE_COMMAND_INSTRUMENT);
                // In a cell 0 means no instrument and the numbers start at 1, which is why the
                // loop below runs from 1 up to and including the count.
                if (ins) used.insert(ins);
            }
    for (int i = 1; i <= instruments; ++i) EXPECT_TRUE(used.count(i)) << "instrument " << i << " never plays";
}

TEST_F(pieceTest, aSnareOrClapOnEveryCueOfTheBeatGrid) {
    // Asks for a note as well as one of the two instruments, so an instrument number standing
    // alone in a cell does not count as a hit.
    auto snareOrClap = [](int order, int row) {
        int ins = openmpt_module_get_pattern_row_channel_command(
            loaded->mod, patternOf(order), row, snareChannel, OPENMPT_MODULE_COMMAND_INSTRUMENT);
        return noteAt(order, row, snareChannel) != 0 && (ins == snareSound || ins == clapSound);
    };
    EXPECT_TRUE(snareOrClap(0, 4)) << "order 0 row 4";
    for (int order = 4; order <= 13; ++order)
        for (int row : gridRows) {
            // Order 9 is checked on row 3 in place of row 4; its other rows are the same. That
            // makes 11 rows in each of 10 orders.
            int r = order == 9 && row == 4 ? 3 : row;
            EXPECT_TRUE(snareOrClap(order, r)) << "order " << order << " row " << r;
        }
}

TEST_F(pieceTest, everyOtherCueOfTheShowLandsOnADrumHit) {
    // wipes, ring unwinds, bar turns: the cues off the beat grid, as (order, row)
    const int cues[][2] = {{0, 4},  {3, 62},  {4, 0},   {4, 29},  {4, 31},  {4, 62},  {5, 0},   {5, 26},
                           {5, 31}, {5, 62},  {6, 0},   {6, 29},  {6, 31},  {6, 62},  {7, 0},   {7, 29},
                           {7, 31}, {8, 0},   {8, 28},  {8, 62},  {9, 0},   {9, 28},  {9, 40},  {9, 62},
                           {10, 0}, {10, 62}, {11, 0},  {11, 18}, {11, 20}, {11, 38}, {11, 40}, {11, 62},
                           {12, 0}, {12, 29}, {12, 63}, {13, 29}, {13, 62}, {14, 0}};
    for (const auto& cue : cues) {
        // One note on any of the four channels is enough. Hats and percussion do not count, so a
        // cue that has only those fails.
        bool hit = false;
        for (int ch : {kickChannel, snareChannel, crashChannel, fillChannel})
            hit = hit || noteAt(cue[0], cue[1], ch) != 0;
        EXPECT_TRUE(hit) << "order " << cue[0] << " row " << cue[1];
    }
}

TEST_F(pieceTest, aCrashWhereTheRingsUnwindAndUnderTheLastChord) {
    for (int order : {4, 6, 8, 9, 10, 12, 14})
        EXPECT_NE(noteAt(order, 0, crashChannel), 0) << "order " << order;
    EXPECT_NE(noteAt(14, 40, crashChannel), 0) << "the last chord";
}

TEST_F(pieceTest, theKickMarksEveryDownbeatOfTheWorldsButTheBreakdown) {
    for (int order = 4; order <= 13; ++order)
        for (int row = 0; row < pieceRows; row += 16) {
            // Compared both ways: of the 40 downbeats, 38 must have a kick, and rows 32 and 48 of
            // order 11 must have none.
            bool breakdown = order == 11 && row >= 32;
            EXPECT_EQ(noteAt(order, row, kickChannel) != 0, !breakdown) << order << ":" << row;
        }
}

TEST(piece, libxmpReadsTheSameForm) {
    // Both libraries get the same bytes, so a difference between them lies in how they read the
    // file and not in what was composed.
    std::vector<uint8_t> bytes = composedBytes(pieceoptions{});
    loadedmodule loaded;
    ASSERT_TRUE(loadWithOpenmpt(bytes, loaded));
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())), 0);
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    // This points into the context's own data, so every check has to come before the module is
    // released at the end.
    const xmp_module* mod = info.mod;
    EXPECT_EQ(mod->len, pieceOrders);
    EXPECT_EQ(mod->chn, pieceChannels);
    EXPECT_EQ(mod->spd, pieceSpeed);
    EXPECT_EQ(mod->bpm, pieceBpm);
    EXPECT_EQ(mod->ins, openmpt_module_get_num_instruments(loaded.mod));
    // Pattern numbers are compared first, then the row count is looked up through libxmp's own
    // order list.
    for (int order = 0; order < mod->len; ++order) {
        EXPECT_EQ(mod->xxo[order], openmpt_module_get_order_pattern(loaded.mod, order));
        EXPECT_EQ(mod->xxp[mod->xxo[order]]->rows, pieceRows);
    }
    for (int i = 0; i < mod->ins; ++i) EXPECT_EQ(mod->xxi[i].name, instrumentName(loaded.mod, i)) << i;
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}

// The instruments as libxmp reads them from the module.
class xmpreading {
public:
    // The module is released before the context that holds it is freed; mod is not valid after
    // this.
    virtual ~xmpreading() {
        xmp_release_module(ctx);
        xmp_free_context(ctx);
    }
    // Members are set up in the order they are declared, ahead of the constructor body, so the
    // context and the bytes are ready when the load runs.
    xmp_context ctx = xmp_create_context();
    std::vector<uint8_t> bytes = composedBytes(pieceoptions{});
    // Stays null when the load fails. A constructor cannot report that through a return value, so
    // each test asserts on it first.
    const xmp_module* mod = nullptr;
    xmpreading() {
        if (xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())) != 0) return;
        xmp_module_info info;
        xmp_get_module_info(ctx, &info);
        mod = info.mod;
    }
};

TEST(piece, tonalInstrumentsSustainOnLoopsUnderVolumeEnvelopes) {
    xmpreading reading;
    ASSERT_NE(reading.mod, nullptr);
    ASSERT_EQ(reading.mod->ins, int(soundCount));
    for (piecesound sound : tonalSounds) {
        // The sounds are numbered from 1, as in the module's cells, while libxmp's array starts at
        // 0.
        const xmp_instrument& ins = reading.mod->xxi[sound - 1];
        // Fatal, because the next line reads the first sub-instrument to find the sample.
        ASSERT_EQ(ins.nsm, 1) << ins.name;
        const xmp_sample& s = reading.mod->xxs[ins.sub[0].sid];
        EXPECT_TRUE(s.flg & XMP_SAMPLE_16BIT) << ins.name;
        EXPECT_TRUE(s.flg & XMP_SAMPLE_LOOP) << ins.name;
        EXPECT_FALSE(s.flg & XMP_SAMPLE_LOOP_BIDIR) << ins.name;
        // With the check below, this keeps the loop at least one step long and inside the sample.
        // An empty loop could not hold a note.
        EXPECT_LT(s.lps, s.lpe) << ins.name;
        EXPECT_LE(s.lpe, s.len) << ins.name;
        EXPECT_TRUE(ins.aei.flg & XMP_ENVELOPE_ON) << ins.name;
        EXPECT_GE(ins.aei.npt, 2) << ins.name;
    }
}

TEST(piece, instrumentsSpreadAcrossTheStereoField) {
    xmpreading reading;
    ASSERT_NE(reading.mod, nullptr);
    int left = 0, right = 0;
    for (int i = 0; i < reading.mod->ins; ++i) {
        int pan = reading.mod->xxi[i].sub[0].pan;
        // libxmp pans from 0 to 255 with the centre at 128, so an instrument counts as left or
        // right only when it is more than 16 steps off centre.
        left += pan < 112;
        right += pan > 144;
    }
    EXPECT_GE(left, 2);
    EXPECT_GE(right, 2);
}

// Each variant must be a cut of the full piece: the same cells from the start, with fewer orders
// or rows, and perhaps played faster.
TEST(piece, optionsShortenAndSpeedUpTheSameMusic) {
    struct variant {
        pieceoptions options;
        int orders, rows, speed, tempo;
        double seconds;
    };
    // A tick lasts 2.5 / BPM seconds. That gives about 0.0098 s for a fast row, so 1024 rows take
    // about 10.04 s, and about 0.117 s for a normal row.
    const double fastRow = 2.5 / 255, row = 6 * 2.5 / 128;  // one tick at 255 BPM; six at 128
    const variant variants[] = {
        {options(16, 64, true), 16, 64, 1, 255, 1024 * fastRow},  // about 10 s
        {options(2, 64, true), 2, 64, 1, 255, 128 * fastRow},
        {options(16, 32, true), 16, 32, 1, 255, 512 * fastRow},
        {options(1, 1, false), 1, 1, 6, 128, row},
    };
    // The reference that the cells of each variant are compared with.
    loadedmodule full;
    ASSERT_TRUE(loadWithOpenmpt(composedBytes(pieceoptions{}), full));
    for (const variant& v : variants) {
        loadedmodule m;
        ASSERT_TRUE(loadWithOpenmpt(composedBytes(v.options), m));
        ASSERT_EQ(openmpt_module_get_num_orders(m.mod), v.orders);
        EXPECT_EQ(openmpt_module_get_current_speed(m.mod), v.speed);
        EXPECT_EQ(openmpt_module_get_current_tempo(m.mod), v.tempo);
        EXPECT_NEAR(openmpt_module_get_duration_seconds(m.mod), v.seconds, 0.05)
            << v.orders << " orders, " << v.rows << " rows";
        // Each module is read through its own order list, so the two may number their patterns
        // differently. Notes and instruments are compared; volumes and effects are not.
        for (int order = 0; order < v.orders; ++order) {
            int p = openmpt_module_get_order_pattern(m.mod, order),
                fp = openmpt_module_get_order_pattern(full.mod, order);
            ASSERT_EQ(openmpt_module_get_pattern_num_rows(m.mod, p), v.rows);
            for (int row = 0; row < v.rows; ++row)
                for (int ch = 0; ch < pieceChannels; ++ch)
                    for (int command : {OPENMPT_MODULE_COMMAND_NOTE, OPENMPT_MODULE_COMMAND_INSTRUMENT})
                        ASSERT_EQ(
                            openmpt_module_get_pattern_row_channel_command(m.mod, p, row, ch, command),
                            openmpt_module_get_pattern_row_channel_command(full.mod, fp, row, ch, command))
                            << "order " << order << " row " << row << " channel " << ch;
        }
    }
}

TEST(piece, refusesOptionsOutOfRange) {
    // One step past each limit: 0 and 17 orders, 0 and 65 rows. The limits themselves, 1 and 16
    // orders with 1 and 64 rows, are used successfully by the variants above.
    const pieceoptions bad[] = {options(0, 64, false), options(17, 64, false), options(16, 0, false),
                                options(16, 65, false)};
    for (const pieceoptions& o : bad) {
        xmmodule m;
        std::string error;
        EXPECT_FALSE(composePiece(o, m, error)) << o.orders << " " << o.rows;
        EXPECT_FALSE(error.empty());
    }
}

// The composer must not depend on a clock or an unseeded random source. The comparison with the
// built files further down relies on this too.
TEST(piece, sameOptionsSameBytes) {
    pieceoptions fast;
    fast.fast = true;
    EXPECT_EQ(composedBytes(fast), composedBytes(fast));
}

namespace {

// A file that cannot be opened gives an empty vector, which the caller reports as missing.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    // An int and not a char, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

}  // namespace

TEST(piece, theBuildWroteThePieceAndItsTestModules) {
    struct built {
        std::string path;
        pieceoptions options;
    };
    // The options beside each path have to match what the build passed for that file. A change to
    // the composer's output needs the files built again before this passes.
    const built files[] = {
        {BUNDLED_MODULE, options(16, 64, false)},
        {TEST_MODULES "/fast.xm", options(16, 64, true)},
        {TEST_MODULES "/two-orders.xm", options(2, 64, true)},
        {TEST_MODULES "/rows32.xm", options(16, 32, true)},
    };
    for (const built& f : files) {
        std::vector<uint8_t> bytes = fileBytes(f.path);
        ASSERT_FALSE(bytes.empty()) << f.path << " is missing";
        // A plain bool comparison, so a mismatch prints the path and not two long byte dumps.
        EXPECT_TRUE(bytes == composedBytes(f.options))
            << f.path << " differs from what the composer writes now";
    }
}

namespace {

// The piece as the composer builds it, read cell by cell: one pattern per order.
class composedPiece : public ::testing::Test {
protected:
    // Composed once and shared. These tests look at the composer's own cells and do not go through
    // the encoder or a loader.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(composePiece(pieceoptions{}, module, error)) << error;
    }
    static xmmodule module;
    // Goes from order to pattern to cell. The reference points into the shared module, so it stays
    // good for the whole suite.
    static const xmnote& at(int order, int row, int channel) {
        return cellAt(module.patterns[module.orders[order]], row, channel);
    }
    // The notes XM can play are 1 to 96; 0 is an empty cell and 97 a key-off, and neither starts a
    // sound.
    static bool sounds(const xmnote& c) { return c.note >= 1 && c.note <= 96; }
    // The instruments that play in `order`.
    static std::set<int> instrumentsOf(int order) {
        // A cell that has an instrument number but no playable note is left out.
        std::set<int> used;
        for (int row = 0; row < pieceRows; ++row)
            for (int ch = 0; ch < pieceChannels; ++ch)
                if (sounds(at(order, row, ch))) used.insert(at(order, row, ch).instrument);
        return used;
    }
    // The hits of the drum channels over rows [from, to), as (row, channel, instrument, note).
    static std::set<std::vector<int>> drumHits(int order, int from, int to) {
        // Rows are stored relative to `from`, so bars from different places can be compared.
        // Crashes and volumes are not part of a hit, so a difference in those alone does not make
        // two grooves differ.
        std::set<std::vector<int>> hits;
        for (int row = from; row < to; ++row)
            for (int ch : {kickChannel, snareChannel, hatChannel, fillChannel, percChannel})
                if (sounds(at(order, row, ch)))
                    hits.insert({row - from, ch, at(order, row, ch).instrument, at(order, row, ch).note});
        return hits;
    }
};
xmmodule composedPiece::module;

// The two orders of each of the five worlds, running from 4 to 13 without a gap. The last pair is
// the climax.
const int worldOrders[5][2] = {{4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}};

}  // namespace

TEST_F(composedPiece, everyWorldHasAnInstrumentNoOtherOrderPlays) {
    for (const auto& world : worldOrders) {
        // `own` joins both orders of the world, and `others` joins all the remaining orders,
        // including those outside the worlds. An instrument in `own` that is absent from `others`
        // belongs to this world alone.
        std::set<int> own = instrumentsOf(world[0]), others;
        for (int i : instrumentsOf(world[1])) own.insert(i);
        for (int order = 0; order < pieceOrders; ++order)
            if (order != world[0] && order != world[1])
                for (int i : instrumentsOf(order)) others.insert(i);
        int unique = 0;
        for (int i : own) unique += !others.count(i);
        EXPECT_GE(unique, 1) << "orders " << world[0] << "-" << world[1];
    }
}

TEST_F(composedPiece, everyWorldHasAGrooveAndAFillOfItsOwn) {
    // Starting b after a takes each of the ten pairs of worlds once.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            // the groove of the first bar of each world, and the fill at the end of its second order
            EXPECT_NE(drumHits(worldOrders[a][0], 0, 16), drumHits(worldOrders[b][0], 0, 16))
                << "worlds " << a << " and " << b;
            EXPECT_NE(drumHits(worldOrders[a][1], 56, 64), drumHits(worldOrders[b][1], 56, 64))
                << "worlds " << a << " and " << b;
        }
}

TEST_F(composedPiece, theArpeggioRestsInEveryWorldButTheClimax) {
    // Stops before world 4, the climax. Each world has eight bars, and at least two of them must
    // have no arpeggio note at all.
    for (int w = 0; w < 4; ++w) {
        int silentBars = 0;
        for (int order : worldOrders[w])
            for (int bar = 0; bar < 4; ++bar) {
                bool plays = false;
                for (int row = 16 * bar; row < 16 * bar + 16; ++row)
                    plays = plays || sounds(at(order, row, arpChannel));
                silentBars += !plays;
            }
        EXPECT_GE(silentBars, 2) << "world " << w;
    }
}

TEST_F(composedPiece, theArpeggioPlaysBelowTheLead) {
    for (int order = 0; order < pieceOrders; ++order) {
        // Both start values lie outside the notes 1 to 96, so they also tell whether a line
        // played. An order that lacks either the arpeggio or the lead is skipped below.
        int highestArp = 0, lowestLead = 200;
        for (int row = 0; row < pieceRows; ++row) {
            if (sounds(at(order, row, arpChannel)))
                highestArp = std::max(highestArp, int(at(order, row, arpChannel).note));
            if (sounds(at(order, row, leadChannel)))
                lowestLead = std::min(lowestLead, int(at(order, row, leadChannel).note));
        }
        // Compares the extremes of the whole order and not row by row: even the highest arpeggio
        // note must stay under the lowest lead note, wherever they fall.
        if (highestArp && lowestLead < 200) {
            EXPECT_LT(highestArp, lowestLead) << "order " << order;
        }
    }
}

TEST_F(composedPiece, theBreakdownDropsKickAndBassAndKeepsALightGrid) {
    // The breakdown is the second half of order 11; its first half still has kicks on the
    // downbeats.
    for (int row = 32; row < pieceRows; ++row) {
        EXPECT_FALSE(sounds(at(11, row, kickChannel))) << "row " << row;
        EXPECT_FALSE(sounds(at(11, row, bassChannel))) << "row " << row;
    }
    for (int row : gridRows)
        if (row >= 32) {
            const xmnote& hit = at(11, row, snareChannel);
            ASSERT_TRUE(sounds(hit)) << "row " << row;
            // In the XM volume column 0x10 to 0x50 set the volumes 0 to 64, so a byte of 0x30
            // gives 32, half of full, and just passes.
            EXPECT_LE(hit.volume - 0x10, 32) << "a light hit on row " << row;
        }
    // and the climax brings them back
    for (int order : {12, 13})
        for (int row = 0; row < pieceRows; row += 16) EXPECT_TRUE(sounds(at(order, row, kickChannel)));
}

TEST_F(composedPiece, theLeadBendsOnlyAfterTwoRowsAndItsEchoBendsWithIt) {
    const uint8_t vibrato = 0x04;
    // Starts well before row 0, so the distance is already large when no note has come yet.
    int lastNote = -100, bends = 0;
    for (int order = 0; order < pieceOrders; ++order)
        for (int row = 0; row < pieceRows; ++row) {
            // Rows are counted through the whole piece, so a note held into the next order is
            // measured correctly. A note on order 4 row 63 is 319, and a bend on order 5 row 1 is
            // 321, two rows later.
            const int when = order * pieceRows + row;
            const xmnote& c = at(order, row, leadChannel);
            // Any nonzero note restarts the count, a key-off included.
            if (c.note) lastNote = when;
            if (c.effect != vibrato) continue;
            ++bends;
            EXPECT_GE(when - lastNote, 2) << "order " << order << " row " << row;
            // The low four bits of a vibrato parameter are its depth and the high four its speed.
            EXPECT_LE(c.param & 0x0F, 1) << "a gentle depth, order " << order << " row " << row;
            // The echo runs three rows behind the lead. A bend on order 4 row 62 is row 318 of the
            // piece, so its echo is 321, order 5 row 1.
            const int echo = when + 3;
            // Bends in the last three rows have their echo past the end of the piece, where there
            // is no cell to read.
            if (echo / pieceRows >= pieceOrders) continue;
            const xmnote& e = at(echo / pieceRows, echo % pieceRows, echoChannel);
            EXPECT_EQ(e.effect, c.effect) << "echo of order " << order << " row " << row;
            EXPECT_EQ(e.param, c.param) << "echo of order " << order << " row " << row;
        }
    // Keeps the test from passing on a lead with no vibrato, where none of the checks above would
    // run.
    EXPECT_GT(bends, 100);
}

TEST_F(composedPiece, theTitleStatesTheMotifOfTheFirstWorld) {
    auto firstNotes = [](int order) {
        std::vector<int> notes;
        // Collects pitches and not their rows, so the title may state the motif in another rhythm.
        for (int row = 0; row < pieceRows && notes.size() < 4; ++row)
            if (sounds(at(order, row, leadChannel))) notes.push_back(at(order, row, leadChannel).note);
        return notes;
    };
    // Makes sure there are four notes to compare; two orders without a lead would otherwise be
    // equal.
    ASSERT_EQ(firstNotes(4).size(), 4u);
    EXPECT_EQ(firstNotes(1), firstNotes(4));
    EXPECT_EQ(firstNotes(2), firstNotes(4));
}

TEST_F(composedPiece, theLastChordIsStruckOnRow40AndLeftToRing) {
    // the chord of A minor on the struck sound, over its root, with a kick and the crash
    std::set<int> notes;
    // The notes are gathered from all channels, so the test does not fix which channel carries
    // which one. Being a set, it also counts a doubled pitch once.
    for (int ch = 0; ch < pieceChannels; ++ch)
        if (sounds(at(14, 40, ch)) && at(14, 40, ch).instrument == ringSound)
            notes.insert(at(14, 40, ch).note);
    EXPECT_EQ(notes,
              (std::set<int>{noteNumber("A-2"), noteNumber("A-3"), noteNumber("C-4"), noteNumber("E-4")}));
    EXPECT_TRUE(sounds(at(14, 40, kickChannel)));
    EXPECT_TRUE(sounds(at(14, 40, crashChannel)));
    // nothing starts after it but the echo of the lead's last note, in order 14 or in order 15, which the
    // show never plays
    for (int when = 14 * pieceRows + 41; when < pieceOrders * pieceRows; ++when)
        for (int ch = 0; ch < pieceChannels; ++ch)
            EXPECT_FALSE(sounds(at(when / pieceRows, when % pieceRows, ch)) && ch != echoChannel)
                << "order " << when / pieceRows << " row " << when % pieceRows << " ch " << ch;
}

TEST_F(composedPiece, theSixteenthPluckLineChangesOrRestsFromWorldToWorld) {
    // the pluck's figure in a world: for each of its notes the row in the bar and the note's place in the
    // chord (its distance from the bar's lowest pluck note); empty when it rests
    auto figure = [](int world) {
        // Notes of 57, 60 and 64 on the first three rows of a bar give (0,0), (1,3) and (2,7). The
        // same shape on another root gives the same steps, so a change of chord alone is not a new
        // figure.
        std::set<std::pair<int, int>> steps;
        for (int order : worldOrders[world])
            for (int bar = 0; bar < 4; ++bar) {
                // Found in a pass of its own, because the bar's lowest note may come after others
                // that are measured from it. In a silent bar it stays 200 and is not used, as the
                // second pass finds no notes either.
                int lowest = 200;
                for (int row = 16 * bar; row < 16 * bar + 16; ++row)
                    if (sounds(at(order, row, arpChannel)))
                        lowest = std::min(lowest, int(at(order, row, arpChannel).note));
                for (int row = 16 * bar; row < 16 * bar + 16; ++row)
                    if (sounds(at(order, row, arpChannel)))
                        steps.insert({row % 16, at(order, row, arpChannel).note - lowest});
            }
        return steps;
    };
    // Compares neighbours only, so a figure may come back after a different one or a rest.
    for (int w = 1; w < 5; ++w) {
        const std::set<std::pair<int, int>> before = figure(w - 1), now = figure(w);
        EXPECT_TRUE(before.empty() || now.empty() || before != now) << "worlds " << w - 1 << " and " << w;
    }
    EXPECT_TRUE(figure(0).empty()) << "the lantern's bells take the pluck's place";
}

TEST_F(composedPiece, theClimaxDoublesTheLeadAndOnlyTheClimax) {
    for (int order = 0; order < pieceOrders; ++order) {
        // `doubled` counts lead notes with the brass exactly 12 semitones below, to be set against
        // all the lead notes of the order.
        int doubled = 0, notes = 0;
        for (int row = 0; row < pieceRows; ++row) {
            const xmnote& lead = at(order, row, leadChannel);
            if (!sounds(lead)) continue;
            ++notes;
            const xmnote& low = at(order, row, doubleChannel);
            doubled += sounds(low) && low.instrument == brassSound && low.note + 12 == lead.note;
            // The second doubling channel must carry the octave above, in order 13 only. For a
            // lead note of 69 there the low voice is 57 and the high one 81.
            const xmnote& high = at(order, row, doubleChannel + 1);
            if (order == 13) {
                EXPECT_TRUE(sounds(high) && high.note == lead.note + 12) << "row " << row;
            }
        }
        if (order == 12 || order == 13) {
            EXPECT_EQ(doubled, notes) << "order " << order << ": the brass an octave under every lead note";
        } else {
            EXPECT_EQ(doubled, 0) << "order " << order;
            // Outside the climax both channels must be silent on all rows, not just on those where
            // the lead plays; the count above would miss a note under a resting lead.
            for (int row = 0; row < pieceRows; ++row)
                for (int d = 0; d < 2; ++d)
                    EXPECT_FALSE(sounds(at(order, row, doubleChannel + d))) << order << ":" << row;
        }
    }
}
