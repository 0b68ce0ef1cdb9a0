// The font as a viewer sees it: every letter drawn large on the offscreen GL context, checked for
// its ink (one connected piece, the right counters, the right extent); the alphabet in two rows and
// the show's words at the sizes the show draws them, checked for the letters they show. With
// LANTERN_TEST_PICTURES=DIR the two pictures are written there (letters.png, font.png) to look at.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/offscreen_gl.h"
#include "tests/world/picture.h"
#include "world/content.h"
#include "world/world.h"

namespace {

// Letters with an enclosed counter.
const std::string holed = "abdegopq";

class font : public ::testing::Test {
protected:
    static world* glyphs;
    static void SetUpTestSuite() {
        useOffscreenGl();
        glyphs = new world;
        loadWorld(*glyphs, glyphContent.blob, glyphContent.scales, glyphContent.palette,
                  sceneContent[4].positions);
    }
    static void TearDownTestSuite() {
        delete glyphs;
        glyphs = nullptr;
    }

    // Clears to white and sets an orthographic view in blob units: 1 pixel = 1/8 blob unit,
    // the origin at pixel (512, 200).
    static void blobView() {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-512.0 / 8, 512.0 / 8, -200.0 / 8, 568.0 / 8, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(250.0f, 250.0f, 250.0f);  // undoes the world scale: GL units back to blob units
        glColor3f(0, 0, 0);
    }
};
world* font::glyphs = nullptr;

bool darkInk(const unsigned char* rgb) { return rgb[0] < 128; }

// Ink of the frame buffer as a grid, true where the pixel is ink (dark, unless told otherwise).
struct inkGrid {
    int width = displayWidth, height = displayHeight;
    std::vector<unsigned char> dark;
    explicit inkGrid(bool (*isInk)(const unsigned char* rgb) = darkInk) {
        std::vector<unsigned char> rgb(size_t(width) * height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        dark.resize(size_t(width) * height);
        for (size_t i = 0; i < dark.size(); i++) dark[i] = isInk(&rgb[3 * i]);
    }
    // Only the ink of rows y0 to y1 - 1 (counted from the bottom) kept.
    inkGrid& rows(int y0, int y1) {
        for (int y = 0; y < height; y++)
            if (y < y0 || y >= y1)
                std::fill(dark.begin() + size_t(y) * width, dark.begin() + size_t(y + 1) * width, 0);
        return *this;
    }
    // The pieces of ink from left to right: the first and last column of each.
    std::vector<std::pair<int, int>> pieces() const {
        std::vector<int> label(dark.size(), -1);
        std::vector<std::pair<int, int>> spans;
        std::vector<int> stack;
        for (int start = 0; start < (int)dark.size(); start++) {
            if (!dark[start] || label[start] >= 0) continue;
            int id = int(spans.size());
            spans.push_back({width, -1});
            stack.push_back(start);
            label[start] = id;
            while (!stack.empty()) {
                int p = stack.back();
                stack.pop_back();
                int x = p % width, y = p / width;
                spans[id].first = std::min(spans[id].first, x);
                spans[id].second = std::max(spans[id].second, x);
                const int next[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& n : next) {
                    int nx = x + n[0], ny = y + n[1];
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    int q = ny * width + nx;
                    if (dark[q] && label[q] < 0) {
                        label[q] = id;
                        stack.push_back(q);
                    }
                }
            }
        }
        std::sort(spans.begin(), spans.end());
        return spans;
    }
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && dark[size_t(y) * width + x];
    }

    // Connected regions of ink (value 1) or of paper (value 0), 4-neighbour flood fill.
    int regions(bool ink, bool countTouchingEdge) const {
        std::vector<unsigned char> seen(dark.size(), 0);
        int count = 0;
        std::vector<int> stack;
        for (int start = 0; start < (int)dark.size(); start++) {
            if (seen[start] || (bool)dark[start] != ink) continue;
            bool edge = false;
            stack.push_back(start);
            seen[start] = 1;
            while (!stack.empty()) {
                int p = stack.back();
                stack.pop_back();
                int x = p % width, y = p / width;
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1) edge = true;
                const int next[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& n : next) {
                    int nx = x + n[0], ny = y + n[1];
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    int q = ny * width + nx;
                    if (!seen[q] && (bool)dark[q] == ink) {
                        seen[q] = 1;
                        stack.push_back(q);
                    }
                }
            }
            if (countTouchingEdge || !edge) count++;
        }
        return count;
    }
};

TEST_F(font, everyLetterIsOnePieceWithItsCounters) {
    for (int g = 0; g < 26; g++) {
        char letter = char('a' + g);
        blobView();
        drawGlyph(*glyphs, g);
        inkGrid ink;
        EXPECT_EQ(ink.regions(true, true), 1) << letter << ": pieces of ink";
        EXPECT_EQ(ink.regions(false, false), holed.find(letter) != std::string::npos ? 1 : 0)
            << letter << ": enclosed counters";
    }
}

