// framing: the world's share of the picture, measured on the show's own frames.
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

#include "tool_support.h"

namespace {

struct framingrow {
    std::string label, eye, verdict;
    int frames = 0;
    double median = 0, lowest = 0;
};

// The table's rows: the label in its 22 columns, then frames, median %, lowest %, the target
// (kind and percentages), the eye check, the nearest surface and the verdict.
std::vector<framingrow> parseTable(const std::string& out) {
    std::vector<framingrow> rows;
    std::istringstream in(out);
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.compare(0, 6, "window") == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.size() < 23 || line.find('%') == std::string::npos) continue;
        framingrow r;
        r.label = line.substr(0, 22);
        r.label.erase(r.label.find_last_not_of(' ') + 1);
        std::istringstream fields(line.substr(22));
        std::string percent, word;
        fields >> r.frames >> r.median >> percent >> r.lowest >> percent;
        std::vector<std::string> rest;
        while (fields >> word) rest.push_back(word);
        if (rest.size() < 3) continue;
        r.verdict = rest.back();
        r.eye = rest[rest.size() - 3];
        rows.push_back(r);
    }
    return rows;
}

// The frames framing measures are the frames a plain run shows: the in-between frames drawn
// through a one-pixel scissor and the second drawing of each measured frame without its world
// leave every later frame as it would have been.
TEST(framing, itsFramesAreTheFramesTheShowShows) {
    std::string measured = freshFolder("framing-frames"), plain = freshFolder("framing-still");
    toolResult f = runTool({"framing", "--each", "--frames", measured, "--module", modules + "/fast.xm"});
    ASSERT_EQ(f.status, 0) << f.err;
    std::vector<int> frames;
    std::istringstream in(f.out);
    std::string line;
    while (std::getline(in, line)) {
        int frame = -1;
        double seconds;
        int order, row;
        if (std::sscanf(line.c_str(), "%d %lf %d %d", &frame, &seconds, &order, &row) == 4)
            frames.push_back(frame);
    }
    ASSERT_GE(frames.size(), 20u) << f.out;

    std::vector<std::string> still = {"still", "--module", modules + "/fast.xm", "-o", plain};
    for (int frame : frames) {
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", frame / 60.0);  // every fifteenth frame: whole quarters
        still.push_back("--at");
        still.push_back(at);
    }
    toolResult s = runTool(still);
    ASSERT_EQ(s.status, 0) << s.err;
    for (int frame : frames) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.png", frame);
        picture a, b;
        ASSERT_TRUE(readPng(measured + name, a)) << name;
        ASSERT_TRUE(readPng(plain + name, b)) << name;
        EXPECT_TRUE(a.rgb == b.rgb) << "frame " << frame << " differs from the plain run's";
    }
}

TEST(framing, aBadArgumentIsRefused) {
    toolResult r = runTool({"framing", "--every", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown argument '--every'"), std::string::npos) << r.err;
}

// The show's own module: every window is measured and meets its targets (camera windows: median
// 50 %, every frame 20 %; spins: 30 % and 8 %; title previews: median 10 %), and every camera looks
// from outside the world's bodies and never along the up axis.
TEST(framing, everyWindowOfTheShowMeetsItsTargets) {
    toolResult r = runTool({"framing"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<framingrow> rows = parseTable(r.out);
    ASSERT_EQ(rows.size(), 22u) << r.out;  // title orders 0-3, the 18 scene windows of orders 4-13
    EXPECT_EQ(rows.front().label, "title  order 0");
    EXPECT_EQ(rows.back().label, "order 13  rows 31-63");
    for (const framingrow& w : rows) {
        EXPECT_GE(w.frames, 5) << w.label;
        bool camera =
            w.label.find("title") == std::string::npos && w.label.find("order 8") == std::string::npos &&
            w.label.find("order 9") == std::string::npos && w.label.find("order 13") == std::string::npos;
        EXPECT_EQ(w.eye, camera ? "clear" : "-") << w.label;
        bool spin = !camera && w.label.find("title") == std::string::npos;
        double median = camera ? 50 : spin ? 30 : 10, lowest = camera ? 20 : spin ? 8 : 0;
        EXPECT_GE(w.median, median) << w.label;
        EXPECT_GE(w.lowest, lowest) << w.label;
        EXPECT_EQ(w.verdict, "meets") << w.label;
    }
    EXPECT_NE(r.out.find("every window meets its targets"), std::string::npos);
    std::printf("%s", r.out.c_str());  // the table, for the log
}

}  // namespace
