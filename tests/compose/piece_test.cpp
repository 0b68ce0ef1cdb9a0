// The composed piece: its form as two independent readers see it, and the drum hits the show's cues
// land on.
#include "piece.h"
#include "modulecheck.h"

#include <gtest/gtest.h>
#include <xmp.h>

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
    static loadedmodule* loaded;

    static int patternOf(int order) { return openmpt_module_get_order_pattern(loaded->mod, order); }
    static int noteAt(int order, int row, int channel) {
        return openmpt_module_get_pattern_row_channel_command(loaded->mod, patternOf(order), row, channel,
                                                              OPENMPT_MODULE_COMMAND_NOTE);
    }
};
loadedmodule* pieceTest::loaded = nullptr;

}  // namespace

TEST_F(pieceTest, libopenmptLoadsTheFormWithoutWarnings) {
    for (const std::string& line : loaded->log) ADD_FAILURE() << "libopenmpt: " << line;
    openmpt_module* mod = loaded->mod;
    EXPECT_EQ(openmpt_module_get_num_orders(mod), pieceOrders);
    for (int order = 0; order < pieceOrders; ++order)
        EXPECT_EQ(openmpt_module_get_pattern_num_rows(mod, patternOf(order)), pieceRows) << "order " << order;
    EXPECT_EQ(openmpt_module_get_current_speed(mod), 6);
    EXPECT_EQ(openmpt_module_get_current_tempo(mod), 128);
    EXPECT_EQ(openmpt_module_get_num_channels(mod), pieceChannels);
    EXPECT_EQ(openmpt_module_get_num_instruments(mod), int(soundCount));
    EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), 16 * 7.5, 0.2);  // 16 orders of 7.5 s
}

TEST_F(pieceTest, everyInstrumentIsPlayed) {
    openmpt_module* mod = loaded->mod;
    int instruments = openmpt_module_get_num_instruments(mod);
    ASSERT_GT(instruments, 0);
    std::set<int> used;
    for (int order = 0; order < pieceOrders; ++order)
        for (int row = 0; row < pieceRows; ++row)
            for (int ch = 0; ch < pieceChannels; ++ch) {
                int ins = openmpt_module_get_pattern_row_channel_command(mod, patternOf(order), row, ch,
                                                                         OPENMPT_MODULE_COMMAND_INSTRUMENT);
                if (ins) used.insert(ins);
            }
    for (int i = 1; i <= instruments; ++i) EXPECT_TRUE(used.count(i)) << "instrument " << i << " never plays";
}

TEST_F(pieceTest, aDrumHitOnEveryCueOfTheBeatGrid) {
    EXPECT_NE(noteAt(0, 4, snareChannel), 0) << "order 0 row 4";
    for (int order = 4; order <= 13; ++order)
        for (int row : gridRows) {
            int r = order == 9 && row == 4 ? 3 : row;
            EXPECT_NE(noteAt(order, r, snareChannel), 0) << "order " << order << " row " << r;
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
        bool hit = false;
        for (int ch : {kickChannel, snareChannel, crashChannel, fillChannel})
            hit = hit || noteAt(cue[0], cue[1], ch) != 0;
        EXPECT_TRUE(hit) << "order " << cue[0] << " row " << cue[1];
    }
}

TEST_F(pieceTest, aCrashWhereTheRingsUnwind) {
    for (int order : {4, 6, 8, 9, 10, 12, 14})
        EXPECT_NE(noteAt(order, 0, crashChannel), 0) << "order " << order;
    EXPECT_NE(noteAt(15, 0, crashChannel), 0) << "the final hit";
}

TEST_F(pieceTest, theKickMarksEveryDownbeatOfTheWorlds) {
    for (int order = 4; order <= 13; ++order)
        for (int row = 0; row < pieceRows; row += 16)
            EXPECT_NE(noteAt(order, row, kickChannel), 0) << order << ":" << row;
}

TEST(piece, libxmpReadsTheSameForm) {
    std::vector<uint8_t> bytes = composedBytes(pieceoptions{});
    loadedmodule loaded;
    ASSERT_TRUE(loadWithOpenmpt(bytes, loaded));
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())), 0);
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    const xmp_module* mod = info.mod;
    EXPECT_EQ(mod->len, pieceOrders);
    EXPECT_EQ(mod->chn, pieceChannels);
    EXPECT_EQ(mod->spd, pieceSpeed);
    EXPECT_EQ(mod->bpm, pieceBpm);
    EXPECT_EQ(mod->ins, openmpt_module_get_num_instruments(loaded.mod));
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
    virtual ~xmpreading() {
        xmp_release_module(ctx);
        xmp_free_context(ctx);
    }
    xmp_context ctx = xmp_create_context();
    std::vector<uint8_t> bytes = composedBytes(pieceoptions{});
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
        const xmp_instrument& ins = reading.mod->xxi[sound - 1];
        ASSERT_EQ(ins.nsm, 1) << ins.name;
        const xmp_sample& s = reading.mod->xxs[ins.sub[0].sid];
        EXPECT_TRUE(s.flg & XMP_SAMPLE_16BIT) << ins.name;
        EXPECT_TRUE(s.flg & XMP_SAMPLE_LOOP) << ins.name;
        EXPECT_FALSE(s.flg & XMP_SAMPLE_LOOP_BIDIR) << ins.name;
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
        left += pan < 112;
        right += pan > 144;
    }
    EXPECT_GE(left, 2);
    EXPECT_GE(right, 2);
}

TEST(piece, optionsShortenAndSpeedUpTheSameMusic) {
    struct variant {
        pieceoptions options;
        int orders, rows, speed, tempo;
        double seconds;
    };
    const double fastRow = 2.5 / 255, row = 6 * 2.5 / 128;  // one tick at 255 BPM; six at 128
    const variant variants[] = {
        {options(16, 64, true), 16, 64, 1, 255, 1024 * fastRow},  // about 10 s
        {options(2, 64, true), 2, 64, 1, 255, 128 * fastRow},
        {options(16, 32, true), 16, 32, 1, 255, 512 * fastRow},
        {options(1, 1, false), 1, 1, 6, 128, row},
    };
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
    const pieceoptions bad[] = {options(0, 64, false), options(17, 64, false), options(16, 0, false),
                                options(16, 65, false)};
    for (const pieceoptions& o : bad) {
        xmmodule m;
        std::string error;
        EXPECT_FALSE(composePiece(o, m, error)) << o.orders << " " << o.rows;
        EXPECT_FALSE(error.empty());
    }
}

TEST(piece, sameOptionsSameBytes) {
    pieceoptions fast;
    fast.fast = true;
    EXPECT_EQ(composedBytes(fast), composedBytes(fast));
}

namespace {

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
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
    const built files[] = {
        {BUNDLED_MODULE, options(16, 64, false)},
        {TEST_MODULES "/fast.xm", options(16, 64, true)},
        {TEST_MODULES "/two-orders.xm", options(2, 64, true)},
        {TEST_MODULES "/rows32.xm", options(16, 32, true)},
    };
    for (const built& f : files) {
        std::vector<uint8_t> bytes = fileBytes(f.path);
        ASSERT_FALSE(bytes.empty()) << f.path << " is missing";
        EXPECT_TRUE(bytes == composedBytes(f.options))
            << f.path << " differs from what the composer writes now";
    }
}
