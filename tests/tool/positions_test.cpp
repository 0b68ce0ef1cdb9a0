// positions: the row timeline of the show's own module, checked against libopenmpt's rendering.
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <vector>

#include "tool_support.h"
#include "tools/files/files.h"

namespace {

TEST(positions, everyRowOfTheShowStartsOnTheAudioFrameTheModuleReachesIt) {
    toolResult r = runTool({"positions"});  // the bundle's own module
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<rowline> rows = parsePositions(r.out);
    ASSERT_GT(rows.size(), 960u);
    size_t before15 = 0;
    while (before15 < rows.size() && rows[before15].order < 15) before15++;
    EXPECT_EQ(before15, 960u);  // orders 0 to 14 of 64 rows each
    ASSERT_LT(before15, rows.size());
    EXPECT_EQ(rows[before15].row, 0);
    EXPECT_EQ(rows[0].seconds, 0.0);
    for (size_t i = 1; i < rows.size(); i++) EXPECT_GT(rows[i].seconds, rows[i - 1].seconds) << i;
    // At least three decimals, here six: seconds × 44100 lands on whole audio frames.
    EXPECT_NE(r.out.find("0.000000 0 0\n"), std::string::npos);

    // libopenmpt rendering the module in long reads: having rendered up to a row's first frame it
    // still plays the row before; one frame more and it plays the row.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFile(SHOW_MODULE, bytes));
    openmpt_module* m =
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    std::vector<float> scratch(2 * 44100 * 4);
    int64_t rendered = 0;
    for (size_t i = 1; i < rows.size(); i++) {
        int64_t first = std::llround(rows[i].seconds * 44100);
        ASSERT_LT(first - rendered, int64_t(scratch.size() / 2));
        rendered += int64_t(
            openmpt_module_read_interleaved_float_stereo(m, 44100, size_t(first - rendered), scratch.data()));
        ASSERT_EQ(openmpt_module_get_current_row(m), rows[i - 1].row) << "row " << i << " starts late";
        rendered += int64_t(openmpt_module_read_interleaved_float_stereo(m, 44100, 1, scratch.data()));
        ASSERT_EQ(openmpt_module_get_current_order(m), rows[i].order) << i;
        ASSERT_EQ(openmpt_module_get_current_row(m), rows[i].row) << "row " << i << " starts early";
    }
    openmpt_module_destroy(m);
}

}  // namespace
