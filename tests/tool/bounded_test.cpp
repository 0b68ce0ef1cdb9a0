// The tool on modules that would play for hours or forever, and on output folders that are not there
// yet: every command finishes (the walk stops at order 15 or a cap of 20 minutes of music) and
// says why it refuses.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "tool_support.h"

namespace {

const std::string fixtures = HARDEN_FIXTURES;

TEST(bounded, aModuleThatPlaysForHoursOrForeverIsWalkedOnlyAsFarAsTheShowGoes) {
    const std::string songLength = fixtures + "/song-length-65535.xm";  // 33 hours of orders
    const std::string slowRows = fixtures + "/speed-65535.xm";          // a first row that never ends
    const std::string loops = fixtures + "/loops-every-channel.xm";     // 16 to the 32nd passes
    const std::string tooLong = "it plays 20 minutes without reaching order 15 or its end";
    std::string folder = freshFolder("bounded");
    struct boundedCase {
        std::vector<std::string> arguments;
        int status;
        std::string says;  // in the output or the error line
    } cases[] = {
        // The long song is walked to order 15 only: 16 orders of the fast module's rows.
        {{"positions", "--module", songLength}, 0, "\n9.404082 15 0\n"},
        {{"still", "--at", "1", "-o", folder, "--module", songLength}, 0, "/000060.png\n"},
        {{"info", "--module", songLength}, 0, "order 15 begins"},
        // The slow module never gets there: refused, past the cap, with the reason.
        {{"positions", "--module", slowRows}, 2, tooLong},
        {{"still", "--at", "1", "-o", folder, "--module", slowRows}, 2, tooLong},
        {{"info", "--module", slowRows}, 0, "show end     none: " + tooLong},
        // Loops inside loops: no end at all, said as such rather than as a number.
        {{"info", "--module", loops},
         0,
         "duration     endless (it never gets to its end)\nshow end     none: " + tooLong},
    };
    for (const auto& c : cases) {
        toolResult r = runTool(c.arguments);
        std::string said = r.out + r.err;
        EXPECT_EQ(r.status, c.status) << c.arguments[0] << " " << c.arguments.back() << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.arguments[0] << ": " << said;
    }
}

TEST(bounded, outputFoldersAreMadeWithTheirParentsOrRefusedWithTheReason) {
    std::string top = freshFolder("folders");
    toolResult made =
        runTool({"still", "--at", "0.5", "-o", top + "/x/y/z", "--module", modules + "/fast.xm"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, top + "/x/y/z/000030.png\n");
    struct stat info;
    EXPECT_EQ(stat((top + "/x/y/z/000030.png").c_str(), &info), 0);

    // A file where a folder should be: the folder it cannot make, and why.
    FILE* f = fopen((top + "/file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    toolResult refused =
        runTool({"still", "--at", "0.5", "-o", top + "/file/y", "--module", modules + "/fast.xm"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        refused.err.find("cannot make the folder " + top + "/file/y (" + top + "/file: Not a directory)"),
        std::string::npos)
        << refused.err;
}

}  // namespace
