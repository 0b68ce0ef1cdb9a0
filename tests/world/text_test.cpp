// Glyph text and flat drawing on the offscreen GL context: the matrix contract of drawText, what
// each operation sends (read back through GL's feedback mode), lists recorded once, and pixels.
#include "tests/world/fixtures.h"
#include "world/content.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The widths of the show's glyphs, 'a' to 'z', in blob units.
const float glyphWidths[26] = {57.0f, 37.1f,  57.4f,    47.0f, 32.1449f, 29.4f, 61.6f,    42.7f,    11.2f,
                               31.3f, 43.15f, 27.7f,    69.7f, 47.3999f, 61.5f, 35.3f,    64.0828f, 38.05f,
                               37.2f, 32.7f,  39.7844f, 53.2f, 69.5481f, 52.7f, 46.1176f, 37.6001f};

// Advances at text scale 1, to the five decimals they are known by.
double advanceOf(char ch) {
    switch (ch) {
    case 'a': return 0.22667;
    case 'b': return 0.18244;
    case 'd': return 0.20444;
    case 'e': return 0.17143;
    case 'g': return 0.23689;
    case 'i': return 0.12489;
    case 'm': return 0.25489;
    case 'n': return 0.20533;
    case 'r': return 0.18456;
    case 'y': return 0.20248;
    case ' ': return 0.2;
    default: return 0.0;
    }
}

// A glyph world of 26 one-triangle glyphs, each as wide as the show's, centred on x = 0 and
// standing on the baseline: corners (-w/2, 0), (w/2, 0), (0, 40).
void makeGlyphs(world& w) {
    giveBodies(w, 26);
    for (int g = 0; g < 26; g++) {
        body& b = w.bodies[g];
        float wd = glyphWidths[g];
        b.vertexCount = 3;
        b.vertices.reset(new vertex[3]);
        b.vertices[0].x = -wd / 2, b.vertices[0].y = 0, b.vertices[0].z = 0;
        b.vertices[1].x = wd / 2, b.vertices[1].y = 0, b.vertices[1].z = 0;
        b.vertices[2].x = 0, b.vertices[2].y = 40, b.vertices[2].z = 0;
        b.faceCount = 1;
        b.faces.reset(new face[1]);
        b.faces[0].a = 0, b.faces[0].b = 1, b.faces[0].c = 2;
        b.position.x = 500, b.position.y = 500, b.position.z = 0;  // text ignores offsets
        b.width = wd;
    }
}

// Pen positions of the glyphs in a capture of one-triangle glyphs drawn twice each: the midpoint
// of each glyph's base.
std::vector<double> penPositions(const captured& c) {
    std::vector<double> pens;
    for (size_t i = 0; i < c.polygons.size(); i += 2)
        pens.push_back(glX((c.polygons[i][0].x + c.polygons[i][1].x) / 2));
    return pens;
}

class text : public ::testing::Test {
protected:
    void SetUp() override {
        freshView(false);
        makeGlyphs(glyphs);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
    world glyphs;
};

// ---------------------------------------------------------------------------------------------
// The matrix drawText leaves: its scale, then every advance, no push or pop.

struct matrixCase {
    const char* name;
    const char* text;
    float scale;
    const char* advancesOf;  // the characters whose advances the pen moves by
};

const matrixCase matrixCases[] = {
    {"oneLetter", "a", 1.0f, "a"},
    {"aNarrowAndAWideLetter", "im", 1.0f, "im"},
    {"advancesScaleWithTheText", "a", 0.5f, "a"},
    {"aSpace", " ", 1.0f, " "},
    {"twoSpacesInATitle", "and a grey", 1.0f, "and a grey"},
    {"anEmptyTextStillScales", "", 0.7f, ""},
    {"charactersWithoutAGlyphAreSkipped", "a?B\xe9{`b", 1.0f, "ab"},
};

class textMatrix : public ::testing::TestWithParam<matrixCase> {};

TEST_P(textMatrix, endsScaledAndAdvancedWithoutPushingOrPopping) {
    const matrixCase& c = GetParam();
    freshView(false);
    world glyphs;
    makeGlyphs(glyphs);
    GLint depthBefore = 0, depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    drawText(glyphs, c.text, c.scale);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);

