// The built-in content as baked from world/content: sizes, ranges and the overlay frame's numbers.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "world/content.h"
#include "world/loader.h"
#include "world/world.h"

namespace {

// Checks the baked worlds from two sides: walk steps through a blob's raw bytes to count and
// range-check them, while other tests decode the same data with loadWorld or loadBodies and
// compare the result with known numbers. The table of sizes ties each world to its expected
// counts. The font shares its positions with scene 4, so wherever it is walked or loaded it is
// given sceneContent[4].positions. Each decoded world is local to one test or loop pass, so
// nothing carries over between them.
struct sizes {
    const builtinWorld* content;
    int bodies, vertices, faces;
    std::set<int> colours;  // colour indices as stored in the blob
    int bytes;
};

// Walks a blob's records without decoding: counts, colour indices and the bytes they take.
struct walked {
    int bodies = 0, vertices = 0, faces = 0, bytes = 0;
    std::set<int> colours;
    bool inRange = true;  // every quantised value in -127..127, every z 0, every corner below V
};

// The blob opens with the body count; each body is then a colour index, a vertex count v, 3v
// coordinates, a face count f and 3f corner numbers. That makes 1 + 3 × (bodies + vertices +
// faces) bytes: for the overlay, 1 + 3 × (1 + 28 + 24) = 160.
walked walk(const builtinWorld& c) {
    walked w;
    const signed char* p = c.blob;
    w.bodies = *p++;
    for (int i = 0; i < w.bodies; i++) {
        w.colours.insert(*p++);
        // Counts are signed bytes too, so one body can have at most 127 vertices and 127 faces.
        int v = *p++;
        w.vertices += v;
        for (int k = 0; k < 3 * v; k++, p++) {
            // A signed char cannot exceed 127, so -128 is the one value left to rule out.
            if (*p < -127) w.inRange = false;
            // Coordinates are stored by axis: v values of x, then v of y, then v of z. With v = 28
            // the z values are k = 56 to 83.
            if (k >= 2 * v && *p != 0) w.inRange = false;
        }
        int f = *p++;
        w.faces += f;
        for (int k = 0; k < 3 * f; k++, p++)
            if (*p < 0 || *p >= v) w.inRange = false;
        const float* s = c.scales + 6 * i;
        // Six scales per body: x, y, z for positive values, then x, y, z for negative ones. The
        // second three are stored as zero or negative numbers, hence the opposite comparisons.
        if (s[0] < 0 || s[1] < 0 || s[2] < 0 || s[3] > 0 || s[4] > 0 || s[5] > 0) w.inRange = false;
        // Positions are x, y, z triples in body order, so the caller must supply at least one
        // triple per body in the blob.
        if (c.positions[3 * i + 2] != 0) w.inRange = false;
    }
    w.bytes = (int)(p - c.blob);
    return w;
}

// The worlds as the show has them; a scene whose source is not authored yet bakes empty and is skipped.
const sizes shown[] = {
    {&overlayContent, 1, 28, 24, {0}, 160},
    {&glyphContent, 26, 734, 1396, {0}, 6469},
    {&sceneContent[0], 41, 557, 470, {0, 1, 2, 3}, 3205},
    {&sceneContent[1], 61, 757, 645, {-1, 0, 1, 2, 3, 4}, 4390},
    {&sceneContent[2], 37, 408, 331, {0, 1, 2, 3}, 2329},
    {&sceneContent[3], 25, 472, 420, {0, 1, 2, 3}, 2752},
    {&sceneContent[4], 47, 500, 410, {-1, 0, 1, 2}, 2872},
};

TEST(content, everyAuthoredWorldHasTheShowsSizes) {
    for (const sizes& s : shown) {
        if (s.content->blob[0] == 0) continue;
        // A shallow copy, so that the positions pointer can be replaced without touching the
        // shared content.
        builtinWorld c = *s.content;
        if (s.content == &glyphContent) c.positions = sceneContent[4].positions;
        walked w = walk(c);
        std::string name = s.content->name;
        EXPECT_EQ(w.bodies, s.bodies) << name;
        EXPECT_EQ(w.vertices, s.vertices) << name;
        EXPECT_EQ(w.faces, s.faces) << name;
        EXPECT_EQ(w.colours, s.colours) << name;
        EXPECT_EQ(w.bytes, s.bytes) << name;
        // The recorded length is checked apart from the walked one, as either could be wrong while
        // the other matches the table.
        EXPECT_EQ(s.content->blobBytes, s.bytes) << name;
    }
}

TEST(content, everyBlobKeepsTheFormatsLimits) {
    const builtinWorld* all[] = {&overlayContent,  &glyphContent,    &sceneContent[0], &sceneContent[1],
                                 &sceneContent[2], &sceneContent[3], &sceneContent[4]};
    for (const builtinWorld* c : all) {
        const builtinWorld& positioned = c == &glyphContent ? sceneContent[4] : *c;
        builtinWorld withPositions = *c;
        withPositions.positions = positioned.positions;
        walked w = walk(withPositions);
        EXPECT_TRUE(w.inRange) << c->name;
        EXPECT_EQ(w.bytes, c->blobBytes) << c->name;
        // Only the upper bound is tested: -1 is stored in scenes 1 and 4 and has to pass.
        for (int colour : w.colours) EXPECT_LT(colour, c->paletteEntries) << c->name;
        world loaded;
        // loadBodies returns where it stopped reading, so this shows that the real decoder
        // consumes exactly the recorded bytes, as walk does.
        EXPECT_EQ(loadBodies(loaded, c->blob, c->scales, c->palette, positioned.positions),
                  c->blob + c->blobBytes)
            << c->name;
    }
}

// Clipped outlines turn counter-clockwise seen from +z; in the font each triangle's second copy
// is the other winding.
TEST(content, everyClippedTriangleTurnsCounterClockwise) {
    const builtinWorld* clipped[] = {&glyphContent,    &sceneContent[0], &sceneContent[1],
                                     &sceneContent[2], &sceneContent[3], &sceneContent[4]};
    for (const builtinWorld* c : clipped) {
        world w;
        loadWorld(w, c->blob, c->scales, c->palette, sceneContent[4].positions);
        // Only the first of each pair of font triangles is tested, because its reversed copy would
        // give a negative turn.
        int step = c == &glyphContent ? 2 : 1;
        for (int i = 0; i < w.bodyCount; i++) {
            const body& b = w.bodies[i];
            for (int f = 0; f < b.faceCount; f += step) {
                const vertex &p = b.vertices[b.faces[f].a], &q = b.vertices[b.faces[f].b],
                             &r = b.vertices[b.faces[f].c];
                // Twice the signed area, positive for counter-clockwise: (0,0), (1,0), (0,1) gives
                // 1 × 1 - 0 × 0 = 1. Zero is accepted, so a triangle flattened to a line by
                // rounding still passes.
                double turn = (double)(q.x - p.x) * (r.y - p.y) - (double)(q.y - p.y) * (r.x - p.x);
                EXPECT_GE(turn, 0) << c->name << " body " << i << " face " << f;
            }
        }
    }
}

TEST(content, theOverlayFrameDecodesToItsBands) {
    world w;
    loadWorld(w, overlayContent.blob, overlayContent.scales, overlayContent.palette,
              overlayContent.positions);
    // The counts are asserted, not just expected, since the lines below index fixed bodies,
    // vertices and faces.
    ASSERT_EQ(w.bodyCount, 1);
    const body& b = w.bodies[0];
    ASSERT_EQ(b.vertexCount, 28);
    ASSERT_EQ(b.faceCount, 24);
    EXPECT_FLOAT_EQ(b.vertices[0].y, 60.0f);         // top edge, y = 127
    EXPECT_NEAR(b.vertices[14].y, -59.22f, 0.001f);  // bottom edge, y = -127
    EXPECT_NEAR(b.vertices[3].y, 45.35f, 0.01f);     // the top band's lower edge, y = 96
    EXPECT_NEAR(b.vertices[20].y, -44.77f, 0.01f);   // the bottom band's upper edge, y = -96
    // The y scales turn 127 into 127 × 0.472440958 = 60 and -127 into -127 × 0.466303945 = -59.22,
    // so the frame is slightly taller above its origin than below.
    const float scales[6] = {0.631339371f, 0.472440958f, 0.0f, -0.631339431f, -0.466303945f, 0.0f};
    for (int k = 0; k < 6; k++) EXPECT_EQ(overlayContent.scales[k], scales[k]) << k;
    EXPECT_FLOAT_EQ(b.vertices[8].x, 127 * 0.631339371f);
    // A negative value times its negative scale is positive, so the product is negated to land on
    // the left, at about -80.18.
    EXPECT_FLOAT_EQ(b.vertices[2].x, -(-127 * -0.631339431f));
    EXPECT_EQ(b.position.x, 0.3186f);
    EXPECT_EQ(b.position.y, -0.4261f);
    EXPECT_EQ(b.position.z, 0.0f);
    EXPECT_EQ(b.color.x, 0.0118f);
    // first, middle and last of the faces as given
    EXPECT_EQ(b.faces[0].a, 0);
    EXPECT_EQ(b.faces[0].b, 2);
    EXPECT_EQ(b.faces[0].c, 5);
    EXPECT_EQ(b.faces[12].a, 15);
    EXPECT_EQ(b.faces[12].b, 14);
    EXPECT_EQ(b.faces[12].c, 17);
    EXPECT_EQ(b.faces[23].a, 18);
    EXPECT_EQ(b.faces[23].b, 26);
    EXPECT_EQ(b.faces[23].c, 21);
    // The width is the right extent plus the left one, about 80.18 + 80.18 = 160.36 blob units.
    EXPECT_FLOAT_EQ(b.width, 127 * 0.631339371f + 127 * 0.631339431f);
}

TEST(content, theGlyphsHaveTheirWidthsAndStandOnTheBaseline) {
    const float widths[26] = {57.0f, 37.1f,  57.4f,    47.0f, 32.1449f, 29.4f, 61.6f,    42.7f,    11.2f,
                              31.3f, 43.15f, 27.7f,    69.7f, 47.3999f, 61.5f, 35.3f,    64.0828f, 38.05f,
                              37.2f, 32.7f,  39.7844f, 53.2f, 69.5481f, 52.7f, 46.1176f, 37.6001f};
    world w;
    loadWorld(w, glyphContent.blob, glyphContent.scales, glyphContent.palette, sceneContent[4].positions);
    ASSERT_EQ(w.bodyCount, 26);
    for (int g = 0; g < 26; g++) {
        const body& b = w.bodies[g];
        char letter = char('a' + g);
        // The extents start at 0, not at the first vertex, so a glyph lying wholly to one side of
        // x = 0 keeps one extent at 0 and fails the centring check.
        float left = 0, right = 0, bottom = 0, top = 0;
        for (int v = 0; v < b.vertexCount; v++) {
            left = std::min(left, b.vertices[v].x);
            right = std::max(right, b.vertices[v].x);
            bottom = std::min(bottom, b.vertices[v].y);
            top = std::max(top, b.vertices[v].y);
            EXPECT_EQ(b.vertices[v].z, 0.0f) << letter;
        }
        EXPECT_NEAR(b.width, widths[g], 0.001f) << letter;
        EXPECT_NEAR(left, -right, 0.001f) << letter << ": centred on x = 0";
        // The limits are 59.3 to 60.8 units for every letter but q, whose tail makes it 64 tall;
        // the odd last digits are a small allowance for float rounding.
        EXPECT_GE(top - bottom, letter == 'q' ? 63.99f : 59.299f) << letter;
        EXPECT_LE(top - bottom, letter == 'q' ? 64.01f : 60.801f) << letter;
        EXPECT_GE(bottom, letter == 'q' ? -4.701f : -1.501f) << letter;
        EXPECT_LE(top, 60.001f) << letter;
        // every triangle twice, the second in the other winding
        ASSERT_EQ(b.faceCount % 2, 0) << letter;
        for (int f = 0; f < b.faceCount; f += 2) {
            EXPECT_EQ(b.faces[f + 1].a, b.faces[f].a) << letter;
            // Swapping b and c while keeping a reverses the winding: 0, 1, 2 is followed by 0, 2,
            // 1.
            EXPECT_EQ(b.faces[f + 1].b, b.faces[f].c) << letter;
            EXPECT_EQ(b.faces[f + 1].c, b.faces[f].b) << letter;
        }
    }
}

TEST(content, theGlyphsReadTwentySixPositionsFromSceneFour) {
    EXPECT_EQ(glyphContent.blob[0], 26);
    // Compares the pointers, so an equal copy of the positions would not pass.
    EXPECT_EQ(glyphContent.positions, sceneContent[4].positions);
    world w;
    loadWorld(w, glyphContent.blob, glyphContent.scales, glyphContent.palette, sceneContent[4].positions);
    EXPECT_EQ(w.bodyCount, 26);
}

}  // namespace
