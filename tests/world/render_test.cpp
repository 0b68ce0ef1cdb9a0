// The world renderer on the offscreen GL context: end state, reveal, display lists, pixels, cameras.
#include "tests/world/fixtures.h"
#include "tests/world/picture.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

const float quarterTurn = 1.5707964f;  // sin = 1: styles 1 and 3 leave the prisms at full size
// Seen through the parallel view, where one GL unit is 320 pixels and a disc of radius
// 0.04 × (0.7 .. 1.7) is 9 to 22 pixels across.
const float half = 25.0f;     // squares of 50 blob units: 0.2 GL units, 64 pixels
const float spacing = 90.0f;  // grid pitch in blob units: 115 pixels

// A 5 × 5 grid of squares, body i at column i % 5 and row i / 5, all in one colour.
const rgb orange = {0.9f, 0.5f, 0.1f};
void makeGrid(world& w, int n) {
    giveBodies(w, n);
    for (int i = 0; i < n; i++)
        makeSquare(w.bodies[i], half, orange, (i % 5 - 2) * spacing, (i / 5 - 2) * spacing);
}

void viewFromFront() { freshView(false); }

float halfDepthOf(const world& w, int i) { return w.bodies[i].depthBias + 0.07f; }

// Where to look for body i: its front face's centre, a pixel just below its front bottom edge
// (black only where an edge is drawn) and one 7 pixels diagonally beyond its lower right
// corner (inside that corner's disc, clear of the edges).
struct probes {
    spot centre, belowEdge, beyondCorner;
};
probes probesOf(const world& w, int i) {
    const body& b = w.bodies[i];
    float s = w.scale, h = halfDepthOf(w, i);
    probes p;
    p.centre = project(b.position.x * s, b.position.y * s, h);
    p.belowEdge = project(b.position.x * s, (b.position.y - half) * s, h);
    p.belowEdge.y -= 1.0;
    p.beyondCorner = project((b.position.x + half) * s, (b.position.y - half) * s, h / 2);
    p.beyondCorner.x += 5.0;
    p.beyondCorner.y -= 5.0;
    return p;
}

