// --size and --scale: stills, sheets, the bench and captures of the show drawn larger.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

#include "tests/support/edges.h"
#include "tool_support.h"

namespace {

const std::string shortModule = modules + "/rows32.xm";      // every order, 32 rows each: 5 s
const std::string titleModule = modules + "/two-orders.xm";  // orders 0 and 1: 1.2 s of the title

bool black(const uint8_t* p) { return p[0] <= 8 && p[1] <= 8 && p[2] <= 8; }

// The still at 1.5 s (the title, frame 90) with the given size options, read back.
picture stillWith(const std::vector<std::string>& sizeOptions, const char* name) {
    std::string folder = freshFolder(name);
    std::vector<std::string> arguments = {"still", "--at", "1.5", "--module", shortModule, "-o", folder};
    arguments.insert(arguments.end(), sizeOptions.begin(), sizeOptions.end());
    toolResult r = runTool(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    picture p;
    EXPECT_TRUE(readPng(folder + "/000090.png", p)) << r.err;
    return p;
}

TEST(size, aStillIsDrawnAtTheScaleAndLetterboxedInASizeThatIsNot4By3) {
    picture scaled = stillWith({"--scale", "1.40625"}, "scale-scaled");
    picture fourThree = stillWith({"--size", "1440x1080"}, "scale-43");
    picture wide = stillWith({"--size", "1920x1080"}, "scale-wide");
    ASSERT_EQ(scaled.width, 1440);
    ASSERT_EQ(scaled.height, 1080);
    EXPECT_EQ(scaled.rgb, fourThree.rgb) << "--scale 1.40625 and --size 1440x1080 draw one picture";
    ASSERT_EQ(wide.width, 1920);
    ASSERT_EQ(wide.height, 1080);
    // 240 black columns either side, and the 1440 × 1080 picture between them, pixel for pixel.
    int lit = 0, differing = 0;
    for (int y = 0; y < 1080; y++)
        for (int x = 0; x < 1920; x++) {
            if (x < 240 || x >= 1680)
                lit += !black(wide.at(x, y));
            else
                differing += !std::equal(wide.at(x, y), wide.at(x, y) + 3, fourThree.at(x - 240, y));
        }
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(differing, 0);
    // A picture taller than 4:3 gets its bars above and below.
    picture tall = stillWith({"--size", "1024x1024"}, "scale-tall");
    ASSERT_EQ(tall.width, 1024);
    ASSERT_EQ(tall.height, 1024);
    int barLit = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 1024; x++) barLit += !black(tall.at(x, y)) + !black(tall.at(x, 1023 - y));
    EXPECT_EQ(barLit, 0);
}

TEST(size, theSheetsThumbnailsGrowWithTheFrame) {
    std::string folder = freshFolder("scale-sheet");
    toolResult small = runTool({"sheet", "-o", folder + "/small.png", "--module", titleModule});
    toolResult large =
        runTool({"sheet", "-o", folder + "/large.png", "--scale", "2", "--module", titleModule});
    ASSERT_EQ(small.status, 0) << small.err;
    ASSERT_EQ(large.status, 0) << large.err;
    picture s, l;
    ASSERT_TRUE(readPng(folder + "/small.png", s));
    ASSERT_TRUE(readPng(folder + "/large.png", l));
    // Five thumbnails a row with 8-pixel margins: 256 wide at 1024 × 768, 512 at scale 2.
    EXPECT_EQ(s.width, 8 + 5 * (256 + 8));
    EXPECT_EQ(l.width, 8 + 5 * (512 + 8));
    // The title's thumbnail holds the title: its grey ground, not the sheet's dark paper.
    long ground = 0;
    for (int y = 8; y < 8 + 384; y++) ground += l.at(8 + 256, y)[1] > 100;
    EXPECT_GT(ground, 384 / 2);
}

TEST(size, theBenchSaysWhatItDrew) {
    toolResult r = runTool({"bench", "--size", "1440x1080", "--module", titleModule});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames of 1440 x 1080: the show at scale 1.40625, 1440 x 1080, no multisampling"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("whole show"), std::string::npos) << r.out;
    toolResult smooth = runTool({"bench", "--scale", "2", "--module", titleModule});
    ASSERT_EQ(smooth.status, 0) << smooth.err;
    EXPECT_NE(smooth.out.find("the show at scale 2, 2048 x 1536, 4 samples per pixel"), std::string::npos)
        << smooth.out;
}

// From scale 1.5 on the tool's pictures have 4 samples a pixel: a slanted edge passes through
// in-between shades, where --no-multisample leaves stair-steps. The still at 1.5 s is order 4 of
// the short module (the lantern night); the capture reads its frames back the lagged way.
TEST(size, picturesFromScaleOneAndAHalfOnHaveSmoothEdges) {
    auto shareOf = [](const picture& p) { return countEdges(p.rgb.data(), p.width, p.height, 3).share(); };
    picture smooth = stillWith({"--scale", "2"}, "smooth-still");
    picture plain = stillWith({"--scale", "2", "--no-multisample"}, "plain-still");
    ASSERT_EQ(smooth.width, 2048);
    EXPECT_GT(shareOf(smooth), 0.4);
    EXPECT_LT(shareOf(plain), 0.05);

    std::string folder = freshFolder("smooth-capture") + "/frames";
    toolResult r =
        runTool({"capture", "--frames", folder, "--fps", "4", "--scale", "2", "--module", shortModule});
    ASSERT_EQ(r.status, 0) << r.err;
    picture captured;
    ASSERT_TRUE(readPng(folder + "/000006.png", captured));  // 1.5 s
    EXPECT_EQ(captured.width, 2048);
    EXPECT_GT(shareOf(captured), 0.4);
}

TEST(size, badSizesAreRefusedInOneLine) {
    struct badCase {
        std::vector<std::string> arguments;
        const char* says;
    };
    const badCase cases[] = {
        {{"still", "--at", "1", "-o", "d", "--size", "1440"}, "--size takes WIDTHxHEIGHT, each 16 to 16384"},
        {{"still", "--at", "1", "-o", "d", "--size", "1440x"}, "found '1440x'"},
        {{"still", "--at", "1", "-o", "d", "--size", "x1080"}, "found 'x1080'"},
        {{"still", "--at", "1", "-o", "d", "--size", "8x6"}, "found '8x6'"},
        {{"still", "--at", "1", "-o", "d", "--size", "20000x15000"}, "found '20000x15000'"},
        {{"still", "--at", "1", "-o", "d", "--size", "-1440x1080"}, "found '-1440x1080'"},
        {{"sheet", "-o", "s.png", "--scale", "0"}, "--scale takes a number from 0.0625 to 16"},
        {{"sheet", "-o", "s.png", "--scale", "two"}, "found 'two'"},
        {{"sheet", "-o", "s.png", "--scale", "nan"}, "found 'nan'"},
        {{"bench", "--scale", "17"}, "found '17'"},
        {{"bench", "--scale"}, "missing value after '--scale'"},
        {{"capture", "-o", "a.mp4", "--size", "1440x1080", "--scale", "2"},
         "--scale after --size: give one of them, found '--scale'"},
        {{"capture", "-o", "a.mp4", "--scale", "1.3"}, "H.264 needs even sides"},
        {{"capture", "-o", "a.mp4", "--size", "1441x1080"}, "found '1441x1080'"},
    };
    for (const badCase& c : cases) {
        std::string words;
        for (const std::string& a : c.arguments) words += a + " ";
        SCOPED_TRACE(words);
        toolResult r = runTool(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// A bad argument (status 2) as it is read; tests/harden/ranges_test.cpp has the other options.
TEST(size, aScaleTheGlCannotDrawIsRefusedNamingTheLargestItCan) {
    toolResult r = runTool(
        {"still", "--at", "0", "-o", freshFolder("scale-huge"), "--scale", "16", "--module", shortModule});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("--scale takes at most "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" on this machine ("), std::string::npos) << r.err;
}

TEST(size, aCaptureAt1440By1080IsH264At60FramesWithAacTwiceAlike) {
    std::string folder = freshFolder("scale-capture");
    std::string files[2] = {folder + "/one.mp4", folder + "/two.mp4"};
    for (const std::string& file : files) {
        // The title's module, 1.2 s: what counts here is the file's form and two runs alike.
        toolResult r = runTool({"capture", "-o", file, "--size", "1440x1080", "--module", titleModule});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    auto video = probeStream(files[0], "v");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], "1440");
    EXPECT_EQ(video["height"], "1080");
    EXPECT_EQ(video["r_frame_rate"], "60/1");
    EXPECT_EQ(probeStream(files[0], "a")["codec_name"], "aac");
    std::string first = decodedFrames(files[0]);
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 70);  // 1.2 s at 60 frames a second
    EXPECT_EQ(first, decodedFrames(files[1]));
}

}  // namespace
