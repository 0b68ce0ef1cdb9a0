// paperlantern-tool info: the rows authors check their content against.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// Holds what one command printed and how it ended; status stays -1 when no exit code could be had.
struct result {
    std::string out;
    int status;
};

// The arguments go to the shell unquoted, so it splits them: "info extra" reaches the tool as two
// arguments, "" as none. Error output is merged into out, which lets the tests match messages from
// either stream.
result run(const std::string& arguments) {
    std::string line = std::string(TOOL_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    result r{"", -1};
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    // pclose waits for the command and returns a wait status, so the exit code must be unpacked
    // from it before comparing.
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(info, listsEveryWorldThenEveryGlyph) {
    result r = run("info");
    ASSERT_EQ(r.status, 0) << r.out;
    size_t at = r.out.find("world ");
    // The table must start at the very first byte, so a warning printed ahead of it fails here.
    ASSERT_EQ(at, 0u) << r.out;
    std::string header = r.out.substr(0, r.out.find('\n'));
    for (const char* column : {"bodies", "vertices", "faces", "colours", "bytes", "cameras"})
        EXPECT_NE(header.find(column), std::string::npos) << column;
    // Matched from newline to newline, which pins the column widths as well as the values.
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
        // A bare call counts as misuse and exits 2; asking for help exits 0.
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
        result r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << ": " << r.out;
    }
}

}  // namespace
