// paperlantern-tool info: the rows authors check their content against.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "tool_support.h"

namespace {

// The tool with the words of `arguments`, its two outputs together.
toolResult run(const std::string& arguments) {
    std::vector<std::string> words;
    // Words split at white space with no quoting, so an argument that holds a space can't be
    // written here, and an empty string gives no words at all: the bare call among the bad
    // arguments below.
    std::istringstream in(arguments);
    for (std::string w; in >> w;) words.push_back(w);
    toolResult r = runTool(words);
    // Standard error goes after standard output, so one search covers both, and position 0 is
    // still the start of standard output whenever that isn't empty.
    r.out += r.err;
    return r;
}

TEST(info, listsEveryWorldThenEveryGlyph) {
    toolResult r = run("info");
    ASSERT_EQ(r.status, 0) << r.out;
    size_t at = r.out.find("world ");
    ASSERT_EQ(at, 0u) << r.out;
    std::string header = r.out.substr(0, r.out.find('\n'));
    for (const char* column : {"bodies", "vertices", "faces", "colours", "bytes", "cameras"})
        EXPECT_NE(header.find(column), std::string::npos) << column;
    // The newlines at both ends make this the whole row, so its column widths are held as well as
    // its numbers.
    EXPECT_NE(r.out.find("\noverlay       1       28    24 0              160      10\n"), std::string::npos)
        << r.out;
    for (const char* name : {"\nglyph ", "\nscene0 ", "\nscene1 ", "\nscene2 ", "\nscene3 ", "\nscene4 "})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    EXPECT_NE(r.out.find("\nletter    width  advance\n"), std::string::npos);
    EXPECT_NE(r.out.find("\na            57  0.22667\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nm          69.7  0.25489\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nz "), std::string::npos);
}

TEST(info, badArgumentsSayWhatWasWrong) {
    struct {
        const char* arguments;
        int status;
        const char* says;
    } cases[] = {
        {"info extra", 2, "paperlantern-tool info: unknown argument 'extra'"},
        {"nosuch", 2, "paperlantern-tool: unknown command 'nosuch'"},
        {"", 2, "usage: paperlantern-tool COMMAND"},
        {"--help", 0, "info "},
        {"info --help", 0, "usage: paperlantern-tool info"},
    };
    for (auto& c : cases) {
        // Refusals are expected to exit with 2 and help with 0. The text may come from either
        // output, so a case doesn't tell which one carries it.
        toolResult r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << ": " << r.out;
    }
}

}  // namespace
