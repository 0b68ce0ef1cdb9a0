// The font as a viewer sees it: every letter drawn large on the offscreen GL context, checked for
// its ink (one connected piece, the right counters, the right extent), and the alphabet and the
// show's words written to font.png in the test's folder for looking at.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <string>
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

// Ink of the frame buffer as a grid, true where dark.
struct inkGrid {
    int width = displayWidth, height = displayHeight;
    std::vector<unsigned char> dark;
    inkGrid() {
        std::vector<unsigned char> rgb(size_t(width) * height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        dark.resize(size_t(width) * height);
        for (size_t i = 0; i < dark.size(); i++) dark[i] = rgb[3 * i] < 128;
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

// Every letter large, in two rows, for judging the shapes.
TEST_F(font, writesTheLettersLargeToAPicture) {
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
    EXPECT_TRUE(writePicture("letters.png"));
}

// The alphabet and the show's words at the sizes the show draws them, black on the title grey.
TEST_F(font, writesTheAlphabetAndTheWordsToAPicture) {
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
    EXPECT_TRUE(writePicture("font.png"));
}

}  // namespace
