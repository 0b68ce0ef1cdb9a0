// The bake: sources to quantised bodies, triangulation, and the messages for faulty sources.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bake.h"
#include "world/loader.h"
#include "world/world.h"

namespace {

// Runs both stages under one file name, so a message can come from either: baking starts only when
// parsing succeeded, and error then holds what the failing stage reported.
bool bakeText(const std::string& text, bakedWorld& out, std::string& error) {
    sourceWorld source;
    return parseWorld("test.world", text, source, error) && bakeWorld(source, out, error);
}

// Area of the triangle with corners a, b, c of a decoded body: positive when counter-clockwise.
double turn(const body& b, int a, int c1, int c2) {
    // The float differences are multiplied as doubles, where the product of two floats is exact,
    // so the sign stays right even for very thin triangles. The tests use only that sign.
    const vertex &p = b.vertices[a], &q = b.vertices[c1], &r = b.vertices[c2];
    return (double)(q.x - p.x) * (r.y - p.y) - (double)(q.y - p.y) * (r.x - p.x);
}

// The ring has 5 + 4 + 3 = 12 piece points and two dots, 14 vertices in all, the pair 4 + 3 = 7.
// The ring has no negative y and the two holes wind opposite ways, so one source covers the
// one-sided axis and both windings.
const char* sample = R"(world sample
palette 0.5 0.5 0.5  1 0 0
body ring colour 1 at -40 -30.5
  outline  -60 0  60 0  60 20  0 35.3  -60 20     # five corners
  hole     -5 5  5 5  5 12  -5 12                 # four, counter-clockwise as given
  hole     20 4  20 10  30 10                     # three, clockwise as given
  points   10 40  12 44
body pair colour -1 at 0 0
  outline 0 0  10 0  10 10  0 10
  outline 20 0  30 0  25 8.5
  double
)";

// Bakes the sample, packs it, loads it as the show would and compares each vertex with the source,
// which is parsed a second time because bakeText keeps its own copy to itself.
TEST(bake, roundTripWithinHalfAQuantum) {
    bakedWorld baked;
    std::string error;
    ASSERT_TRUE(bakeText(sample, baked, error)) << error;
    sourceWorld source;
    ASSERT_TRUE(parseWorld("test.world", sample, source, error));
    std::vector<signed char> blob = blobOf(baked);
    std::vector<float> scales, positions;
    // The loader takes flat arrays: six scales a body, the x, y, z multipliers of the positive
    // side and then those of the negative side, and three position floats a body.
    for (const bakedBody& b : baked.bodies) {
        scales.insert(scales.end(), b.scales, b.scales + 6);
        positions.insert(positions.end(), b.position, b.position + 3);
    }
    world w;
    // The returned pointer must be the end of the blob: the loader has to read exactly as many
    // bytes as blobOf wrote, or the two disagree on the layout.
    EXPECT_EQ(loadBodies(w, blob.data(), scales.data(), baked.palette.data(), positions.data()),
              blob.data() + blob.size());
    ASSERT_EQ(w.bodyCount, 2);
    for (int i = 0; i < 2; i++) {
        const sourceBody& s = source.bodies[i];
        const body& b = w.bodies[i];
        // Stops the test on a mismatch, since the loop below indexes the source's vertices by the
        // loaded count.
        ASSERT_EQ(b.vertexCount, (int)s.vertices.size());
        const float* m = scales.data() + 6 * i;
        for (int v = 0; v < b.vertexCount; v++) {
            // Each side of an axis has its own quantum. The negative multiplier is stored with its
            // sign, so it is negated to give a size; rounding to the nearest step may then move a
            // point by half of it, with 1e-5 to spare for single precision.
            double qx = s.vertices[v].x >= 0 ? m[0] : -m[3], qy = s.vertices[v].y >= 0 ? m[1] : -m[4];
            EXPECT_LE(std::fabs(b.vertices[v].x - s.vertices[v].x), qx / 2 + 1e-5) << s.name << " " << v;
            EXPECT_LE(std::fabs(b.vertices[v].y - s.vertices[v].y), qy / 2 + 1e-5) << s.name << " " << v;
            EXPECT_EQ(b.vertices[v].z, 0.0f);
        }
        EXPECT_EQ(b.position.x, s.atX);
        EXPECT_EQ(b.position.y, s.atY);
    }
    // the extremes of each axis land on ±127 exactly
    EXPECT_FLOAT_EQ(w.bodies[0].vertices[1].x, 60.0f);
    EXPECT_FLOAT_EQ(w.bodies[0].vertices[0].x, -60.0f);
    // Vertices follow the source order, outline, holes, then dots: indices 0 to 11 are the piece,
    // so 13 is the second dot, whose y of 44 is the body's largest.
    EXPECT_FLOAT_EQ(w.bodies[0].vertices[13].y, 44.0f);
    EXPECT_EQ(baked.bodies[0].scales[4], 0.0f);  // no negative y: multiplier 0
    EXPECT_EQ(baked.bodies[0].scales[2], 0.0f);  // z has no extent
    EXPECT_EQ(baked.bodies[0].scales[5], 0.0f);
    EXPECT_EQ(w.bodies[1].color.x, 0.5f);  // colour -1 as stored, read as entry 0
    // The blob has one leading byte, then for each body a three-byte header that opens with the
    // colour index, three bytes a vertex and three a face. With 14 vertices and 14 faces the
    // second body starts at 1 + 3 + 42 + 42 = 88.
    EXPECT_EQ(blob[1 + 0], 1);
    EXPECT_EQ(blob[1 + 3 + 3 * 14 + 3 * w.bodies[0].faceCount], -1);
}

