// The layer against GL 1.x on one machine: the show's frames at the compared moments, drawn through
// gles/ on Mesa's ES 3 (as the page draws them) and by paperlantern-tool still on Mesa's GL 1.x.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "gles/gles.h"
#include "platform/platform.h"
#include "show/show.h"
#include "tests/tool/tool_support.h"
#include "tests/web/esdisplay.h"
#include "tests/web/frames.h"
#include "tools/png/pngfile.h"

namespace {

// The frame rate of the compared runs: 10 keeps the tool's run of every frame short; WEB_TEST_FPS
// sets another (60 is the page's own).
int comparedRate() {
    const char* fps = std::getenv("WEB_TEST_FPS");
    return fps && std::atoi(fps) > 0 ? std::atoi(fps) : 10;
}

// The frame the tool takes for a time of three decimals: floor(seconds × fps), in whole numbers.
int frameAt(const std::string& seconds, int fps) {
    long long thousandths = std::llround(std::atof(seconds.c_str()) * 1000);
    return int(thousandths * fps / 1000);
}

// The picture's rows top first, as a PNG holds them.
std::vector<uint8_t> rgbTopFirst(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++)
                rgb[(size_t(height - 1 - y) * width + x) * 3 + c] = rgba[(size_t(y) * width + x) * 4 + c];
    return rgb;
}

TEST(glesShow, framesThroughTheLayerMatchTheGlPath) {
    int fps = comparedRate();
    std::vector<rowline> rows = parsePositions(runTool({"positions"}).out);
    std::vector<showmoment> moments = comparedMoments();
    ASSERT_EQ(moments.size(), 12u);
    std::vector<std::string> times;
    std::vector<int> frames;
    std::vector<std::string> arguments = {"still", "--fps", std::to_string(fps)};
    for (const showmoment& m : moments) {
        double start = -1;
        for (const rowline& r : rows)
            if (r.order == m.order && r.row == m.row) start = r.seconds;
        ASSERT_GE(start, 0) << m.name << ": the module has no order " << m.order << " row " << m.row;
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", start + intoRow);
        times.push_back(text);
        frames.push_back(frameAt(text, fps));
        arguments.insert(arguments.end(), {"--at", text});
    }
    std::string folder = freshFolder("gles-show");
    arguments.insert(arguments.end(), {"-o", folder});
    toolResult still = runTool(arguments);
    ASSERT_EQ(still.status, 0) << still.err;

    // The same run through the layer: every frame's state, only the compared ones drawn.
    ASSERT_EQ(openDisplay(), nullptr);
    setEsFrameRate(fps);
    ASSERT_EQ(startShow(SHOW_MODULE), nullptr);
    std::vector<std::vector<uint8_t>> drawn(frames.size());
    int last = frames.back();
    for (int f = 0; f <= last && exitRequested == 0; f++) {
        bool wanted = false;
        for (int w : frames) wanted = wanted || w == f;
        setGlesDrawing(wanted);
        keepPresentedFrames(wanted);
        directFrame();
        if (exitRequested) break;
        swapBuffers();
        for (size_t i = 0; i < frames.size(); i++)
            if (frames[i] == f) drawn[i] = rgbTopFirst(presentedFrame(), displayWidth, displayHeight);
    }
    endShow();
    closeDisplay();

    const char* keep = std::getenv("WEB_TEST_KEEP");  // a folder for both pictures of every moment
    std::printf("%-20s %9s %7s %12s %10s\n", "moment", "seconds", "frame", "mean levels", "within 16");
    for (size_t i = 0; i < moments.size(); i++) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.png", frames[i]);
        std::vector<uint8_t> reference;
        int width = 0, height = 0;
        ASSERT_TRUE(readPng((folder + name).c_str(), reference, 3, width, height, false)) << name;
        ASSERT_EQ(drawn[i].size(), reference.size()) << moments[i].name << ": not drawn";
        picturedifference d = compareRgb(drawn[i], reference);
        std::printf("%-20s %9s %7d %12.3f %9.2f%%\n", moments[i].name.c_str(), times[i].c_str(), frames[i],
                    d.meanLevels, 100 * d.withinShare);
        if (keep) {
            std::string base = std::string(keep) + "/" + moments[i].name;
            writePng((base + "-gl.png").c_str(), reference.data(), 3, width, height, false);
            writePng((base + "-gles.png").c_str(), drawn[i].data(), 3, width, height, false);
        }
        EXPECT_LE(d.meanLevels, 1.0) << moments[i].name;
        EXPECT_GE(d.withinShare, 0.99) << moments[i].name;
    }
}

}  // namespace
