// Sizes and scales past what this machine's GL draws: refused as the arguments are read, as a bad
// argument (status 2) whose line names the limit, before any walk or run; not a run that fails
// with "no offscreen GL" (status 1) although the help promised them.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/tool/tool_support.h"

namespace {

TEST(ranges, aScaleOrSizePastTheGlsLimitIsABadArgumentNamingTheLimit) {
    std::string folder = freshFolder("ranges");
    const std::string fast = modules + "/fast.xm";
    // The largest scale this GL draws, as the tool names it for the largest scale there is.
    toolResult probe = runTool({"still", "--at", "1", "-o", folder, "--scale", "16", "--module", fast});
    if (probe.status == 0) GTEST_SKIP() << "this machine's GL draws scale 16";
    size_t at = probe.err.find("at most ");
    ASSERT_NE(at, std::string::npos) << probe.err;
    const std::vector<std::string> cases[] = {
        {"still", "--at", "1", "-o", folder, "--scale", "16"},
        {"still", "--at", "1", "-o", folder, "--size", "16384x16384"},
        {"sheet", "-o", folder + "/sheet.png", "--scale", "16"},
        {"capture", "-o", folder + "/c.mp4", "--size", "16384x12288"},
        {"bench", "--scale", "16"},
    };
    for (auto arguments : cases) {
        arguments.push_back("--module");
        arguments.push_back(fast);
        toolResult r = runTool(arguments);
        EXPECT_EQ(r.status, 2) << arguments[0] << " " << arguments[arguments.size() - 3] << ": " << r.err;
        EXPECT_NE(r.err.find("at most"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(see paperlantern-tool " + arguments[0] + " --help)\n"), std::string::npos)
            << r.err;
    }
    // What it names is drawn: the scale at the limit.
    std::string largest = probe.err.substr(at + 8, probe.err.find(' ', at + 8) - at - 8);
    if (largest.rfind("scale ", 0) == 0) largest = largest.substr(6);
    toolResult drawn = runTool({"still", "--at", "0.1", "-o", folder, "--scale", largest, "--module", fast});
    EXPECT_EQ(drawn.status, 0) << "--scale " << largest << ": " << drawn.err;
}

}  // namespace