// Checks the face lists twice: as baked, for their counts and index range, and as loaded, for
// winding, area and the mirrored faces of a double body.
TEST(bake, facesCoverEveryPieceWithOneWinding) {
    bakedWorld baked;
    std::string error;
    ASSERT_TRUE(bakeText(sample, baked, error)) << error;
    // ring: 12 piece points and 2 holes give 12 - 2 + 4 triangles; the dots add none
    EXPECT_EQ(baked.bodies[0].faces.size() / 3, 14u);
    EXPECT_EQ(baked.bodies[0].qx.size(), 14u);
    // pair, double: 2 × (7 - 2 × 2)
    EXPECT_EQ(baked.bodies[1].faces.size() / 3, 6u);
    for (const bakedBody& b : baked.bodies)
        for (int c : b.faces) {
            EXPECT_GE(c, 0);
            EXPECT_LT(c, (int)b.qx.size());
        }
    std::vector<signed char> blob = blobOf(baked);
    std::vector<float> scales;
    for (const bakedBody& b : baked.bodies) scales.insert(scales.end(), b.scales, b.scales + 6);
    // Two bodies at the origin. Vertices are loaded relative to their body's position, so
    // positions have no part in winding or area.
    std::vector<float> positions(6, 0.0f);
    world w;
    loadBodies(w, blob.data(), scales.data(), baked.palette.data(), positions.data());
    // single-sided: every triangle counter-clockwise, and their areas add up to the piece's
    sourceWorld source;
    // Areas are summed over the source's coordinates, which the face indices fit equally well, so
    // quantisation does not disturb the tight comparison below; the winding is tested on the
    // loaded, rounded vertices.
    ASSERT_TRUE(parseWorld("test.world", sample, source, error));
    const std::vector<point>& v = source.bodies[0].vertices;
    const body& ring = w.bodies[0];
    double area = 0;
    for (int f = 0; f < ring.faceCount; f++) {
        EXPECT_GT(turn(ring, ring.faces[f].a, ring.faces[f].b, ring.faces[f].c), 0) << "face " << f;
        point a = v[ring.faces[f].a], b = v[ring.faces[f].b], c = v[ring.faces[f].c];
        area += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        for (int c : {ring.faces[f].a, ring.faces[f].b, ring.faces[f].c})
            EXPECT_LT(c, 12) << "dots take no face";
    }
    // The outline is a 120 × 20 rectangle under a triangle 15.3 high, 2400 + 918 = 3318. The holes
    // are 70 and 30, which leaves 3218 for the faces to cover.
    double outline = 120 * 20 + 0.5 * 120 * 15.3, holes = 10 * 7 + 0.5 * 10 * 6;
    EXPECT_NEAR(area, outline - holes, 1e-9);
    // double: each triangle followed by its mirror
    const body& pair = w.bodies[1];
    // Steps by two because faces come in pairs: (a, b, c) and then (a, c, b), the same corners
    // wound the other way.
    for (int f = 0; f < pair.faceCount; f += 2) {
        EXPECT_GT(turn(pair, pair.faces[f].a, pair.faces[f].b, pair.faces[f].c), 0);
        EXPECT_EQ(pair.faces[f + 1].a, pair.faces[f].a);
        EXPECT_EQ(pair.faces[f + 1].b, pair.faces[f].c);
        EXPECT_EQ(pair.faces[f + 1].c, pair.faces[f].b);
    }
}

