// The hashes of a run and the comparison of two listings, on small fixtures.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/tool/framehash.h"

namespace {

// Fills byte i with i * 37 + 11 modulo 256, so the data is the same on every run and the pattern
// repeats only after 256 bytes: 11, 48, 85, 122, 159 and so on.
std::vector<uint8_t> bytesOf(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(i * 37 + 11);
    return v;
}

TEST(framehash, theSameBytesHashAlikeHoweverTheyArriveInPieces) {
    std::vector<uint8_t> data = bytesOf(1000);
    uint64_t whole = hashBytes(data.data(), data.size());
    // The sizes lie below, at and above eight bytes, and most do not divide 1000: pieces of 13 end
    // with one of 12, pieces of 999 with a single byte. The std::min cuts that last piece so that
    // feed never reads past the data.
    for (size_t piece : {1, 3, 7, 8, 13, 64, 999}) {
        hasher h;
        for (size_t at = 0; at < data.size(); at += piece)
            feed(h, data.data() + at, std::min(piece, data.size() - at));
        EXPECT_EQ(digest(h), whole) << piece;
    }
}

TEST(framehash, anyChangedByteOrLengthChangesTheHash) {
    std::vector<uint8_t> frame = bytesOf(1024 * 768 * 4);
    uint64_t original = hashBytes(frame.data(), frame.size());
    for (size_t at : {size_t(0), size_t(7), size_t(8), size_t(1024 * 4 * 300 + 2), frame.size() - 1}) {
        // Adding 1 changes the low bit of the byte, and adding 128 modulo 256 flips nothing but
        // its top bit, so a hash that lost either end of a byte would be caught.
        for (int delta : {1, 128}) {
            std::vector<uint8_t> changed = frame;
            changed[at] = uint8_t(changed[at] + delta);
            EXPECT_NE(hashBytes(changed.data(), changed.size()), original) << at << " " << delta;
        }
    }
    // Two pixels swapped, and a word moved: the hash follows the order of the bytes.
    std::vector<uint8_t> swapped = frame;
    // Exchanges bytes 0-3 (11, 48, 85, 122) with bytes 4-7 (159, 196, 233, 14). The set of bytes
    // stays the same, so a plain sum would not notice.
    std::swap_ranges(swapped.begin(), swapped.begin() + 4, swapped.begin() + 4);
    EXPECT_NE(hashBytes(swapped.data(), swapped.size()), original);
    // Trailing zeros are bytes too.
    std::vector<uint8_t> three = {1, 2, 3}, four = {1, 2, 3, 0};
    EXPECT_NE(hashBytes(three.data(), 3), hashBytes(four.data(), 4));
    // Empty input is given as a null pointer with length 0, and must hash differently from one
    // zero byte, the last element of four.
    EXPECT_NE(hashBytes(nullptr, 0), hashBytes(four.data() + 3, 1));
}

// Gives equal listings for equal counts, so a test can change one field and know that nothing else
// differs. Ten frames share an order: frame 42 has hash 0x102a, order 4 and row 2. Size and
// channels keep the defaults of listing.
listing sample(int frames) {
    listing l;
    l.moduleBytes = 982117;
    l.moduleHash = 0x97cacc7daef3656full;
    l.fps = 60;
    for (int i = 0; i < frames; i++) l.frames.push_back({i, 0x1000ull + uint64_t(i), i / 10, i % 10});
    l.audioFrames = 44100;
    l.audioHash = 0xfeedull;
    return l;
}

std::string printed(const listing& l) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    printListing(out, l);
    // The stream sets text and size for certain only when flushed or closed, so the close must
    // come before the string is built. The buffer then belongs to the caller, hence the free.
    std::fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

// The name depends on the process alone, so each call overwrites the file of the call before: read
// one fixture before writing the next. Callers remove it themselves.
std::string fileWith(const std::string& text) {
    std::string path = std::string(testing::TempDir()) + "framehash-" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

TEST(framehash, aPrintedListingReadsBackAsItWas) {
    listing l = sample(25);
    std::string text = printed(l);
    EXPECT_NE(text.find("\nmodule 982117 97cacc7daef3656f\nfps 60\nsize 1024x768\nchannels rgb\n"
                        "0 0000000000001000 0 0\n"),
              std::string::npos)
        << text;
    // The last of 25 frames is number 24: 0x1000 + 24 is 0x1018, in order 2 at row 4.
    EXPECT_NE(text.find("\n24 0000000000001018 2 4\naudio 44100 000000000000feed\n"), std::string::npos)
        << text;
    listing back;
    std::string why;
    std::string path = fileWith(text);
    ASSERT_TRUE(readListing(path.c_str(), back, why)) << why;
    std::remove(path.c_str());
    // Comparing the reprinted text checks every printed field at once, without naming them here.
    EXPECT_EQ(printed(back), text);

    // Of another size; and as listings without a size line were made: 1024 x 768.
    l.width = 1440;
    l.height = 1080;
    text = printed(l);
    EXPECT_NE(text.find("\nsize 1440x1080\n"), std::string::npos) << text;
    EXPECT_FALSE(compareListings(back, l).comparable) << "frames of two sizes are not compared";
    // The 15 characters are the size line with its newline. The erase changes text in place and
    // passes on the shortened string.
    path = fileWith(text.erase(text.find("size 1440x1080\n"), 15));
    ASSERT_TRUE(readListing(path.c_str(), back, why)) << why;
    std::remove(path.c_str());
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 768);
    l.width = 1024;
    l.height = 768;

    // With the alpha channel, and as listings without a channels line were made: all four.
    l.alpha = true;
    text = printed(l);
    EXPECT_NE(text.find("\nchannels rgba\n"), std::string::npos) << text;
    // A braced list is evaluated from left to right, so the first element copies text with its
    // channels line before the erase takes those 14 characters out for the second. A missing line
    // reads as alpha, although a fresh listing has alpha off.
    for (std::string t : {text, text.erase(text.find("channels rgba\n"), 14)}) {
        path = fileWith(t);
        ASSERT_TRUE(readListing(path.c_str(), back, why)) << why;
        std::remove(path.c_str());
        EXPECT_TRUE(back.alpha) << t;
    }
}

TEST(framehash, theRgbHashLeavesTheAlphaOut) {
    std::vector<uint8_t> frame = bytesOf(4 * 5000), otherAlpha = frame, otherGreen = frame;
    // Pixel 4321 starts at byte 17284, so + 3 is its alpha and + 1 its green. Even one flipped bit
    // of green must show.
    otherAlpha[4 * 4321 + 3] ^= 0xff;
    otherGreen[4 * 4321 + 1] ^= 0x01;
    EXPECT_EQ(hashPixels(otherAlpha.data(), 5000, false), hashPixels(frame.data(), 5000, false));
    EXPECT_NE(hashPixels(otherGreen.data(), 5000, false), hashPixels(frame.data(), 5000, false));
    EXPECT_NE(hashPixels(otherAlpha.data(), 5000, true), hashPixels(frame.data(), 5000, true));
    // With alpha included, the pixel hash is the plain hash of the same 20000 bytes.
    EXPECT_EQ(hashPixels(frame.data(), 5000, true), hashBytes(frame.data(), frame.size()));
}

TEST(framehash, aDamagedListingIsRefusedAtItsLine) {
    const std::string head = "module 982117 97cacc7daef3656f\nfps 60\n0 0000000000001000 0 0\n";
    const std::string tail = "audio 44100 000000000000feed\n";
    struct {
        std::string text;
        const char* says;
    } cases[] = {
        {head + "1 00000000001001 0 1\n" + tail, "line 4 is not a line of a hash listing: 1 00000000001001"},
        {head + "1 000000000000100g 0 1\n" + tail, "line 4"},
        {head + "2 0000000000001001 0 1\n" + tail, "line 4"},  // a frame missing
        {head + "1 0000000000001001 0\n" + tail, "line 4"},
        {head + "1 0000000000001001 0 1 extra\n" + tail, "line 4"},
        {head + "1x 0000000000001001 0 1\n" + tail, "line 4"},
        {head + tail + "1 0000000000001001 0 1\n", "line 5"},  // nothing after the audio
        {"fps 60\n0 0000000000001000 0 0\n" + tail, "(no module line)"},
        {head, "(no audio line)"},
        {head + "channels rgbx\n" + tail, "line 4"},
        {"", "(no module line)"},
    };
    for (const auto& c : cases) {
        std::string path = fileWith(c.text);
        listing l;
        std::string why;
        EXPECT_FALSE(readListing(path.c_str(), l, why)) << c.text;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        std::remove(path.c_str());
    }
}

// Returns the report's text and hands its verdict back through identical. The 2 passed on limits
// how many ranges of frames are listed.
std::string reported(const comparison& c, const listing& a, const listing& b, bool& identical) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    identical = reportComparison(out, c, a, b, 2);
    std::fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

TEST(framehash, aComparisonNamesTheFramesThatDifferAsRanges) {
    listing before = sample(100), after = sample(100);
    bool identical = false;
    std::string text = reported(compareListings(before, after), before, after, identical);
    EXPECT_TRUE(identical);
    EXPECT_EQ(text, "identical: all 100 frames and the audio (44100 frames at 44100 Hz)\n");

    // Flipping the low bit gives frame 3 the hash 0x1002, which is also frame 2's. Frames must
    // therefore be matched by their place, not by looking a hash up.
    for (int f : {3, 40, 41, 42, 90}) after.frames[size_t(f)].hash ^= 1;
    comparison c = compareListings(before, after);
    EXPECT_EQ(c.differing, (std::vector<int>{3, 40, 41, 42, 90}));
    text = reported(c, before, after, identical);
    EXPECT_FALSE(identical);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // report begins with the line.
    EXPECT_EQ(text.rfind("different: 5 of 100 frames; the audio is identical\n", 0), 0u) << text;
    EXPECT_NE(text.find("  frame 3 (0.050 s, order 0 row 3, TITLE  ORDERS 0-3)\n"), std::string::npos)
        << text;
    // At 60 fps frame 40 falls at 0.667 s and frame 42 at 0.700 s. Adjoining frames merge into one
    // range.
    EXPECT_NE(
        text.find("  frames 40-42 (0.667 s, order 4 row 0, ORDER 4  ROWS 0-29 to 0.700 s, order 4 row 2,"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("  ... and more\n"), std::string::npos)
        << text;  // the third range is past the two asked for
}

TEST(framehash, lengthsPositionsAndAudioAreComparedToo) {
    listing before = sample(30);
    struct {
        void (*change)(listing&);
        const char* says;
    } cases[] = {
        {[](listing& l) { l.frames.pop_back(); },
         "different: 0 of 29 frames; the runs have 30 and 29 frames"},
        {[](listing& l) { l.frames[5].row = 9; }, "the music positions differ"},
        {[](listing& l) { l.audioHash = 1; }, "; the audio differs"},
        {[](listing& l) { l.audioFrames++; }, "; the audio differs"},
    };
    for (const auto& c : cases) {
        // Starts from a new listing for each case, so the changes do not add up.
        listing after = sample(30);
        c.change(after);
        // Starts as the opposite of what is expected, so the report itself has to set it to false.
        bool identical = true;
        std::string text = reported(compareListings(before, after), before, after, identical);
        EXPECT_FALSE(identical) << c.says;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

TEST(framehash, runsOfAnotherModuleOrFrameRateAreNotCompared) {
    listing before = sample(10), otherModule = sample(10), otherBytes = sample(10), otherRate = sample(10);
    otherModule.moduleHash++;
    // The hash still agrees here: a different byte count alone must be enough to refuse.
    otherBytes.moduleBytes++;
    otherRate.fps = 30;
    EXPECT_FALSE(compareListings(before, otherModule).comparable);
    EXPECT_FALSE(compareListings(before, otherBytes).comparable);
    comparison c = compareListings(before, otherRate);
    EXPECT_FALSE(c.comparable);
    EXPECT_EQ(c.why, "the two runs have different frame rates (60 and 30 fps)");
    listing withAlpha = sample(10);
    withAlpha.alpha = true;
    EXPECT_FALSE(compareListings(before, withAlpha).comparable);
}

}  // namespace