class render : public ::testing::Test {
protected:
    void SetUp() override { viewFromFront(); }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

// ---------------------------------------------------------------------------------------------
// The state renderWorld leaves behind.

struct stateCase {
    const char* name;
    int bodies;
    int style;
    float reveal;  // < 0: keep the default reveal track
    int markersVisible;
    bool callerCulls;  // GL_CULL_FACE as the caller left it
    bool expectCulling;
    bool expectHalfColour;  // true: half the last body's colour; false: the caller's colour
};

const stateCase stateCases[] = {
    {"solidPassDrew", 3, 0, -1.0f, 1, false, true, true},
    {"solidPassDrewWithoutMarkers", 3, 0, -1.0f, 0, false, true, true},
    {"solidPassDrewEveryBodyDespiteTheReveal", 3, 4, 0.0f, 1, false, true, true},
    {"nothingDrewAndTheCallerCulled", 3, 2, 0.0f, 1, true, true, false},
    {"nothingDrewAndTheCallerDidNotCull", 3, 2, 0.0f, 1, false, false, false},
    {"anEmptyWorldLeavesTheCallersState", 0, 0, -1.0f, 1, true, true, false},
};

class renderState : public ::testing::TestWithParam<stateCase> {};

TEST_P(renderState, endsWithTheStatedGlState) {
    const stateCase& c = GetParam();
    viewFromFront();
    world w;
    giveBodies(w, c.bodies);
    for (int i = 0; i < c.bodies; i++)
        makeSquare(w.bodies[i], half, {0.2f * i, 0.4f, 0.8f}, i * spacing, 0.0f);
    w.bodyStyle = c.style;
    w.markersVisible = c.markersVisible;
    if (c.reveal >= 0.0f) addKey(w.revealTrack, c.reveal, 0.0f);  // a constant track after the default key

    glLineWidth(1.0f);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (c.callerCulls)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glColor4f(0.3f, 0.6f, 0.9f, 0.5f);
    glMatrixMode(GL_MODELVIEW);
    std::array<float, 16> before = modelview();

    renderWorld(w, 5.0f);

    GLfloat width = 0.0f, colour[4];
    GLint depthFunc = 0, matrixMode = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(width, 4.0f);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(bool(glIsEnabled(GL_CULL_FACE)), c.expectCulling);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    EXPECT_EQ(modelview(), before);
    if (c.expectHalfColour) {
        const vertex& last = w.bodies[c.bodies - 1].color;
        EXPECT_FLOAT_EQ(colour[0], last.x / 2);
        EXPECT_FLOAT_EQ(colour[1], last.y / 2);
        EXPECT_FLOAT_EQ(colour[2], last.z / 2);
    } else {
        EXPECT_FLOAT_EQ(colour[0], 0.3f);
        EXPECT_FLOAT_EQ(colour[1], 0.6f);
        EXPECT_FLOAT_EQ(colour[2], 0.9f);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(render, renderState, ::testing::ValuesIn(stateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Reveal: which bodies each pass draws, read off the picture of a grid of 25.

struct revealCase {
    const char* name;
    int style;
    float reveal;  // < 0: keep the default reveal track
    float showTime;
    int markersVisible;
    int expectSolids;   // bodies 0 .. n - 1 show their colour, the rest show the background
    int expectMarkers;  // bodies 0 .. n - 1 get edges and discs
    bool checkMarkers;  // styles that move the prisms may cover the marker probes
};

const revealCase revealCases[] = {
    {"styleTwoRevealsTwelveOfTwentyFiveInBothPasses", 2, 0.5f, quarterTurn, 1, 12, 12, true},
    {"styleZeroRevealsOnlyTheMarkers", 0, 0.5f, quarterTurn, 1, 25, 12, true},
    {"styleOneDrawsEverySolid", 1, 0.5f, quarterTurn, 1, 25, 12, false},
    {"styleThreeDrawsEverySolid", 3, 0.5f, quarterTurn, 1, 25, 12, false},
    {"styleFourDrawsEverySolid", 4, 0.5f, quarterTurn, 1, 25, 12, false},
    {"styleFiveDrawsEverySolid", 5, 0.5f, quarterTurn, 1, 25, 12, false},
    {"anUnknownStyleDrawsEverySolid", 9, 0.5f, quarterTurn, 1, 25, 12, true},
    {"theDefaultTrackShowsAllAtNegativeTimes", 2, -1.0f, -3.0f, 1, 25, 25, true},
    {"nothingRevealedYet", 2, 0.0f, quarterTurn, 1, 0, 0, true},
    {"hiddenMarkersDrawNoDiscAndNoEdge", 2, -1.0f, quarterTurn, 0, 25, 0, true},
};

class renderReveal : public ::testing::TestWithParam<revealCase> {};

TEST_P(renderReveal, drawsTheRevealedBodies) {
    const revealCase& c = GetParam();
    viewFromFront();
    world w;
    makeGrid(w, 25);
    w.bodyStyle = c.style;
    w.markersVisible = c.markersVisible;
    if (c.reveal >= 0.0f) addKey(w.revealTrack, c.reveal, 0.0f);  // a constant track after the default key
    renderWorld(w, c.showTime);
    if (const char* dir = std::getenv("LANTERN_TEST_PICTURES"))
        writePicture((std::string(dir) + "/reveal-" + c.name + ".png").c_str());

    for (int i = 0; i < 25; i++) {
        probes p = probesOf(w, i);
        auto centre = pixelAt(p.centre);
        bool solid = !looksLike(centre, background) && !isBlack(centre);
        EXPECT_EQ(solid, i < c.expectSolids) << "solid of body " << i;
        if (!c.checkMarkers) continue;
        bool marked = i < c.expectMarkers;
        EXPECT_EQ(isBlack(pixelAt(p.belowEdge)), marked) << "edge of body " << i;
        EXPECT_EQ(isBlack(pixelAt(p.beyondCorner)), marked) << "disc of body " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(render, renderReveal, ::testing::ValuesIn(revealCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The order renderWorld draws in (solids first, marking the stencil, then the markers where it is
// clear; discs as triangles, each shared edge once) against the markers-first order (markers as
// quads, every face's edges, a depth clear, solids): the same picture to the byte.

// The marker disc as written: 14 quads out to the ring and in to the centre, whose second
// triangles have no area.
void writtenDisc(const circle& ring) {
    glBegin(GL_QUADS);
    for (int i = 0; i < ring.segments; i++) {
        for (const vertex* v :
             {&ring.outerRing[i], &ring.outerRing[i + 1], &ring.innerRing[i + 1], &ring.innerRing[i]})
            glVertex3f(v->x, v->y, 0);
    }
    glEnd();
}

// The edges as written: of the back triangle, then of the front one, for every face, each edge
// two faces share drawn by both.
void writtenEdges(const world& w, const body& b) {
    float h = b.depthBias + 0.07f;
    glBegin(GL_LINES);
    for (int f = 0; f < b.faceCount; f++) {
        const vertex* corners[3] = {&b.vertices[b.faces[f].a], &b.vertices[b.faces[f].b],
                                    &b.vertices[b.faces[f].c]};
        for (float dz : {-h, h})
            for (int k = 0; k < 3; k++)
                for (const vertex* v : {corners[k], corners[(k + 1) % 3]})
                    glVertex3f(v->x * w.scale, v->y * w.scale, v->z * w.scale + dz);
    }
    glEnd();
}

// The markers-first order, for body style 0: the discs as quads under two pushes each, every edge of
// every face, a depth clear, the solids (from the lists renderWorld has built).
void drawMarkersFirst(world& w, float t) {
    glLineWidth(4.0f);
    glEnable(GL_LINE_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    for (int i = 0; i < w.bodyCount; i++) {
        body& b = w.bodies[i];
        float h = b.depthBias + 0.07f;
        glPushMatrix();
        glTranslatef(b.position.x * w.scale, b.position.y * w.scale, b.position.z * w.scale);
        glColor3f(0, 0, 0);
        float s = std::fabs(float(std::sin(double(float(i) + t)))) + 0.7f;
        for (int parity = 0; parity < 2; parity++)
            for (int j = parity; j < b.vertexCount; j += 2) {
                const vertex& v = b.vertices[j];
                glPushMatrix();
                glTranslatef(v.x * w.scale, v.y * w.scale, v.z * w.scale + (parity == 0 ? -(h / 2) : h / 2));
                glPushMatrix();
                glScalef(s, s, 1);
                writtenDisc(w.marker);
                glPopMatrix();
                glPopMatrix();
            }
        glColor3f(0, 0, 0);
        glDisable(GL_CULL_FACE);
        if (b.outlineList != noList) writtenEdges(w, b);
        glPopMatrix();
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    for (int i = 0; i < w.bodyCount; i++) {
        body& b = w.bodies[i];
        glPushMatrix();
        glTranslatef(b.position.x * w.scale, b.position.y * w.scale, b.position.z * w.scale);
        glDisable(GL_CULL_FACE);
        glCallList(b.solidList);
        glPopMatrix();
    }
}

std::vector<unsigned char> frameRgb() {
    std::vector<unsigned char> rgb(size_t(displayWidth) * displayHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

struct orderCase {
    const char* name;
    bool callerDepthTest;  // the grid scenes leave it on, the others off
    int outlinesVisible;
    float t;
};

const orderCase orderCases[] = {
    {"depthTestOnWithOutlines", true, 1, 0.4f},
    {"depthTestOffWithOutlines", false, 1, 1.3f},
    {"depthTestOnDiscsOnly", true, 0, 2.2f},
};

class renderOrder : public ::testing::TestWithParam<orderCase> {};

TEST_P(renderOrder, drawsTheWrittenOrdersPictureToTheByte) {
    const orderCase& c = GetParam();
    world w;
    makeGrid(w, 25);
    for (int i = 0; i < 25; i++) w.bodies[i].position.z = float(i % 3) * 20.0f;  // overlapping in depth
    w.outlinesVisible = c.outlinesVisible;
    auto view = [&] {
        freshView(true);
        if (c.callerDepthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glTranslatef(0, 0, -0.9f);
        glRotatef(35, 1, 0.4f, 0);  // tilted: sides show, discs and solids overlap on screen
    };
    view();
    renderWorld(w, c.t);
    std::vector<unsigned char> ours = frameRgb();
    view();
    drawMarkersFirst(w, c.t);
    std::vector<unsigned char> markersFirst = frameRgb();
    ASSERT_EQ(ours.size(), markersFirst.size());
    size_t differing = 0, black = 0, grey = 0;
    for (size_t p = 0; p < ours.size(); p += 3) {
        if (ours[p] != markersFirst[p] || ours[p + 1] != markersFirst[p + 1] ||
            ours[p + 2] != markersFirst[p + 2])
            differing++;
        if (ours[p] == 0 && ours[p + 1] == 0 && ours[p + 2] == 0) black++;
        if (ours[p] == ours[0] && ours[p + 1] == ours[1] && ours[p + 2] == ours[2]) grey++;  // as the corner
    }
    if (const char* dir = std::getenv("LANTERN_TEST_PICTURES"))
        writePicture((std::string(dir) + "/render-order-" + c.name + ".png").c_str());
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(black, 5000u) << "the markers show";
    EXPECT_GT(grey, 100000u) << "the background shows";
    EXPECT_LT(black + grey, ours.size() / 3 - 50000) << "the solids show";
}

INSTANTIATE_TEST_SUITE_P(render, renderOrder, ::testing::ValuesIn(orderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Pixels of one body, as a viewer sees it.

TEST_F(render, aBodySeenHeadOnShowsItsColourADiscAtEachVertexAndEdges) {
    world w;
    giveBodies(w, 1);
    makeSquare(w.bodies[0], half, orange, 0.0f, 0.0f);
    renderWorld(w, 0.0f);  // discs at their smallest: 0.7 × 0.04, 9 pixels

    float s = w.scale, h = 0.07f;
    EXPECT_TRUE(looksLike(pixelAt(project(0, 0, h)), orange));
    for (int j = 0; j < 4; j++) {
        const vertex& v = w.bodies[0].vertices[j];
        spot corner = project(v.x * s, v.y * s, j % 2 == 0 ? -h / 2 : h / 2);
        double outX = v.x > 0 ? 5.0 : -5.0, outY = v.y > 0 ? 5.0 : -5.0;
        EXPECT_TRUE(isBlack(pixelAt(int(corner.x + outX), int(corner.y + outY)))) << "disc " << j;
        // beyond the disc's reach the background shows
        EXPECT_TRUE(looksLike(pixelAt(int(corner.x + 2 * outX), int(corner.y + 2 * outY)), background));
    }
    probes p = probesOf(w, 0);
    EXPECT_TRUE(isBlack(pixelAt(p.belowEdge)));
    // the marker pass left no depth behind: only the solid pass did
    EXPECT_EQ(depthAt(p.belowEdge), 1.0f);
    EXPECT_LT(depthAt(p.centre), 1.0f);
}

TEST_F(render, withoutOutlinesTheMarkerPassDrawsOnlyDiscs) {
    world w;
    giveBodies(w, 1);
    makeSquare(w.bodies[0], half, orange, 0.0f, 0.0f);
    w.outlinesVisible = 0;
    renderWorld(w, 0.0f);
    probes p = probesOf(w, 0);
    EXPECT_TRUE(looksLike(pixelAt(p.belowEdge), background));
    EXPECT_TRUE(isBlack(pixelAt(p.beyondCorner)));
    EXPECT_EQ(w.bodies[0].outlineList, ~0u);
}

TEST_F(render, aTiltedBodyShowsHalfColourSides) {
    world w;
    giveBodies(w, 1);
    makeSquare(w.bodies[0], half, orange, 0.0f, 0.0f);
    w.markersVisible = 0;
    glRotatef(-70.0f, 1.0f, 0.0f, 0.0f);  // the bottom side turns towards the eye
    glEnable(GL_CULL_FACE);               // the show's default cull setup: back faces, CCW front
    renderWorld(w, 0.0f);

    EXPECT_TRUE(looksLike(pixelAt(project(0, -half * w.scale, 0)), {0.45f, 0.25f, 0.05f}));
    EXPECT_TRUE(looksLike(pixelAt(project(0, 0, 0.07)), orange));
}

TEST_F(render, markerSpinTurnsTheDiscsAboutY) {
    // A disc turned by 90° about y is edge-on: nothing of it is left beyond the corner.
    world w;
    giveBodies(w, 1);
    makeSquare(w.bodies[0], half, orange, 0.0f, 0.0f);
    w.outlinesVisible = 0;
    w.markerSpin = 90.0f;
    renderWorld(w, 0.0f);
    EXPECT_TRUE(looksLike(pixelAt(probesOf(w, 0).beyondCorner), background));
}

// The disc's radius, 0.04 × (|sin(i + t)| + 0.7), measured as the black run along +x from the
// lower right corner of body i, two pixels below it (clear of the square and of its edges).
struct discCase {
    const char* name;
    float showTime;
    int body;
    double expectScale;
};

const discCase discCases[] = {
    {"smallestForBodyZeroAtTimeZero", 0.0f, 0, 0.7},       {"bodyOneIsOneRadianAhead", 0.0f, 1, 1.5414710},
    {"aNegativeSineCountsByItsSize", -1.0f, 0, 1.5414710}, {"bodyOneAtMinusOne", -1.0f, 1, 0.7},
    {"largestAtAQuarterTurn", quarterTurn, 0, 1.7},
};

class renderDisc : public ::testing::TestWithParam<discCase> {};

TEST_P(renderDisc, breathesWithShowTimeOutOfStepPerBody) {
    const discCase& c = GetParam();
    viewFromFront();
    world w;
    giveBodies(w, 2);
    makeSquare(w.bodies[0], half, orange, -spacing, 0.0f);
    makeSquare(w.bodies[1], half, orange, spacing, 0.0f);
    w.outlinesVisible = 0;
    renderWorld(w, c.showTime);
    const body& b = w.bodies[c.body];
    spot corner = project((b.position.x + half) * w.scale, -half * w.scale, halfDepthOf(w, c.body) / 2);
    int x = int(std::lround(corner.x)), y = int(std::lround(corner.y)) - 2;
    int run = 0;
    while (run < 100 && isBlack(pixelAt(x + run, y))) run++;
    double radius = 0.04 * c.expectScale * 320.0;
    EXPECT_NEAR(run, std::sqrt(radius * radius - 4.0), 1.5);
}

INSTANTIATE_TEST_SUITE_P(render, renderDisc, ::testing::ValuesIn(discCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(render, evenVerticesGetTheirDiscsBehindOddOnesInFront) {
    // Seen from the side (+z to the right on screen), with the discs spun face-on and the prism
    // flattened to nothing by style 4 at t = 0: the triangle's corners 0 and 2 sit h / 2 behind
    // the body's plane, corner 1 h / 2 in front of it.
    world w;
    giveBodies(w, 1);
    body& b = w.bodies[0];
    makeSquare(b, half, orange, 0.0f, 0.0f);
    b.vertices[2].x = 0.0f;  // corners (-25, -25), (25, -25), (0, 25)
    b.vertexCount = 3;
    b.faceCount = 1;
    w.outlinesVisible = 0;
    w.markerSpin = 90.0f;
    w.bodyStyle = 4;
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    renderWorld(w, 0.0f);
    glLoadIdentity();
    double step = 0.035 * 320.0;  // h / 2 on screen
    spot top = project(0, half * w.scale, 0);
    EXPECT_TRUE(isBlack(pixelAt(int(top.x - step), int(top.y))));
    EXPECT_TRUE(looksLike(pixelAt(int(top.x + step), int(top.y)), background));
    spot bottom = project(0, -half * w.scale, 0);
    EXPECT_TRUE(isBlack(pixelAt(int(bottom.x - step), int(bottom.y))));
    EXPECT_TRUE(isBlack(pixelAt(int(bottom.x + step), int(bottom.y))));
}

// ---------------------------------------------------------------------------------------------
// Body styles: where the front corner a of body k's prism ends up, read back through feedback.
// Bodies before k have no faces, so the capture begins with body k's back and front triangles.

struct styleCase {
    const char* name;
    int style;
    float showTime;
    int body;
    std::array<double, 3> (*expect)(double x, double y, double z, double k);  // local corner to GL
};

const double sixth = 0.52359879;  // t = π/6: |sin t| = 0.5

const styleCase styleCases[] = {
    {"noneForStyleZero", 0, 2.0f, 1,
     [](double x, double y, double z, double) {
         return std::array<double, 3>{x, y, z};
     }},
    {"styleOneHalvesXAfterAHalfTurnAboutOneOneOne", 1, float(sixth), 0,
     [](double x, double y, double z, double) {  // sin(π/6) × 360 = 180°: v → 2(n·v)n - v
         double d = 2.0 * (x + y + z) / 3.0;
         return std::array<double, 3>{0.5 * (d - x), d - y, d - z};
     }},
    {"styleThreeSlidesBodyKOutAsItSquashes", 3, float(sixth), 2,
     [](double x, double y, double z, double k) {
         return std::array<double, 3>{(1 - 0.5) * k * 0.3 + 0.5 * x, y, z};
     }},
    {"styleFourStretchesDepthThreeTimesTheSine", 4, 0.0f, 1,
     [](double x, double y, double z, double k) {
         return std::array<double, 3>{x, y, std::fabs(3 * std::sin(k)) * z};
     }},
    {"styleFivePulsesDeeperForLaterBodies", 5, 0.0f, 3,
     [](double x, double y, double z, double k) {
         double s = std::fabs(std::sin(k)) + 0.2;
         return std::array<double, 3>{s * x, s * y, (0.01 * k + s) * z};
     }},
};

class renderStyle : public ::testing::TestWithParam<styleCase> {};

TEST_P(renderStyle, transformsThePrism) {
    const styleCase& c = GetParam();
    viewFromFront();
    world w;
    giveBodies(w, c.body + 1);
    for (int i = 0; i < c.body; i++) {
        w.bodies[i].vertexCount = 0;
        w.bodies[i].faceCount = 0;
        w.bodies[i].position.x = w.bodies[i].position.y = w.bodies[i].position.z = 0;
    }
    body& b = w.bodies[c.body];
    makeSquare(b, half, orange, 20.0f, 10.0f);
    b.vertices[0].x = -40.0f, b.vertices[0].y = -30.0f;  // a corner off every axis
    w.markersVisible = 0;
    w.bodyStyle = c.style;
    captured got = capture([&] { renderWorld(w, c.showTime); });
    ASSERT_GE(got.polygons.size(), 2u);

    double s = w.scale, h = halfDepthOf(w, c.body);
    std::array<double, 3> local = c.expect(-40 * s, -30 * s, h, c.body);
    spot front = got.polygons[1][0];  // the front triangle's corner a
    EXPECT_NEAR(glX(front.x), 20 * s + local[0], 1e-4);
    EXPECT_NEAR(glY(front.y), 10 * s + local[1], 1e-4);
    EXPECT_NEAR((0.5 - front.z) * 20.0, local[2], 1e-4);  // window depth back to GL z
}

INSTANTIATE_TEST_SUITE_P(render, renderStyle, ::testing::ValuesIn(styleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Display lists: built once, replayed after, frozen at their first draw.

TEST_F(render, listsAreBuiltOnceAndFreezeTheBody) {
    world w;
    giveBodies(w, 1);
    makeSquare(w.bodies[0], half, orange, 0.0f, 0.0f);
    body& b = w.bodies[0];
    renderWorld(w, 0.0f);
    probes p = probesOf(w, 0);
    unsigned solid = b.solidList, outline = b.outlineList;
    int disc = w.marker.displayList;
    ASSERT_NE(solid, ~0u);
    ASSERT_NE(outline, ~0u);
    EXPECT_NE(solid, outline);
    EXPECT_TRUE(glIsList(solid));
    EXPECT_TRUE(glIsList(outline));
    EXPECT_NE(disc, -1);

    b.color.x = 0.1f, b.color.y = 0.9f, b.color.z = 0.9f;
    for (int j = 0; j < 4; j++) b.vertices[j].x *= 0.5f;
    w.scale = 0.001f;
    w.outlinesVisible = 0;  // a built outline list is still replayed
    viewFromFront();
    renderWorld(w, 0.0f);
    EXPECT_EQ(b.solidList, solid);
    EXPECT_EQ(b.outlineList, outline);
    EXPECT_EQ(w.marker.displayList, disc);
    EXPECT_TRUE(looksLike(pixelAt(p.centre), orange));
    EXPECT_TRUE(isBlack(pixelAt(p.belowEdge)));
    EXPECT_TRUE(looksLike(pixelAt(project(0.75 * half * worldScale, 0, 0.07)), orange));
}

// Lists recorded ahead (prepareLists) draw what the lists recorded at the first draw draw, and the
// edges recorded ahead become an outline list only by the renderer's own rule.
TEST_F(render, listsPreparedAheadDrawTheSamePicture) {
    auto grid = [](world& w) {
        makeGrid(w, 25);
        for (int i = 0; i < 25; i++) w.bodies[i].position.z = float(i % 3) * 20.0f;
    };
    auto view = [] {
        freshView(true);
        glTranslatef(0, 0, -0.9f);
        glRotatef(35, 1, 0.4f, 0);
    };
    world lazy, ahead;
    grid(lazy);
    grid(ahead);
    prepareLists(ahead);
    EXPECT_NE(ahead.bodies[0].solidList, ~0u);
    EXPECT_NE(ahead.marker.displayList, -1);
    EXPECT_EQ(ahead.bodies[0].outlineList, ~0u) << "no outline list before a marker pass records one";
    view();
    renderWorld(lazy, 0.4f);
    std::vector<unsigned char> first = frameRgb();
    view();
    renderWorld(ahead, 0.4f);
    EXPECT_TRUE(frameRgb() == first);
    EXPECT_NE(ahead.bodies[0].outlineList, ~0u);
    EXPECT_EQ(ahead.bodies[0].spareOutline, ~0u) << "the edges recorded ahead are the outline list now";
    releaseLists(lazy);
    releaseLists(ahead);
}

TEST_F(render, edgesPreparedAheadStayHiddenWhileOutlinesAreOff) {
    world w;
    giveBodies(w, 1);
    makeSquare(w.bodies[0], half, orange, 0.0f, 0.0f);
    prepareLists(w);
    w.outlinesVisible = 0;
    renderWorld(w, 0.0f);
    probes p = probesOf(w, 0);
    EXPECT_TRUE(looksLike(pixelAt(p.belowEdge), background));
    EXPECT_EQ(w.bodies[0].outlineList, ~0u);
    unsigned spare = w.bodies[0].spareOutline;
    EXPECT_TRUE(glIsList(spare));
    releaseLists(w);
    EXPECT_FALSE(glIsList(spare));
    EXPECT_EQ(w.bodies[0].spareOutline, ~0u);
}

TEST_F(render, aBodyWithoutFacesStillGetsItsDiscsAndEmptyLists) {
    world w;
    giveBodies(w, 1);
    body& b = w.bodies[0];
    b.vertexCount = 1;
    b.vertices.reset(new vertex[1]);
    b.vertices[0].x = 0, b.vertices[0].y = 0, b.vertices[0].z = 0;
    b.faceCount = 0;
    b.faces = nullptr;
    b.position.x = b.position.y = b.position.z = 0;
    b.color.x = 0.2f, b.color.y = 0.4f, b.color.z = 0.6f;
    renderWorld(w, 0.0f);
    EXPECT_TRUE(isBlack(pixelAt(project(0, 0, -0.035))));  // the one disc, at z - h / 2
    EXPECT_NE(b.solidList, ~0u);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));  // the empty solid list still switches culling on
}

// ---------------------------------------------------------------------------------------------
// Cameras: scene time for the path, show time for the bodies, the look-at on the current matrix.

// Camera 0 moves its eye x from 0 to 1000 over 4 s, holds its eye y at -1000 and eye z at 1000,
// and looks at (0, 0, 0); camera 1 holds no target keys.
void giveCameras(world& w) {
    w.cameraCount = 2;
    w.cameras.reset(new camera[2]);
    for (int k = 0; k < 2; k++) {
        addKey(w.cameras[k].eyeX, 0.0f, 0.0f);
        addKey(w.cameras[k].eyeX, 1000.0f, 4.0f);
        addKey(w.cameras[k].eyeY, -1000.0f, 0.0f);
        addKey(w.cameras[k].eyeZ, 1000.0f, 0.0f);
    }
    addKey(w.cameras[0].targetX, 0.0f, 0.0f);
    addKey(w.cameras[0].targetY, 0.0f, 0.0f);
    addKey(w.cameras[0].targetZ, 0.0f, 0.0f);
}

std::array<float, 16> lookAtFrom(const std::array<float, 16>& start, double ex, double ey, double ez) {
    glPushMatrix();
    glLoadMatrixf(start.data());
    gluLookAt(ex, ey, ez, 0, 0, 0, 0, 0, 1);
    std::array<float, 16> m = modelview();
    glPopMatrix();
    return m;
}

struct cameraCase {
    const char* name;
    float startTime, showTime;
    int cameraIndex;
    float expectStart;
    double expectEyeX;  // GL units
};

const cameraCase cameraCases[] = {
    {"runsOnSceneTime", 10.0f, 12.0f, 0, 10.0f, 1.05},
    {"theLatchStartsThePathAtThisShowTime", -1.0f, 7.0f, 0, 7.0f, 0.0},
    {"holdsStillAfterTheLastKey", 1.0f, 30.0f, 0, 1.0f, 2.1},
    {"anEmptyTargetLooksAtTheOrigin", 10.0f, 13.0f, 1, 10.0f, 1.575},
};

class renderCamera : public ::testing::TestWithParam<cameraCase> {};

TEST_P(renderCamera, multipliesItsLookAtOntoTheCurrentMatrix) {
    const cameraCase& c = GetParam();
    freshView();
    glTranslatef(0.3f, -0.2f, -0.5f);
    glRotatef(10.0f, 0.0f, 0.0f, 1.0f);
    std::array<float, 16> start = modelview();
    world w;
    giveBodies(w, 0);
    giveCameras(w);
    w.startTime = c.startTime;
    renderWithCamera(w, c.showTime, c.cameraIndex);
    EXPECT_EQ(w.startTime, c.expectStart);
    std::array<float, 16> expected = lookAtFrom(start, c.expectEyeX, -2.1, 2.1);
    std::array<float, 16> got = modelview();
    for (int k = 0; k < 16; k++) EXPECT_NEAR(got[k], expected[k], 2e-6) << "element " << k;
}

INSTANTIATE_TEST_SUITE_P(render, renderCamera, ::testing::ValuesIn(cameraCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(render, twoCameraCallsCompound) {
    world w;
    giveBodies(w, 0);
    giveCameras(w);
    restartClock(w, 3.0f);
    EXPECT_EQ(w.startTime, 3.0f);
    glLoadIdentity();
    renderWithCamera(w, 3.0f, 0);
    std::array<float, 16> once = modelview();
    renderWithCamera(w, 3.0f, 0);
    EXPECT_EQ(modelview(), lookAtFrom(once, 0.0, -2.1, 2.1));
}

TEST_F(render, theBodiesRunOnShowTimeNotOnSceneTime) {
    // Revealed from show time 10 on: at show time 12 the body is there, though the scene's own
    // clock, started at 10, reads only 2.
    world w;
    giveBodies(w, 1);
    makeSquare(w.bodies[0], half, orange, 0.0f, 0.0f);
    giveCameras(w);
    w.bodyStyle = 2;
    w.markersVisible = 0;
    addKey(w.revealTrack, 0.0f, 0.0f);
    addKey(w.revealTrack, 0.0f, 10.0f);
    addKey(w.revealTrack, 1.0f, 10.5f);
    restartClock(w, 10.0f);
    freshView();
    renderWithCamera(w, 12.0f, 0);
    EXPECT_TRUE(looksLike(pixelAt(project(0, 0, 0.07)), orange));

    world early;
    giveBodies(early, 1);
    makeSquare(early.bodies[0], half, orange, 0.0f, 0.0f);
    giveCameras(early);
    early.bodyStyle = 2;
    addKey(early.revealTrack, 0.0f, 0.0f);
    addKey(early.revealTrack, 0.0f, 10.0f);
    addKey(early.revealTrack, 1.0f, 10.5f);
    restartClock(early, 0.0f);
    freshView();
    renderWithCamera(early, 2.0f, 0);  // the same camera pose, show time 2: nothing yet
    EXPECT_TRUE(looksLike(pixelAt(project(0, 0, 0.07)), background));
}

}  // namespace
