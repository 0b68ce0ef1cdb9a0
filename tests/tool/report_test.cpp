// sheet and bench on the fast module: every scene window is in the picture and in the table.
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

#include "tool_support.h"

namespace {

const int windows = 20;  // the title, the eighteen scene windows of orders 4–13 and the credits

TEST(sheet, everySceneWindowHasItsThumbnailAndLabel) {
    std::string file = freshFolder("sheet") + "/sheet.png";
    toolResult r = runTool({"sheet", "-o", file, "--module", modules + "/fast.xm"});
    ASSERT_EQ(r.status, 0) << r.err;
    picture p;
    ASSERT_TRUE(readPng(file, p));
    // Five columns of 256 × 192 thumbnails over a 32-pixel label, 8 pixels apart.
    ASSERT_EQ(p.width, 8 + 5 * (256 + 8));
    ASSERT_EQ(p.height, 8 + 4 * (192 + 32 + 8));
    for (int cell = 0; cell < windows; cell++) {
        int x0 = 8 + (cell % 5) * 264, y0 = 8 + (cell / 5) * 232;
        int paper = 0, ink = 0;  // the sheet's own ground is (24, 24, 24); the show has none of it
        for (int y = y0; y < y0 + 192; y++)
            for (int x = x0; x < x0 + 256; x++)
                paper += p.at(x, y)[0] == 24 && p.at(x, y)[1] == 24 && p.at(x, y)[2] == 24;
        for (int y = y0 + 192; y < y0 + 224; y++)
            for (int x = x0; x < x0 + 256; x++) ink += p.at(x, y)[0] > 200;
        EXPECT_LT(paper, 256 * 192 / 100) << "cell " << cell << ": a frame of the show fills it";
        EXPECT_GT(ink, 100) << "cell " << cell << ": its label";
    }
}

// Filmstrips: a row per window, its label over 128 × 96 thumbnails 0.25 s apart, each with its time.
TEST(sheet, everyGivesEachWindowARowOfThumbnailsAtThatSpacing) {
    std::string file = freshFolder("strips") + "/strips.png";
    toolResult r = runTool({"sheet", "--every", "0.25", "-o", file, "--module", modules + "/fast.xm"});
    ASSERT_EQ(r.status, 0) << r.err;
    picture p;
    ASSERT_TRUE(readPng(file, p));
    const int rowHeight = 20 + 96 + 12 + 8;
    ASSERT_EQ(p.height, 8 + windows * rowHeight);
    // The title, the longest window, plays the fast module's first four orders: a thumbnail each
    // 15 frames from frame 0 to the last before order 4.
    std::vector<rowline> rows = parsePositions(runTool({"positions", "--module", modules + "/fast.xm"}).out);
    double orderFour = -1;
    for (const rowline& l : rows)
        if (l.order == 4 && orderFour < 0) orderFour = l.seconds;
    ASSERT_GT(orderFour, 0);
    int titleFrames = int(std::ceil(orderFour * 60)), thumbnails = (titleFrames + 14) / 15;
    ASSERT_EQ(p.width, 8 + thumbnails * (128 + 4) + 4);
    auto paperIn = [&](int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                n += p.at(x, y)[0] == 24 && p.at(x, y)[1] == 24 && p.at(x, y)[2] == 24;
        return n;
    };
    for (int row = 0; row < windows; row++) {
        int y0 = 8 + row * rowHeight;
        EXPECT_LT(paperIn(8, y0 + 20, 128, 96), 128 * 96 / 100) << "row " << row << ": its first thumbnail";
        EXPECT_LT(paperIn(8, y0, 128, 20), 128 * 20) << "row " << row << ": its label";
        EXPECT_LT(paperIn(8, y0 + 116, 40, 12), 40 * 12) << "row " << row << ": the first thumbnail's time";
    }
    EXPECT_LT(paperIn(8 + (thumbnails - 1) * 132, 28, 128, 96), 128 * 96 / 100)
        << "the title's last thumbnail";

    toolResult tooShort = runTool({"sheet", "--every", "0.01", "-o", file, "--module", modules + "/fast.xm"});
    EXPECT_EQ(tooShort.status, 2);
    EXPECT_NE(tooShort.err.find("--every takes 1/60 s or more, found '0.01'"), std::string::npos)
        << tooShort.err;
    toolResult notANumber = runTool({"sheet", "--every", "half", "-o", file});
    EXPECT_EQ(notANumber.status, 2);
    EXPECT_NE(notANumber.err.find("found 'half'"), std::string::npos) << notANumber.err;
}

TEST(bench, tablesEveryWindowAndAccountsForEveryFrame) {
    toolResult r = runTool({"bench", "--module", modules + "/fast.xm"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"start-up (display, worlds, warm-up, module): ", " ms after exec\n",
          "bare frame (clear and glFinish): median ", "allocations per frame after the first second: "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    std::istringstream in(r.out.substr(r.out.find("\nwindow ")));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);  // the column names
    int rows = 0, frames = 0, whole = -1;
    while (std::getline(in, line) && !line.empty()) {
        size_t x = line.find("x ");  // the ratio columns
        ASSERT_NE(x, std::string::npos) << line;
        std::istringstream fields(line.substr(22));
        int n = 0;
        fields >> n;
        if (line.rfind("whole show", 0) == 0)
            whole = n;
        else {
            frames += n;
            rows++;
        }
    }
    EXPECT_EQ(rows, windows + 1);  // and the rows between two scenes
    EXPECT_EQ(whole, frames);

    // The hitches: every window's first and worst frame against its median, each row's frames as above.
    size_t hitches = r.out.find("\nhitches: ");
    ASSERT_NE(hitches, std::string::npos) << r.out;
    std::istringstream table(r.out.substr(r.out.find("\nwindow ", hitches)));
    std::getline(table, line);
    std::getline(table, line);
    int hitchRows = 0, hitchFrames = 0;
    while (std::getline(table, line) && !line.empty()) {
        std::istringstream fields(line.substr(22));
        int n = 0;
        double median, first, worst;
        fields >> n >> median >> first >> worst;
        ASSERT_FALSE(fields.fail()) << line;
        EXPECT_LE(median, worst) << line;
        EXPECT_LE(first, worst) << line;
        hitchFrames += n;
        hitchRows++;
    }
    EXPECT_EQ(hitchRows, windows + 1);
    EXPECT_EQ(hitchFrames, whole);
    // still agrees: the show's last frame can be had, the next one is past its end.
    toolResult late = runTool({"still", "--at", std::to_string(whole / 60.0 + 0.001), "-o",
                               freshFolder("bench"), "--module", modules + "/fast.xm"});
    EXPECT_EQ(late.status, 2) << "the show has " << whole << " frames";
    toolResult last = runTool({"still", "--at", std::to_string((whole - 1) / 60.0 + 0.001), "-o",
                               freshFolder("bench"), "--module", modules + "/fast.xm"});
    EXPECT_EQ(last.status, 0) << last.err;
}

TEST(bench, countTablesWhatEveryWindowAsksOfGl) {
    toolResult r = runTool({"bench", "--count", "--fps", "10", "--module", modules + "/fast.xm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("bare frame"), std::string::npos) << "counted, not timed";
    std::istringstream in(r.out.substr(r.out.find("\nwindow ")));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);  // the column names
    int rows = 0, frames = 0, whole = -1;
    while (std::getline(in, line)) {
        std::istringstream fields(line.substr(22));
        int n = 0;
        double calls, replays, vertices, triangles, lines, smooth, fragments, most, blended, copies, clears;
        fields >> n >> calls >> replays >> vertices >> triangles >> lines >> smooth >> fragments >> most >>
            blended >> copies >> clears;
        ASSERT_FALSE(fields.fail()) << line;
        EXPECT_GE(clears, 1.0) << line;    // every frame starts with one
        EXPECT_LE(smooth, lines) << line;  // a share of the lines
        EXPECT_LE(blended, fragments) << line;
        EXPECT_LE(fragments, most) << line;
        EXPECT_GT(fragments, 0.3) << line;  // the black frame alone covers a good part of the screen
        // Only the feedback scene copies the frame into its texture, once a frame.
        EXPECT_EQ(copies, line.rfind("order 8 ", 0) == 0 ? 1.0
                          : line.rfind("whole", 0) == 0  ? copies
                                                         : 0.0)
            << line;
        if (line.rfind("order 4  rows 0-29", 0) == 0) {
            EXPECT_GT(replays, 500) << "a disc list at every vertex: " << line;
            EXPECT_GT(triangles, 10000) << line;
        }
        if (line.rfind("whole show", 0) == 0)
            whole = n;
        else {
            frames += n;
            rows++;
        }
    }
    EXPECT_EQ(rows, windows + 1);
    EXPECT_EQ(whole, frames);
}

TEST(bench, floorTablesTheSampledFramesAgainstTheirGeometryRedrawn) {
    toolResult r = runTool({"bench", "--floor", "2", "--fps", "10", "--module", modules + "/fast.xm"});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t at = r.out.find("\nthe floor, every 2 frames");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::istringstream in(r.out.substr(r.out.find("\nwindow ", at)));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);  // the column names
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line.substr(22));
        int frames = 0, triangles = 0, lines = 0, leanTriangles = 0, leanLines = 0;
        double frameMedian, frameMost, floorMedian, floorMost, leanMedian, leanMost, heaviest, itsFloor,
            itsLean;
        fields >> frames >> triangles >> lines >> leanTriangles >> leanLines >> frameMedian >> frameMost >>
            floorMedian >> floorMost >> leanMedian >> leanMost >> heaviest >> itsFloor >> itsLean;
        ASSERT_FALSE(fields.fail()) << line;
        EXPECT_GT(frames, 0) << line;
        EXPECT_GT(floorMedian, 0.0) << line;
        EXPECT_LE(floorMedian, floorMost) << line;
        EXPECT_GT(leanMedian, 0.0) << line;
        EXPECT_LE(leanMedian, leanMost) << line;
        EXPECT_GT(triangles, 0) << "the black frame at least: " << line;
        EXPECT_GT(leanTriangles, 0) << line;
        EXPECT_LE(leanTriangles, triangles) << line;
        EXPECT_LE(leanLines, lines) << line;
        if (line.rfind("order 7 ", 0) == 0) {
            EXPECT_GT(triangles, 5000) << "discs and prisms: " << line;
        }
        rows++;
    }
    EXPECT_GE(rows, 15);  // nearly every window has a sampled frame, and the whole show
}

}  // namespace