TEST_F(font, everyLetterFillsItsWidthAndHeight) {
    for (int g = 0; g < 26; g++) {
        char letter = char('a' + g);
        blobView();
        drawGlyph(*glyphs, g);
        inkGrid ink;
        int left = ink.width, right = -1, bottom = ink.height, top = -1;
        for (int y = 0; y < ink.height; y++)
            for (int x = 0; x < ink.width; x++)
                if (ink.at(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
        float width = glyphs->bodies[g].width;
        EXPECT_NEAR((right + 1 - left) / 8.0, width, 0.3) << letter;
        EXPECT_NEAR((left + right + 1) / 2.0, 512, 2.5) << letter << ": centred on x = 0";
        // tops at 59.3 to 60, bottoms on the baseline or just below it (the tail of q further)
        EXPECT_NEAR((top + 1 - 200) / 8.0, 59.65, 0.5) << letter << ": top";
        EXPECT_NEAR((bottom - 200) / 8.0, letter == 'q' ? -4.7 : -0.75, letter == 'q' ? 0.3 : 0.95)
            << letter << ": bottom";
    }
}

// Writes the frame to DIR/name when LANTERN_TEST_PICTURES=DIR is set.
void keepPicture(const char* name) {
    if (const char* dir = std::getenv("LANTERN_TEST_PICTURES")) {
        EXPECT_TRUE(writePicture((std::string(dir) + "/" + name).c_str())) << name;
    }
}

// Every letter large, in two rows, for judging the shapes: a-m above, n-z below, each letter its
// own piece of ink in alphabet order, as wide as its glyph, and the counters of abdegopq.
TEST_F(font, theLettersLargeStandInTwoRowsInAlphabetOrder) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, -1, 1);  // pixels
    glMatrixMode(GL_MODELVIEW);
    glColor3f(0, 0, 0);
    float x = 0;
    for (int g = 0; g < 26; g++) {
        float w = glyphs->bodies[g].width * 1.2f;
        if (g == 13) x = 0;
        x += w / 2 + 5;
        glLoadIdentity();
        glTranslatef(x, g < 13 ? 520.0f : 160.0f, 0);
        glScalef(300.0f, 300.0f, 300.0f);  // 1.2 pixels a blob unit
        drawGlyph(*glyphs, g);
        x += w / 2 + 5;
    }
    keepPicture("letters.png");
    EXPECT_EQ(inkGrid().regions(false, false), int(holed.size())) << "counters";
    // The rows stand on y = 520 and y = 160, their letters some 72 pixels tall.
    const int rowBottom[2] = {520, 160};
    for (int r = 0; r < 2; r++) {
        std::vector<std::pair<int, int>> pieces =
            inkGrid().rows(rowBottom[r] - 30, rowBottom[r] + 100).pieces();
        ASSERT_EQ(pieces.size(), 13u) << "row " << r;
        for (int i = 0; i < 13; i++) {
            int g = 13 * r + i;
            EXPECT_NEAR(pieces[i].second + 1 - pieces[i].first, glyphs->bodies[g].width * 1.2, 2.0)
                << char('a' + g) << ": its width, in its place";
        }
    }
}