    double pen = 0.0;
    for (const char* p = c.advancesOf; *p; p++) pen += advanceOf(*p);
    std::array<float, 16> m = modelview();
    double tolerance = 6e-6 * (1 + std::string(c.advancesOf).size());
    EXPECT_NEAR(m[12], c.scale * pen, tolerance);
    EXPECT_FLOAT_EQ(m[0], c.scale);
    EXPECT_FLOAT_EQ(m[5], c.scale);
    EXPECT_FLOAT_EQ(m[10], c.scale);
    EXPECT_EQ(m[13], 0.0f);
    EXPECT_EQ(m[14], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(text, textMatrix, ::testing::ValuesIn(matrixCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// What drawText draws.

TEST_F(text, drawsEachLetterAtItsPenAndSkipsSpaces) {
    glTranslatef(-1.2f, 0.0f, 0.0f);  // the whole text within the view
    captured c = capture([&] { drawText(glyphs, "and a grey", 1.0f); });
    ASSERT_EQ(c.polygons.size(), 16u);  // eight letters, each triangle twice
    EXPECT_TRUE(c.lines.empty());
    std::vector<double> pens = penPositions(c);
    const char* letters = "and a grey";
    double pen = -1.2;
    size_t k = 0;
    for (const char* p = letters; *p; p++) {
        if (*p != ' ') {
            EXPECT_NEAR(pens[k], pen, 2e-4) << "letter " << k;
            k++;
        }
        pen += advanceOf(*p);
    }
    // text starts at the current origin: the glyph offsets play no part
    EXPECT_NEAR(glY(c.polygons[0][0].y), 0.0, 2e-4);
}

TEST_F(text, aSecondTextMultipliesItsScaleOntoTheFirstAndStartsWhereItEnded) {
    captured c = capture([&] {
        drawText(glyphs, "a", 0.7f);
        glTranslatef(0.1f, 0.0f, 0.0f);  // in the first text's scaled units
        drawText(glyphs, "b", 0.5f);
    });
    ASSERT_EQ(c.polygons.size(), 4u);
    std::vector<double> pens = penPositions(c);
    EXPECT_NEAR(pens[1], 0.7 * (0.22667 + 0.1), 2e-4);
    double baseWidth = glX(c.polygons[2][1].x) - glX(c.polygons[2][0].x);
    EXPECT_NEAR(baseWidth, 0.35 * glyphWidths[1] * worldScale, 2e-4);  // overall scale 0.35
    std::array<float, 16> m = modelview();
    EXPECT_FLOAT_EQ(m[0], 0.35f);
}

TEST_F(text, unknownCharactersDrawNothing) {
    captured c = capture([&] { drawText(glyphs, "A?{", 1.0f); });
    EXPECT_TRUE(c.polygons.empty());
    for (int g = 0; g < 26; g++) EXPECT_EQ(glyphs.bodies[g].solidList, ~0u);
}

TEST_F(text, eachLetterIsRecordedOnceAndReplayedAfter) {
    drawText(glyphs, "abca", 1.0f);
    unsigned a = glyphs.bodies[0].solidList, b = glyphs.bodies[1].solidList, c = glyphs.bodies[2].solidList;
    ASSERT_NE(a, ~0u);
    ASSERT_NE(b, ~0u);
    ASSERT_NE(c, ~0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_EQ(glyphs.bodies[3].solidList, ~0u);  // 'd' was never drawn

    // Later texts replay the recorded shape, whatever the body holds by then.
    glyphs.bodies[0].vertices[1].x = 500.0f;
    glLoadIdentity();
    captured later = capture([&] { drawText(glyphs, "a", 1.0f); });
    EXPECT_EQ(glyphs.bodies[0].solidList, a);
    ASSERT_EQ(later.polygons.size(), 2u);
    EXPECT_NEAR(glX(later.polygons[0][1].x), 28.5 * worldScale, 2e-4);
}

TEST_F(text, turnsCullingOffOnlyWhenItDrawsALetter) {
    glEnable(GL_CULL_FACE);
    drawText(glyphs, "  ", 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    drawText(glyphs, "i", 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(text, drawsInTheCallersColour) {
    glColor3f(0.2f, 0.3f, 0.9f);
    glTranslatef(0.0f, -0.5f, 0.0f);
    drawText(glyphs, "m", 5.0f);  // a triangle 1.4 units wide and 0.8 high
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[2], 0.9f);
    auto p = pixelAt(512, int((1.2 - 0.5 + 0.2) * 320));  // inside the glyph, above its base
    EXPECT_TRUE(looksLike(p, {0.2f, 0.3f, 0.9f}));
}

// ---------------------------------------------------------------------------------------------
// drawGlyph and drawFlat.

// Body 0: two faces (a square of side 40 at the origin, offset to x = 100); body 1: one
// triangle, offset to x = -100.
void makeFlatWorld(world& w) {
    giveBodies(w, 2);
    makeSquare(w.bodies[0], 20.0f, {1, 0, 0}, 100.0f, 0.0f);
    body& t = w.bodies[1];
    t.vertexCount = 3;
    t.vertices.reset(new vertex[3]);
    t.vertices[0].x = 0, t.vertices[0].y = 0, t.vertices[0].z = 0;
    t.vertices[1].x = 30, t.vertices[1].y = 0, t.vertices[1].z = 0;
    t.vertices[2].x = 0, t.vertices[2].y = 30, t.vertices[2].z = 0;
    t.faceCount = 1;
    t.faces.reset(new face[1]);
    t.faces[0].a = 0, t.faces[0].b = 1, t.faces[0].c = 2;
    t.position.x = -100, t.position.y = 0, t.position.z = 0;
}

TEST_F(text, aGlyphIsEveryTriangleTwiceAtDepthZeroWithoutItsOffset) {
    world w;
    makeFlatWorld(w);
    captured c = capture([&] { drawGlyph(w, 0); });
    ASSERT_EQ(c.polygons.size(), 4u);  // two faces, each twice
    for (size_t i = 0; i < 4; i += 2)
        for (int v = 0; v < 3; v++) {
            EXPECT_EQ(c.polygons[i][v].x, c.polygons[i + 1][v].x);
            EXPECT_EQ(c.polygons[i][v].y, c.polygons[i + 1][v].y);
        }
    EXPECT_NEAR(glX(c.polygons[0][0].x), -20 * worldScale, 2e-4);  // corner 0, not moved by the offset
    EXPECT_NEAR(glY(c.polygons[0][0].y), -20 * worldScale, 2e-4);
    EXPECT_NEAR(c.polygons[0][0].z, 0.5, 1e-6);  // depth 0 sits mid-range in the parallel view
}

struct flatCase {
    const char* name;
    int outlinesVisible;
    bool body0HasOutlineList;
    size_t expectLines;
};

const flatCase flatCases[] = {
    // every face's three edges, twice: 6 segments a face
    {"edgesAndTriangles", 1, false, 18},
    {"noEdgesWhileOutlinesAreOff", 0, false, 0},
    {"noEdgesForABodyTheRendererOutlined", 1, true, 6},
};

class textFlat : public ::testing::TestWithParam<flatCase> {};

TEST_P(textFlat, drawsEveryBodyAtItsOffset) {
    const flatCase& c = GetParam();
    freshView(false);
    world w;
    makeFlatWorld(w);
    w.outlinesVisible = c.outlinesVisible;
    addKey(w.revealTrack, 0.0f, 0.0f);  // the reveal track plays no part here
    if (c.body0HasOutlineList) w.bodies[0].outlineList = listname(glGenLists(1));
    glEnable(GL_CULL_FACE);
    glColor3f(0.1f, 0.2f, 0.3f);
    std::array<float, 16> before = modelview();

    captured got = capture([&] { drawFlat(w); });
    EXPECT_EQ(got.lines.size(), c.expectLines);
    ASSERT_EQ(got.polygons.size(), 6u);
    // the square's corner 0 at (100 - 20, -20), the triangle's at (-100, 0)
    EXPECT_NEAR(glX(got.polygons[0][0].x), 80 * worldScale, 2e-4);
    EXPECT_NEAR(glY(got.polygons[0][0].y), -20 * worldScale, 2e-4);
    EXPECT_NEAR(glX(got.polygons[4][0].x), -100 * worldScale, 2e-4);
    EXPECT_NEAR(glY(got.polygons[4][0].y), 0.0, 2e-4);
    if (!got.lines.empty()) {  // the triangle's last edge runs from its corner c back to a
        EXPECT_NEAR(glY(got.lines.back()[0].y), 30 * worldScale, 2e-4);
        EXPECT_NEAR(glY(got.lines.back()[1].y), 0.0, 2e-4);
    }

    EXPECT_EQ(modelview(), before);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.1f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(text, textFlat, ::testing::ValuesIn(flatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// drawFlatOpaque, as the show draws the black frame: blending and the depth test off, the lines
// wide and smooth as the world scenes leave them. Its pictures are drawFlat's to the byte.
TEST(textFlatOpaque, drawsWhatDrawFlatDrawsWithoutBlending) {
    world frame;
    loadWorld(frame, overlayContent.blob, overlayContent.scales, overlayContent.palette,
              overlayContent.positions);
    world flat;
    makeFlatWorld(flat);
    for (world* w : {&frame, &flat}) {
        std::vector<unsigned char> pictures[2];
        for (int way = 0; way < 2; way++) {
            freshView(true);
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_LINE_SMOOTH);
            glLineWidth(4.0f);
            glColor3f(0, 0, 0);
            glTranslatef(-0.00124f, 0, -0.2372f);  // where the director puts the frame
            if (w == &flat) glTranslatef(0, 0, -1.0f);
            if (way == 0)
                drawFlat(*w);
            else
                drawFlatOpaque(*w);
            pictures[way].resize(size_t(displayWidth) * displayHeight * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, displayWidth, displayHeight, GL_RGBA, GL_UNSIGNED_BYTE, pictures[way].data());
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << (w == &frame ? "the frame" : "the flat world");
        size_t black = 0;
        for (size_t p = 0; p < pictures[1].size(); p += 4)
            black += pictures[1][p] == 0 && pictures[1][p + 1] == 0;
        EXPECT_GT(black, 1000u) << "something was drawn";
    }
    glLineWidth(1.0f);
    glDisable(GL_LINE_SMOOTH);
}

}  // namespace