// A round letter: clipped at its source points, thin triangles fanning from the top edge into
// the counter turned over once their points were rounded to the body's quanta.
const char* roundLetter = R"(world letter
palette 0 0 0
body o colour 0 at 0 0
  outline -30.75 22.5  -30.1483 17.1595  -28.3733 12.0868  -25.514 7.5362  -21.7138 3.736
          -17.1632 0.8767  -12.0905 -0.8983  -6.75 -1.5  6.75 -1.5  12.0905 -0.8983
          17.1632 0.8767  21.7138 3.736  25.514 7.5362  28.3733 12.0868  30.1483 17.1595
          30.75 22.5  30.75 35.3  30.1483 40.6405  28.3733 45.7132  25.514 50.2638  21.7138 54.064
          17.1632 56.9233  12.0905 58.6983  6.75 59.3  -6.75 59.3  -12.0905 58.6983
          -17.1632 56.9233  -21.7138 54.064  -25.514 50.2638  -28.3733 45.7132  -30.1483 40.6405
          -30.75 35.3
  hole    -16.75 21.5  -16.2116 18.1008  -14.6492 15.0344  -12.2156 12.6008  -9.1492 11.0384
          -5.75 10.5  5.75 10.5  9.1492 11.0384  12.2156 12.6008  14.6492 15.0344  16.2116 18.1008
          16.75 21.5  16.75 36.3  16.2116 39.6992  14.6492 42.7656  12.2156 45.1992
          9.1492 46.7616  5.75 47.3  -5.75 47.3  -9.1492 46.7616  -12.2156 45.1992
          -14.6492 42.7656  -16.2116 39.6992  -16.75 36.3
)";

// The winding is measured on the vertices as loaded from the signed bytes, since a triangle that
// is counter-clockwise in the source can still flip when its corners move to the nearest step.
TEST(bake, noTriangleTurnsOverOnceRounded) {
    bakedWorld baked;
    std::string error;
    ASSERT_TRUE(bakeText(roundLetter, baked, error)) << error;
    std::vector<signed char> blob = blobOf(baked);
    const float* scales = baked.bodies[0].scales;
    const float origin[3] = {0, 0, 0};
    world w;
    loadBodies(w, blob.data(), scales, baked.palette.data(), origin);
    const body& o = w.bodies[0];
    // 32 outline points and 24 hole points give 56 - 2 + 2 × 1 = 56 triangles.
    ASSERT_EQ(o.faceCount, 56);
    for (int f = 0; f < o.faceCount; f++)
        EXPECT_GT(turn(o, o.faces[f].a, o.faces[f].b, o.faces[f].c), 0) << "face " << f;
}

// Calls triangulate directly, without parsing or quantising, so the areas are those of the given
// coordinates. The clockwise square shows that triangles come out counter-clockwise whichever way
// the outline runs.
TEST(bake, triangulatesConcaveOutlinesWithHoles) {
    // letter-like shapes: a U with notches, an E, and a frame with two holes side by side
    struct {
        const char* name;
        piece p;
        double area;
        // clang-format off
    } cases[] = {
        {"u", {0, {{0, 0}, {30, 0}, {30, 40}, {20, 40}, {20, 10}, {10, 10}, {10, 40}, {0, 40}}, {}, {}}, 30 * 40 - 10 * 30},
        {"e", {0, {{0, 0}, {20, 0}, {20, 4}, {4, 4}, {4, 8}, {15, 8}, {15, 12}, {4, 12}, {4, 16}, {20, 16}, {20, 20}, {0, 20}}, {}, {}},
         20 * 20 - 16 * 4 - 16 * 4 - 5 * 4},
        {"frame", {0, {{0, 0}, {50, 0}, {50, 20}, {0, 20}}, {{{5, 5}, {20, 5}, {20, 15}, {5, 15}}, {{30, 5}, {45, 5}, {45, 15}, {30, 15}}}, {}},
         50 * 20 - 2 * 150},
        {"clockwise", {0, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {}, {}}, 100},
    };
    // clang-format on
    for (auto& c : cases) {
        std::vector<int> corners;
        std::string error;
        ASSERT_TRUE(triangulate(c.p, corners, error)) << c.name << ": " << error;
        // Corner indices count through the outline first and then each hole in turn, so the points
        // are joined in that same order.
        std::vector<point> all = c.p.outline;
        for (auto& h : c.p.holes) all.insert(all.end(), h.begin(), h.end());
        // Each hole adds two triangles beyond its own points: the frame has 12 points and two
        // holes, 12 - 2 + 4 = 14.
        EXPECT_EQ(corners.size() / 3, all.size() - 2 + 2 * c.p.holes.size()) << c.name;
        double area = 0;
        for (size_t t = 0; t < corners.size(); t += 3) {
            point a = all[corners[t]], b = all[corners[t + 1]], d = all[corners[t + 2]];
            double twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            EXPECT_GT(twice, 0) << c.name << " triangle " << t / 3;
            area += twice / 2;
        }
        // Positive triangles of the right total area, together with the exact count, rule out gaps
        // and overlaps that the count alone would miss.
        EXPECT_NEAR(area, c.area, 1e-9) << c.name;
    }
}

