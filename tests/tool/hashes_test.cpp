// hashes: the listing of a whole run, the same twice, and the comparison of two runs.
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "tool_support.h"

namespace {

const std::string fast = modules + "/fast.xm";

std::string writeFile(const std::string& folder, const char* name, const std::string& text) {
    std::string path = folder + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// The first run draws the whole show in one process, the second in segments by three workers: the
// listings agree frame for frame, and on the sound.
TEST(hashes, aRunListsEveryFrameOfTheShowAndItsAudioTheSameTwiceInOneRunOrInSegments) {
    toolResult first = runTool({"hashes", "--fps", "10", "--jobs", "1", "--module", fast});
    ASSERT_EQ(first.status, 0) << first.err;
    // Standard error is a pipe: no progress bar (tool.progress-hashes sees it on a terminal).
    EXPECT_EQ(first.err.find("real time"), std::string::npos) << first.err;

    // One line per frame of the show: as many as the frames before order 15 is heard.
    double end = -1;
    for (const rowline& r : parsePositions(runTool({"positions", "--module", fast}).out))
        if (r.order == 15 && end < 0) end = r.seconds;
    ASSERT_GT(end, 5.0);
    std::istringstream in(first.out);
    std::string line;
    int frames = 0, lastOrder = -1;
    std::set<std::string> distinct;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int frame = -1, order = -1, row = -1;
        std::string hash;
        if (!(words >> frame >> hash >> order >> row)) continue;
        EXPECT_EQ(frame, frames);
        EXPECT_EQ(hash.size(), 16u) << line;
        EXPECT_GE(order, lastOrder) << line;  // the show plays through, never back
        lastOrder = order;
        distinct.insert(hash);
        frames++;
    }
    EXPECT_NEAR(frames, end * 10, 1.0);
    EXPECT_EQ(lastOrder, 14);
    EXPECT_GT(distinct.size(), size_t(frames) / 2) << "the hashes follow the pictures";
    EXPECT_NE(first.out.find("\nfps 10\n"), std::string::npos);
    EXPECT_NE(first.out.find("\naudio "), std::string::npos);

    EXPECT_NE(first.out.find("\nsize 1024x768\n"), std::string::npos);

    // The second run compares itself with the first.
    std::string folder = freshFolder("hashes");
    std::string earlier = writeFile(folder, "first.txt", first.out);
    toolResult second =
        runTool({"hashes", "--fps", "10", "--jobs", "3", "--module", fast, "--against", earlier});
    EXPECT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(second.out.rfind("identical: all " + std::to_string(frames) + " frames and the audio (", 0), 0u)
        << second.out;

    // One frame changed in the listing: the comparison names it and fails.
    std::string doctored = first.out;
    size_t at = doctored.find("\n40 ") + 4;
    doctored[at] = doctored[at] == '0' ? '1' : '0';
    std::string changed = writeFile(folder, "changed.txt", doctored);
    toolResult compared = runTool({"hashes", "--compare", earlier, changed});
    EXPECT_EQ(compared.status, 1) << compared.err;
    EXPECT_EQ(compared.out.rfind(
                  "different: 1 of " + std::to_string(frames) + " frames; the audio is identical\n", 0),
              0u)
        << compared.out;
    EXPECT_NE(compared.out.find("  frame 40 (4.000 s, order "), std::string::npos) << compared.out;

    // The same module at another frame rate: refused before a run, which would take as long as this one.
    std::string rate = first.out;
    rate.replace(rate.find("\nfps 10\n"), 8, "\nfps 30\n");
    toolResult refused = runTool(
        {"hashes", "--fps", "10", "--module", fast, "--against", writeFile(folder, "rate.txt", rate)});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("different frame rates (30 and 10 fps):"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("real time"), std::string::npos) << "refused before the run";

    // And at another size.
    toolResult small =
        runTool({"hashes", "--fps", "10", "--size", "512x384", "--module", fast, "--against", earlier});
    EXPECT_EQ(small.status, 2);
    EXPECT_NE(small.err.find("different sizes (1024x768 and 512x384):"), std::string::npos) << small.err;
}

TEST(hashes, aListingOfAnotherModuleIsRefusedBeforeTheRun) {
    std::string folder = freshFolder("hashes-module");
    std::string other =
        writeFile(folder, "other.txt", "module 1 0000000000000000\nfps 10\naudio 0 0000000000000000\n");
    toolResult r = runTool({"hashes", "--fps", "10", "--module", fast, "--against", other});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the two runs played different modules:"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("real time"), std::string::npos) << "refused before the run";
}

}  // namespace
