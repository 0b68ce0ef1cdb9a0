// The option table's reader, its help, and seconds read by the values' rules, linked on their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tool/arguments.h"

namespace {

// The cases mark the edges: 3600 is in and 3600.5 is out, a digit must stand on at least one side
// of the point, and signs, exponents, hex and nan, which strtod would take, are refused.
TEST(options, secondsAreReadByTheSameRulesAndCountedFromTheirDigits) {
    struct readCase {
        const char* text;
        int frame;  // at 60 frames a second; -1: refused
    };
    // clang-format off
    const readCase cases[] = {
        {"67.35", 4041},  // from the digits: the double nearest 67.35 gives 4040
        {"0067.35", 4041},
        {"0", 0},
        {".5", 30},
        {"2.", 120},
        {"3600", 216000},
        {"3600.000", 216000},
        {"3600.5", -1},
        {"10000", -1},
        {" 1", -1},
        {"1 ", -1},
        {"+1", -1},
        {"-1", -1},
        {"1e2", -1},
        {"0x10", -1},
        {"nan", -1},
        {".", -1},
        {"", -1},
    };
    // clang-format on
    for (const readCase& c : cases) {
        // The frame is worked out only from a text that was read; a refused one gives -1, which no
        // accepted time in the table gives.
        seconds s;
        EXPECT_EQ(readSeconds(c.text, s) ? frameAt(s, 60) : -1, c.frame) << "'" << c.text << "'";
    }
}

// A command of every kind of option, its arguments read in the test's own process.
struct parsed {
    const char* output = nullptr;
    const char* pair[2] = {nullptr, nullptr};
    // The values set here are what a command sees when its option isn't given; the empty reading
    // below checks this one and the null output.
    int fps = 60;
    bool loud = false;
    std::vector<seconds> times;
    framesize size;
};

const command testCommand = {
    "test", "", "usage: paperlantern-tool test [OPTIONS]\n", "Tests the table.\n", "The notes.\n", nullptr};

struct reading {
    // False both for help and for a wrong word; the status tells them apart, 0 for the first and 2
    // for the second.
    bool goesOn = false;
    // Starts at a value no test expects, so a reader that left the status alone would be noticed.
    int status = -1;
    std::string out, err;
};

reading readInto(parsed& p, std::vector<std::string> words) {
    const option options[] = {
        textOption("-o", "FILE", "the file to write", p.output),
        pairOption("--compare", "BEFORE AFTER", "two listings", p.pair),
        wholeOption("--fps", "N", "frames a second", p.fps, 1, 240),
        switchOption("--loud",
                     "a switch whose help runs on for long enough that the help has to wrap it onto "
                     "a second line at the column of the first",
                     p.loud),
        secondsOption("--at", "SECONDS", "a time; as many as you like", p.times),
        sizeOption(p.size),
        scaleOption(p.size),
    };
    // Only the option words go in, with no program or command name before them, and no null
    // pointer closes the array: the count passed below is its only end.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    reading r;
    // Both streams are captured around the one call, and each capture has to be fetched before the
    // next begins, as gtest allows a single one per stream at a time.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.goesOn = readArguments(testCommand, options, int(argv.size()), argv.data(), r.status);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// Values come both as the next word and after an equals sign, in an order unlike the table's. A
// repeated -o replaces the earlier value, while a repeated --at adds to the list.
TEST(options, theTableReadsEveryKindOfOption) {
    parsed p;
    reading r = readInto(p, {"--at", "1.5", "-o", "a", "--loud", "--compare", "x", "y", "--fps", "30",
                             "--at=2", "-o", "b", "--size", "1440x1080"});
    EXPECT_TRUE(r.goesOn);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_STREQ(p.output, "b");  // the last one given
    EXPECT_STREQ(p.pair[0], "x");
    EXPECT_STREQ(p.pair[1], "y");
    EXPECT_EQ(p.fps, 30);
    EXPECT_TRUE(p.loud);
    ASSERT_EQ(p.times.size(), 2u);
    EXPECT_EQ(frameAt(p.times[0], 60), 90);
    EXPECT_EQ(frameAt(p.times[1], 60), 120);
    EXPECT_EQ(p.size.width, 1440);
    EXPECT_EQ(p.size.height, 1080);
    // 1440 / 1024 and 1080 / 768 are both 1.40625, which a float holds exactly, so plain equality
    // will do.
    EXPECT_EQ(p.size.scale, 1.40625f);

    parsed none;
    EXPECT_TRUE(readInto(none, {}).goesOn);
    EXPECT_EQ(none.fps, 60);
    EXPECT_EQ(none.output, nullptr);
}

TEST(options, aWrongWordEndsTheReadingWithOneLineAndStatusTwo) {
    struct wrongCase {
        std::vector<std::string> words;
        const char* says;
    };
    // The quoted part differs by case: --fps=0 is reported by its value alone, --loud=yes and
    // --compare=x by the whole word. An empty value after the equals sign counts as a value, and
    // is refused as a number rather than as missing. --size and --scale exclude each other in
    // either order, and the later one is blamed.
    const wrongCase cases[] = {
        {{"--quiet"},
         "paperlantern-tool test: unknown argument '--quiet' (see paperlantern-tool test --help)\n"},
        {{"-o", "a", "extra"}, "unknown argument 'extra'"},
        {{"-o"}, "missing value after '-o'"},
        {{"--compare", "x"}, "--compare takes BEFORE AFTER, found 'x'"},
        {{"--compare"}, "--compare takes BEFORE AFTER, found 'none'"},
        {{"--compare=x"}, "--compare takes BEFORE AFTER, found '--compare=x'"},
        {{"--loud=yes"}, "--loud takes no value, found '--loud=yes'"},
        {{"--fps=0"}, "--fps takes a whole number from 1 to 240, found '0'"},
        {{"--fps="}, "--fps takes a whole number from 1 to 240, found ''"},
        {{"--lout=1"}, "unknown argument '--lout=1'"},
        {{"--fps", "0"}, "--fps takes a whole number from 1 to 240, found '0'"},
        {{"--fps", " 30"}, "found ' 30'"},
        {{"--at", "1 "}, "--at takes seconds from 0 to 3600 (like 67.35), found '1 '"},
        {{"--size", "100X100"},
         "--size takes WIDTHxHEIGHT, each 16 to 16384 (like 1440x1080), found '100X100'"},
        {{"--scale", "0x1p2"}, "--scale takes a number from 0.0625 to 16 (like 1.40625), found '0x1p2'"},
        {{"--size", "1440x1080", "--scale", "2"}, "--scale after --size: give one of them, found '--scale'"},
        {{"--scale", "2", "--size", "1440x1080"}, "--size after --scale: give one of them, found '--size'"},
    };
    for (const wrongCase& c : cases) {
        // Fresh for each case, so that a size or scale read in one can't clash with the next.
        parsed p;
        reading r = readInto(p, c.words);
        std::string words;
        for (const std::string& w : c.words) words += w + " ";
        EXPECT_FALSE(r.goesOn) << words;
        EXPECT_EQ(r.status, 2) << words;
        EXPECT_EQ(r.out, "") << words;
        // The first newline is the last character, so there is exactly one line. Empty text would
        // pass too, as both sides are then the largest size_t; the search for the message below
        // catches that.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << words << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << words << r.err;
    }
}

TEST(options, theHelpIsWrittenFromTheTable) {
    for (const char* asked : {"--help", "-h"}) {
        parsed p;
        // The wrong value stands before the request for help, so the reader can't simply stop at
        // the first bad word, and nothing about it may reach standard error.
        reading r = readInto(p, {"--fps", "nonsense", asked});  // help wins over a wrong word
        EXPECT_FALSE(r.goesOn);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // Compared to the letter, so a change to an option's help, to the wrapping or to the
        // built-in size and scale texts has to be made here too. The longest left side, --compare
        // BEFORE AFTER, has 22 characters; with two of indent and two of gap the help starts after
        // 26, and wrapped lines are indented by as many.
        EXPECT_EQ(
            r.out,
            "usage: paperlantern-tool test [OPTIONS]\n"
            "\n"
            "Tests the table.\n"
            "\n"
            "  -o FILE                 the file to write\n"
            "  --compare BEFORE AFTER  two listings\n"
            "  --fps N                 frames a second\n"
            "  --loud                  a switch whose help runs on for long enough that the help has to "
            "wrap it\n"
            "                          onto a second line at the column of the first\n"
            "  --at SECONDS            a time; as many as you like\n"
            "  --size WxH              frames of W x H pixels, 16 to 16384 each (default 1024x768): "
            "the show\n"
            "                          drawn at the scale that fills them, letterboxed on black where "
            "they are\n"
            "                          not 4:3, as large as this machine's GL draws (a larger one is "
            "refused with\n"
            "                          the limit)\n"
            "  --scale S               the show drawn at S times 1024 x 768 (0.0625 to 16, and no more "
            "than this\n"
            "                          machine's GL draws), frames of that size\n"
            "\n"
            "The notes.\n");
    }
}

}  // namespace