// The alphabet and the show's words at the sizes the show draws them, black on the title grey, with
// the title pair (the white "paper lantern" under "tidewright") and a credit line ("velmor" and a
// light grey "code").
TEST_F(font, theAlphabetAndTheWordsShowEveryLetter) {
    glClearColor(0.7f, 0.7f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90, 4.0 / 3.0, 0.01, 100);
    glMatrixMode(GL_MODELVIEW);
    struct line {
        float x, y, scale;
        const char* text;
    } lines[] = {
        {-1.55f, 0.95f, 0.5f, "abcdefghijklm"}, {-1.55f, 0.75f, 0.5f, "nopqrstuvwxyz"},
        {-1.55f, 0.42f, 1.0f, "greyharbour"},   {-1.55f, 0.12f, 1.0f, "colored"},
        {-1.55f, -0.18f, 1.0f, "blockletters"}, {-1.55f, -0.48f, 1.0f, "and a grey"},
        {-1.55f, -0.78f, 1.0f, "background"},
    };
    for (const line& l : lines) {
        glLoadIdentity();
        glColor3f(0, 0, 0);
        glTranslatef(l.x, l.y, -1.21f);
        drawText(*glyphs, l.text, l.scale);
    }
    // the title pair as the show sets it, and a credit line
    glLoadIdentity();
    glTranslatef(-0.1f, -1.05f, -1.21f);
    drawText(*glyphs, "tidewright", 0.5f);
    glColor3f(1, 1, 1);
    glTranslatef(-0.64f, -0.08f, 0);
    drawText(*glyphs, "paper lantern", 0.35f);
    glLoadIdentity();
    glColor3f(0, 0, 0);
    glTranslatef(0.45f, 0.42f, -1.21f);
    drawText(*glyphs, "velmor", 0.7f);
    glColor3f(0.8f, 0.8f, 0.8f);
    glTranslatef(0.024f, 0, 0);
    drawText(*glyphs, "code", 0.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    keepPicture("font.png");

    // Where each run of text must have ink: from the left edge of its first glyph (or the picture's)
    // to the right edge of its last, glyphs centred on the pen and the pen moved on by each advance
    // (a space by 0.2, a glyph by its width / 1.8 blob units and a gap of 0.1). The title pair and
    // the credit line go on from where the word before them left the matrix.
    auto glyphStep = [&](int g) { return glyphs->bodies[g].width / 1.8 * glyphs->scale + 0.1; };
    auto advance = [&](const char* text) {
        double a = 0;
        for (const char* c = text; *c; c++) a += *c == ' ' ? 0.2 : glyphStep(*c - 'a');
        return float(a);
    };
    struct run {
        float x, y, scale;
        const char* text;
    };
    const run paperLantern = {-0.1f + 0.5f * (advance("tidewright") - 0.64f), -1.05f - 0.5f * 0.08f, 0.175f,
                              "paper lantern"};
    const run code = {0.45f + 0.7f * (advance("velmor") + 0.024f), 0.42f, 0.35f, "code"};
    // At the depth of the text the view is 2.42 units high: a unit is 768 / 2.42 pixels.
    const double pixels = 768 / 2.42;
    auto inkSpan = [&](const run& r) {
        double pen = 0, first = 1e9, last = -1e9;
        for (const char* c = r.text; *c; c++) {
            if (*c == ' ') {
                pen += 0.2;
                continue;
            }
            int g = *c - 'a';
            double half = glyphs->bodies[g].width * glyphs->scale / 2;
            first = std::min(first, pen - half);
            last = std::max(last, pen + half);
            pen += glyphStep(g);
        }
        return std::make_pair(512 + (r.x + r.scale * first) * pixels, 512 + (r.x + r.scale * last) * pixels);
    };
    // The ink of grid g between rows of text at y and scale s (its letters 0.24 s tall, tails below).
    auto rowsOf = [&](inkGrid g, const run& r) {
        return g.rows(int(384 + (r.y - 0.03f * r.scale) * pixels),
                      int(384 + (r.y + 0.25f * r.scale) * pixels));
    };
    auto expectSpan = [&](const inkGrid& ink, double first, double last, const char* what) {
        std::vector<std::pair<int, int>> pieces = ink.pieces();
        ASSERT_FALSE(pieces.empty()) << what << ": no ink";
        int right = -1;
        for (auto& p : pieces) right = std::max(right, p.second);
        EXPECT_NEAR(pieces.front().first, std::max(first, 0.0), 2.0) << what << ": where its ink begins";
        EXPECT_NEAR(right + 1, last, 2.0) << what << ": where its ink ends";
    };
    for (const line& l : lines) {
        run r = {l.x, l.y, l.scale, l.text};
        auto span = inkSpan(r);
        if (l.y == 0.42f) span.second = inkSpan({0.45f, 0.42f, 0.7f, "velmor"}).second;  // on the same line
        expectSpan(rowsOf(inkGrid(), r), span.first, span.second, l.text);
    }
    auto tidewright = inkSpan({-0.1f, -1.05f, 0.5f, "tidewright"});
    expectSpan(rowsOf(inkGrid(), {-0.1f, -1.05f, 0.5f, "tidewright"}), tidewright.first, tidewright.second,
               "tidewright");
    auto white = [](const unsigned char* c) { return c[0] > 240 && c[1] > 240 && c[2] > 240; };
    auto light = [](const unsigned char* c) { return c[0] > 195 && c[0] < 215 && c[1] > 195 && c[1] < 215; };
    auto whiteSpan = inkSpan(paperLantern), lightSpan = inkSpan(code);
    expectSpan(rowsOf(inkGrid(white), paperLantern), whiteSpan.first, whiteSpan.second, "paper lantern");
    expectSpan(rowsOf(inkGrid(light), code), lightSpan.first, lightSpan.second, "code");
    // and nowhere else: all the white and the light grey of the picture is in those two runs
    EXPECT_EQ(inkGrid(white).pieces().size(), rowsOf(inkGrid(white), paperLantern).pieces().size());
    EXPECT_EQ(inkGrid(light).pieces().size(), rowsOf(inkGrid(light), code).pieces().size());
}

}  // namespace
