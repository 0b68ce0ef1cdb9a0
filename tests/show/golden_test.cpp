// Golden frames: one picture per block of the show and some effect moments, compared with the
// committed PNGs in golden/ within a tolerance per channel and a share of pixels. See
// golden/README.md for how to look at them and regenerate them.
#include "tests/show/golden_shots.h"
#include "tests/show/show_support.h"
#include "tools/png/pngfile.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const int channelTolerance = 8;       // per channel: rasterisation and rounding may differ a little
const double shareTolerance = 0.002;  // of all pixels: a few edges may fall on other pixels

std::string goldenPath(const shot& s) { return std::string(GOLDEN_DIR) + "/" + s.name + ".png"; }

TEST(golden, framesMatchTheCommittedPictures) {
    const bool update = std::getenv("LANTERN_UPDATE_GOLDEN") != nullptr;
    int written = 0;
    for (const shot& s : shots) {
        SCOPED_TRACE(s.name);
        freshShow();
        for (int i = 0; i < s.stepCount; i++) frameAt(s.steps[i].order, s.steps[i].row, s.steps[i].seconds);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        picture frame = readFrame();
        if (update) {
            ASSERT_TRUE(
                writePng(goldenPath(s).c_str(), frame.rgba.data(), 4, displayWidth, displayHeight, true));
            written++;
            continue;
        }
        picture golden;
        int w = 0, h = 0;
        ASSERT_TRUE(readPng(goldenPath(s).c_str(), golden.rgba, 4, w, h, true)) << goldenPath(s);
        ASSERT_EQ(w, displayWidth);
        ASSERT_EQ(h, displayHeight);
        int off = differingPixels(frame, golden, channelTolerance);
        double share = double(off) / (displayWidth * displayHeight);
        if (share > shareTolerance) {
            std::string actual = testing::TempDir() + s.name + ".actual.png";
            writePng(actual.c_str(), frame.rgba.data(), 4, displayWidth, displayHeight, true);
            ADD_FAILURE() << off << " pixels differ by more than " << channelTolerance
                          << "; this frame: " << actual
                          << "\nIf the picture changed on purpose, regenerate the golden frames with"
                          << " LANTERN_UPDATE_GOLDEN=1 tests/show/show_golden_tests (in the build folder)"
                          << " and look at each before committing.";
        }
    }
    // A run that writes the frames has compared nothing: it never passes, so that the variable
    // left set in an environment cannot make the check pass unseen.
    if (update)
        ADD_FAILURE() << "LANTERN_UPDATE_GOLDEN is set: wrote " << written << " golden frames into "
                      << GOLDEN_DIR
                      << " and compared none. Look at each, commit them, and run again without it.";
}

}  // namespace
