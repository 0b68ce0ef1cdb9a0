// The layer against GL 1.x on one machine: the show's frames at the compared moments, drawn through
// gles/ on Mesa's ES 3 (as the page draws them) and by paperlantern-tool still on Mesa's GL 1.x
// (stills.py, run by ctest before this test).
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "gles/gles.h"
#include "platform/platform.h"
#include "show/show.h"
#include "tests/web/esdisplay.h"
#include "tests/web/frames.h"
#include "tools/png/pngfile.h"

namespace {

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
    int fps = 0;
    std::vector<showmoment> moments = readStills(WEB_STILLS, fps);
    ASSERT_EQ(moments.size(), 12u) << "no stills in " WEB_STILLS " (ctest runs stills.py first)";

    // The run the tool made, through the layer: every frame's state, only the compared ones drawn.
    setEsFrameRate(fps);
    ASSERT_EQ(openDisplay(), nullptr);
    ASSERT_EQ(startShow(SHOW_MODULE), nullptr);
    std::vector<std::vector<uint8_t>> drawn(moments.size());
    size_t next = 0;
    for (int f = 0; next < moments.size() && exitRequested == 0; f++) {
        bool wanted = moments[next].frame == f;
        setGlesDrawing(wanted);
        keepPresentedFrames(wanted);
        directFrame();
        if (exitRequested) break;
        swapBuffers();
        for (; next < moments.size() && moments[next].frame == f; next++)
            drawn[next] = rgbTopFirst(presentedFrame(), displayWidth, displayHeight);
    }
    endShow();
    closeDisplay();

    const char* keep = std::getenv("WEB_TEST_KEEP");  // a folder for both pictures of every moment
    std::printf("%-20s %9s %7s %12s %10s\n", "moment", "seconds", "frame", "mean levels", "within 16");
    for (size_t i = 0; i < moments.size(); i++) {
        const showmoment& m = moments[i];
        std::vector<uint8_t> reference;
        int width = 0, height = 0;
        ASSERT_TRUE(readPng(m.file.c_str(), reference, 3, width, height, false)) << m.file;
        ASSERT_EQ(drawn[i].size(), reference.size()) << m.name << ": not drawn";
        picturedifference d = compareRgb(drawn[i], reference);
        std::printf("%-20s %9s %7d %12.3f %9.2f%%\n", m.name.c_str(), m.seconds.c_str(), m.frame,
                    d.meanLevels, 100 * d.withinShare);
        if (keep) {
            std::string base = std::string(keep) + "/" + m.name;
            writePng((base + "-gl.png").c_str(), reference.data(), 3, width, height, false);
            writePng((base + "-gles.png").c_str(), drawn[i].data(), 3, width, height, false);
        }
        // The same rasteriser on both paths: only the rounding of a few edge pixels may differ.
        EXPECT_LE(d.meanLevels, 0.1) << m.name;
        EXPECT_GE(d.withinShare, 0.999) << m.name;
    }
}

}  // namespace