// The largest value of each sign maps to 127 steps. With 50 on the positive side, 5 is 12.7 steps
// and rounds to 13; with -10 on the negative side, -2.5 is 31.75 steps and rounds to -32. A side
// without values gets multiplier 0, and q is replaced by each call.
TEST(bake, quantisesEachSideOnItsOwn) {
    std::vector<int> q;
    float positive, negative;
    quantiseAxis({-10, 0, 5, 50, -2.5}, positive, negative, q);
    EXPECT_EQ(positive, (float)(50.0 / 127));
    EXPECT_EQ(negative, (float)(-10.0 / 127));
    EXPECT_EQ(q, (std::vector<int>{-127, 0, 13, 127, -32}));
    quantiseAxis({3, 7}, positive, negative, q);
    EXPECT_EQ(negative, 0.0f);
    EXPECT_EQ(q, (std::vector<int>{54, 127}));
    quantiseAxis({0, 0}, positive, negative, q);
    EXPECT_EQ(positive, 0.0f);
    EXPECT_EQ(q, (std::vector<int>{0, 0}));
}

TEST(bake, faultySourcesNameTheirLine) {
    const std::string head = "world w\npalette 0 0 0\n";
    // In the rounding case the body spans 0 to 100, a quantum of about 0.787, so (50.2, 1.3) and
    // (50.1, 1.2) both land on step (64, 2): an outline that is sound as written touches itself
    // once baked.
    struct {
        std::string text, message;
        // clang-format off
    } cases[] = {
        {head + "body b colour 0 at 0 0\n  outline 0 0 1 0 1\n", "test.world:4: outline needs x y pairs"},
        {head + "body b colour 0 at 0 0\n  outline 0 0 1 0\n", "test.world:4: outline needs at least 3 points"},
        {head + "body b colour 0 at 0 0\n  hole 0 0 1 0 1 1\n", "test.world:4: a hole needs an outline before it"},
        {head + "body b colour 3 at 0 0\n  outline 0 0 1 0 1 1\n", "test.world:3: colour 3 is not in the palette"},
        {head + "body b colour -2 at 0 0\n", "test.world:3: the colour index is -1 or a palette index"},
        {head + "outline 0 0 1 0 1 1\n", "test.world:3: 'outline' before any body"},
        {head + "body b colour 0 at 0 0\n  spline 1 2\n", "test.world:4: unknown keyword 'spline'"},
        {head + "body b colour 0 at 0\n", "test.world:3: expected the position y at the end of the file"},
        {head + "body b colour 0 at 0 0\n  outline 0 0 20 0 0 10 10 12\n", "test.world:3: body 'b', piece 1: the outline crosses or touches itself"},
        {head + "body b colour 0 at 0 0\n  outline 0 0 10 0 10 10 0 10\n  hole 5 5 12 5 5 8\n", "test.world:3: body 'b', piece 1: hole 1 crosses or touches the outline"},
        {head + "body b colour 0 at 0 0\n  outline 0 0 10 0 10 10 0 10\n  hole 0 0 2 2 3 1\n", "test.world:3: body 'b', piece 1: hole 1 crosses or touches the outline"},
        {head + "body b colour 0 at 0 0\n  outline 0 0 1 0 2 0\n", "test.world:3: body 'b', piece 1: the outline has no area"},
        {head + "body b colour 0 at 0 0\n  outline 0 0 100 0 100 100 50.2 1.3 50.1 1.2 0 100\n",
         "test.world:3: body 'b', piece 1: once rounded to the body's quanta, the outline crosses or touches itself"},
        {head + "body b colour 0 at 0 0\n  outline 0 0 10 0 10 10\n  hole 20 20 30 20 30 30\n", "test.world:3: body 'b', piece 1: hole 1 lies outside its outline"},
        {head + "body b colour 0 at 0 0\n  raw x 1 2 y 1 2 z 0 0 scales 1 1 0 -1 -1 0 faces 0 1 2\n", "test.world:3: raw body: corner 2 is not below 2 vertices"},
        {head + "body b colour 0 at 0 0\n  raw x 1 200 y 1 2 z 0 0 scales 1 1 0 -1 -1 0 faces\n", "test.world:4: raw x values must be whole numbers in -127..127"},
        {"palette 0 0 0\n", "test.world:1: no 'world NAME' line"},
        {"world w\n", "test.world:1: no palette"},
        {head + "palette 1 1 1\n", "test.world:3: a second palette"},
        {head + "palette2 1\n", "test.world:3: unknown keyword 'palette2'"},
    };
    // clang-format on
    for (auto& c : cases) {
        bakedWorld baked;
        std::string error;
        EXPECT_FALSE(bakeText(c.text, baked, error)) << c.text;
        // Only the start of the error is compared, so a message may go on after the text given
        // here.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.text;
    }
}

