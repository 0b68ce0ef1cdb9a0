// Every command's help, and its one line and status 2 for a bad argument.
#include <algorithm>
#include <gtest/gtest.h>

#include "tool_support.h"

namespace {

// Each row of the table is one run of the tool, judged by its exit status, its empty standard
// output and its single line of error text. The checks are EXPECTs, so a failing row is reported
// and the rows after it still run.
TEST(arguments, aBadArgumentGivesOneLineAndStatusTwo) {
    // A module that does play, for rows that must fail for another reason. With it, `still --at
    // 11` is inside the accepted 0 to 3600 seconds and is refused only because this show ends at
    // 9.4.
    const std::string fast = modules + "/fast.xm";
    // One command line and a piece of the complaint it must draw. The arguments start with the
    // command itself, which the prefix check reads as arguments[0], so a row may not have an empty
    // list.
    struct badCase {
        std::vector<std::string> arguments;
        const char* says;  // the line begins "paperlantern-tool COMMAND: " and holds this
    };
    // Where several rows probe the same option, one spells out the whole rule and others may hold
    // just the "found '...'" tail, which shows that the rejected text is quoted back exactly,
    // spaces and empty strings included.
    const badCase cases[] = {
        {{"capture"}, "needs one of -o FILE.mp4 and --frames DIR, found 'neither'"},
        {{"capture", "-o", "a.mp4", "--frames", "d"}, "found 'both'"},
        {{"capture", "-o"}, "missing value after '-o'"},
        {{"capture", "-o", "a.mp4", "--fps", "0"}, "--fps takes a whole number from 1 to 240, found '0'"},
        {{"capture", "-o", "a.mp4", "--fps", "30x"}, "found '30x'"},
        {{"capture", "-o", "a.mp4", "--module", "/no/such.xm"},
         "--module cannot be played (File not found): '/no/such.xm'"},
        {{"capture", "--loud"}, "unknown argument '--loud'"},
        {{"still", "-o", "d"}, "needs at least one --at SECONDS"},
        {{"still", "--at", "1"}, "needs -o DIR"},
        {{"still", "--at", "-1", "-o", "d"}, "--at takes seconds from 0 to 3600 (like 67.35), found '-1'"},
        {{"still", "--at", "nan", "-o", "d"}, "found 'nan'"},
        {{"still", "--at", "1e2", "-o", "d"}, "found '1e2'"},
        {{"still", "--at", "1.2.3", "-o", "d"}, "found '1.2.3'"},
        {{"still", "--at", ".", "-o", "d"}, "found '.'"},
        {{"still", "--at", "3600.5", "-o", "d"}, "found '3600.5'"},
        {{"still", "--at", "", "-o", "d"}, "found ''"},
        {{"still", "--at", "11", "-o", "d", "--module", fast}, "--at is past the show's end at 9.4"},
        {{"sheet"}, "needs -o FILE.png"},
        {{"sheet", "-o", "s.png", "extra"}, "unknown argument 'extra'"},
        {{"play", "--from", "15"}, "--from takes an order from 0 to 14, found '15'"},
        {{"play", "--from"}, "missing value after '--from'"},
        {{"play", "--fullscreen"}, "unknown argument '--fullscreen'"},
        {{"play", "--window", "--module", "/"}, "--module cannot be played (Error loading file): '/'"},
        {{"positions", "--module", "/no/such.xm"}, "(File not found)"},
        {{"positions", "extra"}, "unknown argument 'extra'"},
        {{"bench", "--fps", "1000"}, "found '1000'"},
        {{"info", "--module"}, "missing value after '--module'"},
        {{"hashes", "--fps", "0"}, "--fps takes a whole number from 1 to 240, found '0'"},
        {{"hashes", "--compare", "a.txt"}, "--compare takes BEFORE AFTER, found 'a.txt'"},
        {{"hashes", "--compare", "/no/such.txt", "/no/such.txt"}, "cannot read /no/such.txt"},
        {{"hashes", "--compare", "a", "b", "-o", "c"}, "runs nothing; it takes no '-o'"},
        {{"hashes", "--against", "/no/such.txt", "--module", fast}, "cannot read /no/such.txt"},
        {{"hashes", "--module", "/no/such.xm"}, "--module cannot be played (File not found): '/no/such.xm'"},
        {{"hashes", "--frames"}, "unknown argument '--frames'"},
        // Every command's numbers and sizes by the same rules: nothing around them, plain digits, a
        // lower-case x.
        {{"still", "--at", " 1", "-o", "d"}, "--at takes seconds from 0 to 3600 (like 67.35), found ' 1'"},
        {{"sheet", "-o", "s.png", "--every", "1 "}, "--every takes seconds from 0 to 3600 (like 67.35)"},
        {{"capture", "-o", "a.mp4", "--size", " 100x100"}, "--size takes WIDTHxHEIGHT, each 16 to 16384"},
        {{"capture", "-o", "a.mp4", "--size", "100x100 "}, "found '100x100 '"},
        {{"still", "--at", "1", "-o", "d", "--size", "100X100"}, "found '100X100'"},
        {{"bench", "--scale", "0x1p2"},
         "--scale takes a number from 0.0625 to 16 (like 1.40625), found '0x1p2'"},
        {{"hashes", "--fps", "+30"}, "--fps takes a whole number from 1 to 240, found '+30'"},
        {{"bench", "--floor", " 3"}, "--floor takes a whole number from 1 to 100000, found ' 3'"},
        {{"play", "--window", "100X100"}, "--window takes WIDTHxHEIGHT, each 16 to 16384 (like 1920x1080)"},
        {{"play", "--scale", "1e0"}, "--scale takes fill or a number from 0.0625 to 16 (like 1.40625)"},
        {{"play", "--from", " 4"}, "--from takes an order from 0 to 14, found ' 4'"},
    };
    for (const badCase& c : cases) {
        toolResult r = runTool(c.arguments);
        // The command line joined with spaces, only to label a failure; an empty argument shows
        // there as two spaces in a row.
        std::string words;
        for (const std::string& a : c.arguments) words += a + " ";
        EXPECT_EQ(r.status, 2) << words;
        EXPECT_TRUE(r.out.empty()) << words << r.out;
        // Counting line ends catches both a message without its newline (0) and one followed by a
        // usage text or a second complaint (2 or more).
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << words << r.err;
        // rfind with position 0 can match only at the very start, so it gives 0 for the right
        // prefix and npos otherwise. For `still --at nan -o d` the line must begin
        // "paperlantern-tool still: ".
        EXPECT_EQ(r.err.rfind("paperlantern-tool " + c.arguments[0] + ": ", 0), 0u) << words << r.err;
        // The expected words may stand anywhere in the line, so a row need not repeat the prefix
        // checked above.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << words << r.err;
    }
}

// Checks the general help first, then asks each command for its own, so a command listed but
// without a help text fails, and so does the reverse.
TEST(arguments, everyCommandHasItsHelp) {
    toolResult all = runTool({"--help"});
    EXPECT_EQ(all.status, 0);
    // A command added to the tool has to be added to this list by hand, or its help goes
    // unchecked.
    for (const char* command :
         {"capture", "still", "sheet", "play", "info", "positions", "bench", "framing", "hashes"}) {
        // The line break and two spaces before the name, and the space after it, tie the match to
        // an entry of the command list; the name inside a sentence or at the start of a longer
        // word does not count.
        EXPECT_NE(all.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        toolResult r = runTool({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(r.out.rfind(std::string("usage: paperlantern-tool ") + command, 0), 0u) << command << r.out;
        // The module option is expected in the help of all the commands listed, including
        // `framing`, which has no row in the table of bad arguments.
        EXPECT_NE(r.out.find("--module PATH"), std::string::npos) << command;
    }
}

}  // namespace
