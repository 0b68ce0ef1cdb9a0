// The bake program: a content folder with scenes missing, faulty sources, and --stats.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scratch.h"
#include "tools/files/files.h"

#include <sys/stat.h>

namespace {

// What one run leaves behind. The tests read both fields together, so a wrong status can be
// reported with the text the program printed.
struct result {
    std::string out;  // standard output and error together
    // The exit code, or -1 when the pipe did not open or the process did not end by exiting. The
    // tests expect only 0, 1 and 2, so -1 fails each of them.
    int status;
};

// Goes through the shell, which splits the arguments at blanks and applies 2>&1. Nothing is quoted
// here, so a path with a space in it would arrive as two arguments.
result run(const std::string& arguments) {
    std::string line = std::string(BAKE_PATH) + " " + arguments + " 2>&1";
    result r{"", -1};
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return r;
    // The output is drained to its end before pclose waits; a child that fills the pipe with
    // nobody reading would block and not exit.
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    // pclose gives a wait status, not an exit code, so the code has to be taken out with
    // WEXITSTATUS, and only after WIFEXITED holds.
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string read(const std::string& path) {
    std::string text;
    readFile(path.c_str(), text);
    return text;
}

// Replaces what the file held. The stream is a temporary, so the text is flushed and the file
// closed by the end of the statement, before a bake reads it.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A content folder holding the built-in overlay, font and cameras but no scene.
class bakeProgram : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = scratchFolder("bake");
        // Checked before fresh(), which removes the tree at this path; a fatal failure here also
        // keeps the test body from running.
        ASSERT_FALSE(dir.empty());
        fresh();
    }
    // Back to the three good sources and nothing else.
    void fresh() {
        removeTree(dir);
        // The folder has to exist again before the copies, as an ofstream does not create folders.
        mkdir(dir.c_str(), 0700);
        for (const char* file : {"overlay.world", "glyph.world", "cameras.cams"})
            write(dir + "/" + file, read(std::string(CONTENT_DIR) + "/" + file));
    }
};

TEST_F(bakeProgram, bakesMissingScenesEmptyWithAWarning) {
    result r = run("--content " + dir + " --out " + dir + "/content.cpp");
    EXPECT_EQ(r.status, 0) << r.out;
    for (int i = 0; i < 5; i++)
        EXPECT_NE(r.out.find("bake: warning: " + dir + "/scene" + std::to_string(i) +
                             ".world is missing; scene" + std::to_string(i) + " is baked empty"),
                  std::string::npos)
            << r.out;
    std::string generated = read(dir + "/content.cpp");
    // An empty scene still gets one zero element, since standard C++ has no arrays of length zero.
    EXPECT_NE(generated.find("static const signed char scene0Blob[1] = {\n    0,\n};"), std::string::npos);
    EXPECT_NE(generated.find("scene0Palette[12]"), std::string::npos);  // four colours, as the scene uses
    // Three floats a colour: 15 is five colours, and the 12 above is four. The 78 below is 26
    // glyphs of three coordinates.
    EXPECT_NE(generated.find("scene1Palette[15]"), std::string::npos);
    EXPECT_NE(generated.find("scene4Positions[78]"), std::string::npos);  // one for each glyph
    EXPECT_NE(generated.find("{\"glyph\", glyphBlob, 6469, glyphScales, glyphPalette, 1, scene4Positions}"),
              std::string::npos);
    EXPECT_NE(generated.find("0.631339371f, 0.472440958f, 0.0f, -0.631339431f, -0.466303945f, 0.0f,"),
              std::string::npos);
}

TEST_F(bakeProgram, faultsStopTheBakeWithTheirPlace) {
    struct {
        const char* file;
        const char* text;
        const char* says;
    } cases[] = {
        {"scene2.world", "world scene2\npalette 1 1 1\nbody b colour 0 at 0 0\n  outline 0 0 1 0\n",
         "/scene2.world:4: outline needs at least 3 points, found 2"},
        {"scene3.world", "world scene1\npalette 1 1 1\n",
         "/scene3.world:1: the world is named 'scene1', expected 'scene3'"},
        {"glyph.world", "world glyph\npalette 0 0 0\nbody a colour 0 at 0 0\n  outline 0 0 1 0 1 1\n",
         "/glyph.world:1: the font needs 26 bodies, 'a' to 'z' in order; found 1"},
        {"cameras.cams", "camera 0\n  eye 0 1 2 3\n",
         "/cameras.cams:1: the cameras give 7 floats; the show's table holds 493"},
    };
    for (auto& c : cases) {
        // Puts back the source the last case spoiled and clears the folder, so the check for
        // content.cpp below sees this run alone.
        fresh();
        write(dir + "/" + c.file, c.text);
        result r = run("--content " + dir + " --out " + dir + "/content.cpp");
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.file << ": " << r.out;
        std::ifstream out(dir + "/content.cpp");
        EXPECT_FALSE(out.good()) << c.file << ": nothing written";
    }
}

TEST_F(bakeProgram, statsCountEachBody) {
    write(dir + "/hut.world",
          "world hut\npalette 1 1 1\n"
          "body wall colour -1 at 0 0\n  outline 0 0 10 0 10 10 0 10\n  hole 2 2 4 2 4 4 2 4\n  points 5 12\n"
          "body roof colour 0 at 0 10\n  outline 0 0 10 0 5 5\n  double\n");
    result r = run("--stats " + dir + "/hut.world");
    EXPECT_EQ(r.status, 0) << r.out;
    // Nine vertices are four of the outline, four of the hole and the single point. The ring
    // between outline and hole takes eight triangles; the loose point adds none.
    EXPECT_NE(r.out.find("  0    wall                     -1    9    8     54\n"), std::string::npos)
        << r.out;
    // One triangle marked double counts as two faces on the same three vertices.
    EXPECT_NE(r.out.find("  1    roof                      0    3    2     18\n"), std::string::npos)
        << r.out;
    // The bodies' 54 and 18 bytes make 72; the total is one byte more.
    EXPECT_NE(r.out.find("total: 2 bodies, 12 vertices, 10 faces, 73 bytes, colours -1,0\n"),
              std::string::npos)
        << r.out;
}

TEST_F(bakeProgram, badArgumentsPrintTheUsage) {
    for (const char* arguments : {"", "--content", "--stats", "--out x --content y", "--frobnicate"}) {
        result r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        // Position 0, so the usage must be the very first thing printed.
        EXPECT_EQ(r.out.find("usage: bake"), 0u) << arguments;
    }
    EXPECT_EQ(run("--help").status, 0);
    // A well-formed command on a file that does not exist ends with 1, apart from the 2 of a bad
    // command line.
    EXPECT_EQ(run("--stats " + dir + "/none.world").status, 1);
}

}  // namespace
