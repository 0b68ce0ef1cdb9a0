// The lean floor keeps what draws something: fixtures of feedback records with the primitives that
// draw nothing among those that do.
#include "floor.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

const int width = 1024, height = 768;

struct point {
    float x, y;
};

// Feedback records in GL_3D_COLOR: x, y, z, then an opaque black.
class records {
public:
    std::vector<float> floats;
    void vertex(point p) { floats.insert(floats.end(), {p.x, p.y, 0.5f, 0, 0, 0, 1}); }
    void polygon(std::initializer_list<point> corners) {
        floats.push_back(float(GL_POLYGON_TOKEN));
        floats.push_back(float(corners.size()));
        for (point p : corners) vertex(p);
    }
    void line(point a, point b, bool reset = false) {
        floats.push_back(float(reset ? GL_LINE_RESET_TOKEN : GL_LINE_TOKEN));
        vertex(a);
        vertex(b);
    }
    virtual ~records() {}
};

floorgeometry sorted(const records& r) {
    floorgeometry g;
    sortFeedback(r.floats.data(), int(r.floats.size()), width, height, g);
    return g;
}

size_t trianglesIn(const std::vector<float>& v) { return v.size() / (3 * vertexFloats); }
size_t linesIn(const std::vector<float>& v) { return v.size() / (2 * vertexFloats); }

TEST(floorGeometry, polygonsAreFannedAndTrianglesWithoutAreaLeaveTheLeanFloor) {
    records r;
    r.polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}});  // a quad: two triangles
    r.polygon({{10, 10}, {50, 10}, {0, 0} /* the disc's centre */});
    r.polygon({{60, 60}, {70, 70}, {70, 70}});  // two corners the same: a quad's second half on a disc
    r.polygon({{0, 0}, {10, 10}, {20, 20}});    // on one line
    floorgeometry g = sorted(r);
    EXPECT_EQ(trianglesIn(g.triangles), 5u);
    EXPECT_EQ(trianglesIn(g.leanTriangles), 3u);
}

TEST(floorGeometry, aLineDrawnAgainFromEitherEndLeavesOnceAndInTheOrderDrawn) {
    records r;
    r.line({1, 1}, {100, 1});
    r.line({5, 5}, {5, 80});
    r.line({100, 1}, {1, 1}, true);  // the first line from its other end, as a neighbour face has it
    r.line({1, 1}, {100, 1});        // and the same way round
    r.line({7, 7}, {7, 7});          // no length
    floorgeometry g = sorted(r);
    EXPECT_EQ(linesIn(g.lines), 5u);
    ASSERT_EQ(linesIn(g.leanLines), 2u);
    EXPECT_EQ(g.leanLines[0], 1.0f);  // the first line first
    EXPECT_EQ(g.leanLines[2 * vertexFloats + 1], 5.0f);
}

TEST(floorGeometry, lineOfAnotherColourIsAnotherLine) {
    records r;
    r.line({1, 1}, {100, 1});
    r.line({1, 1}, {100, 1});
    r.floats[r.floats.size() - 2] = 0.5f;  // the copy's second end blue
    floorgeometry g = sorted(r);
    EXPECT_EQ(linesIn(g.leanLines), 2u);
}

TEST(floorGeometry, whatLiesWhollyOffTheDrawableLeavesTheLeanFloor) {
    records r;
    // order 8 draws into a square viewport: its rows above the 768 of the drawable
    r.polygon({{10, 800}, {50, 800}, {50, 1000}});
    r.polygon({{10, 700}, {50, 700}, {50, 1000}});  // partly on it
    r.line({10, 900}, {500, 1000});
    r.line({10, 770}, {500, 770});  // a wide line this close reaches into the drawable
    floorgeometry g = sorted(r);
    EXPECT_EQ(trianglesIn(g.leanTriangles), 1u);
    EXPECT_EQ(linesIn(g.leanLines), 1u);
}

TEST(floorGeometry, recordsThatAreNotPrimitivesAreSkipped) {
    records r;
    r.floats.push_back(float(GL_PASS_THROUGH_TOKEN));
    r.floats.push_back(42);
    r.floats.push_back(float(GL_POINT_TOKEN));
    r.vertex({3, 3});
    r.polygon({{10, 10}, {50, 10}, {50, 50}});
    floorgeometry g = sorted(r);
    EXPECT_EQ(trianglesIn(g.triangles), 1u);
    EXPECT_EQ(linesIn(g.lines), 0u);
}

}  // namespace