// Vertex and face counts have to fit a signed byte, and each limit is passed on its own: first 128
// vertices, then a shape whose 66 vertices fit but whose mirrored faces do not.
TEST(bake, tooManyVerticesOrFacesForASignedByte) {
    std::string text = "world w\npalette 0 0 0\nbody big colour 0 at 0 0\n  outline";
    // The last angle is 127 × 0.049 = 6.22, just short of a full turn, so the outline stays a
    // simple convex ring and only its size is at fault.
    for (int i = 0; i < 128; i++)
        text +=
            " " + std::to_string(100 * std::cos(i * 0.049)) + " " + std::to_string(100 * std::sin(i * 0.049));
    bakedWorld baked;
    std::string error;
    EXPECT_FALSE(bakeText(text, baked, error));
    EXPECT_EQ(error, "test.world:3: body 'big' has 128 vertices, at most 127");

    // 66 points, double: 2 × 64 = 128 faces
    text = "world w\npalette 0 0 0\nbody big colour 0 at 0 0\n  double outline";
    for (int i = 0; i < 66; i++)
        text +=
            " " + std::to_string(100 * std::cos(i * 0.095)) + " " + std::to_string(100 * std::sin(i * 0.095));
    EXPECT_FALSE(bakeText(text, baked, error));
    EXPECT_EQ(error, "test.world:3: body 'big' has 128 faces, at most 127");
}

// The table opens with the number of cameras; each camera then has an eye group and a target
// group. A group is its key count plus one, followed by time, x, y, z for each key.
TEST(bake, camerasBecomeGroupsOfKeys) {
    std::vector<float> table;
    std::string error;
    ASSERT_TRUE(parseCameras("c.cams",
                             "camera 0\n eye 0 1 2 3\n eye 1600 4 5 6\n target 0 7 8 9\n"
                             "camera 1  # no target\n eye 0 1.5 2.5 3.5\n",
                             table, error))
        << error;
    // Two cameras; the first eye group has two keys and so opens with 3, the one-key groups open
    // with 2, and the missing target of camera 1 is a lone 1.
    EXPECT_EQ(table, (std::vector<float>{2, 3, 0, 1, 2, 3, 1600, 4,    5,    6, 2,
                                         0, 7, 8, 9, 2, 0, 1.5f, 2.5f, 3.5f, 1}));
    struct {
        const char* text;
        const char* message;
    } faults[] = {
        {"camera 1\n", "c.cams:1: cameras are numbered 0, 1, ... in order; expected camera 0"},
        {"eye 0 1 2 3\n", "c.cams:1: 'eye' before any camera"},
        {"camera 0\n eye 0 1 2\n", "c.cams:2: expected z at the end of the file"},
        {"camera 0\n eye 100 1 2 3\n eye 50 1 2 3\n", "c.cams:3: key times must not decrease within a group"},
        {"camera 0\n eye 0 1 2 3 4\n", "c.cams:2: a key is raw time, x, y, z: four numbers"},
        {"", "c.cams:1: no cameras"},
    };
    // table and error are reused from call to call, so each failure has to replace the last
    // message; here the whole text must match.
    for (auto& f : faults) {
        EXPECT_FALSE(parseCameras("c.cams", f.text, table, error)) << f.text;
        EXPECT_EQ(error, f.message) << f.text;
    }
}

}  // namespace
