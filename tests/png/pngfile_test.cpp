// PNG files written and read back: both row orders, RGB and RGBA, and the files that fail.
#include "tools/png/pngfile.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The process id keeps test processes that run at the same time off each other's files. Within one
// process each caller passes its own name.
std::string scratch(const char* name) {
    return testing::TempDir() + "pngfile-" + std::to_string(getpid()) + "-" + name;
}

// A 5 x 3 picture, every pixel its own colour, with an alpha that must not reach the file.
std::vector<uint8_t> pattern(int channels) {
    // The factors keep each value within a byte: red ends at 160, green at 160 and blue at 7 * 4 +
    // 11 * 2 = 50. Red tells the column and green the row, so swapped rows or columns show up.
    // Alpha ends at 200, so a 255 read back cannot have come from here.
    std::vector<uint8_t> p;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
            p.push_back(uint8_t(40 * x));
            p.push_back(uint8_t(80 * y));
            p.push_back(uint8_t(7 * x + 11 * y));
            if (channels == 4) p.push_back(uint8_t(x * 50));
        }
    return p;
}

struct orderCase {
    const char* name;
    int writeChannels, readChannels;
    bool writeBottomUp, readBottomUp;
};

class pngRoundTrip : public ::testing::TestWithParam<orderCase> {};

TEST_P(pngRoundTrip, givesBackEveryPixelInTheRowOrderAsked) {
    const orderCase& c = GetParam();
    std::string path = scratch(c.name);
    std::vector<uint8_t> in = pattern(c.writeChannels);
    ASSERT_TRUE(writePng(path.c_str(), in.data(), c.writeChannels, 5, 3, c.writeBottomUp));
    std::vector<uint8_t> out;
    int width = 0, height = 0;
    ASSERT_TRUE(readPng(path.c_str(), out, c.readChannels, width, height, c.readBottomUp));
    // Removed before the size checks, which leave the test at once when they fail.
    std::remove(path.c_str());
    ASSERT_EQ(width, 5);
    ASSERT_EQ(height, 3);
    // The size must be right before the loops index into the buffer, or they would read past its
    // end.
    ASSERT_EQ(out.size(), size_t(5 * 3 * c.readChannels));
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
            // the row in memory that was written as row y, read back as the read order has it
            int fileRow = c.writeBottomUp ? 2 - y : y;
            // Row 0 of a picture written bottom up is row 2 of the file. It comes back as row 2
            // when read top first and as row 0 when read bottom first.
            int readRow = c.readBottomUp ? 2 - fileRow : fileRow;
            const uint8_t* want = &in[size_t(y * 5 + x) * c.writeChannels];
            const uint8_t* got = &out[size_t(readRow * 5 + x) * c.readChannels];
            for (int k = 0; k < 3; k++) EXPECT_EQ(got[k], want[k]) << x << "," << y << " channel " << k;
            if (c.readChannels == 4) {
                EXPECT_EQ(got[3], 255) << "the file holds no alpha";
            }
        }
}

// The four cases pair each writing order with each reading order, and change the channel count in
// two of them. The names go into both the file name and the test name, so they must be unique and
// made of characters gtest accepts.
const orderCase orderCases[] = {
    {"rgbTopFirst", 3, 3, false, false},
    {"rgbaBottomFirstReadTopFirst", 4, 3, true, false},
    {"rgbBottomFirstReadBottomFirst", 3, 4, true, true},
    {"rgbaTopFirstReadBottomFirst", 4, 4, false, true},
};
INSTANTIATE_TEST_SUITE_P(png, pngRoundTrip, ::testing::ValuesIn(orderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(png, aFastLevelGivesTheSamePixels) {
    std::string fast = scratch("fast.png");
    std::vector<uint8_t> in = pattern(3), out;
    // PNG compression is lossless, so the level given last may change the file's size but not its
    // pixels. With the same channels and row order both ways, the buffers must match byte for
    // byte.
    ASSERT_TRUE(writePng(fast.c_str(), in.data(), 3, 5, 3, false, 1));
    int width = 0, height = 0;
    ASSERT_TRUE(readPng(fast.c_str(), out, 3, width, height, false));
    std::remove(fast.c_str());
    EXPECT_EQ(out, in);
}

TEST(png, aFileThatCannotBeWrittenOrReadIsReported) {
    // The output starts with bytes in it, so finding it empty after the failed read shows that
    // readPng cleared it.
    std::vector<uint8_t> in = pattern(3), out = {1, 2, 3};
    EXPECT_FALSE(writePng("/no/such/folder/out.png", in.data(), 3, 5, 3, false));
    int width = 0, height = 0;
    EXPECT_FALSE(readPng("/no/such/folder/out.png", out, 3, width, height, false));
    EXPECT_TRUE(out.empty());
    std::string text = scratch("text.png");
    FILE* f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // This file opens normally, so the read has to fail on its contents rather than on its path.
    std::fputs("not a picture at all\n", f);
    std::fclose(f);
    EXPECT_FALSE(readPng(text.c_str(), out, 3, width, height, false));
    std::remove(text.c_str());
}

}  // namespace
