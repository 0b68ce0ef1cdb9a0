// Scene worlds 2, 3 and 4 as baked: their palettes, the extent the shared cameras frame, every
// piece showing in the picture, and the title previews of worlds 3 and 2.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "show/show.h"
#include "tests/support/offscreen_gl.h"
#include "world/content.h"
#include "world/world.h"

namespace {

world& loaded(int index) {
    static world worlds[5];
    static bool done[5];
    if (!done[index]) {
        const builtinWorld& c = sceneContent[index];
        loadWorld(worlds[index], c.blob, c.scales, c.palette, c.positions);
        done[index] = true;
    }
    return worlds[index];
}

struct point {
    float x, y;
};

// Vertex j of body b in blob units, the body's offset added.
point corner(const body& b, int j) {
    return {b.vertices[j].x + b.position.x, b.vertices[j].y + b.position.y};
}

bool insideTriangle(point p, point a, point b, point c) {
    auto side = [](point p, point q, point r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

bool covers(const body& b, point p) {
    for (int f = 0; f < b.faceCount; f++)
        if (insideTriangle(p, corner(b, b.faces[f].a), corner(b, b.faces[f].b), corner(b, b.faces[f].c)))
            return true;
    return false;
}

// Calls f with every point of a grid of the given spacing that lies on body b.
template <class visit>
void forEachSample(const body& b, float spacing, visit f) {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int j = 0; j < b.vertexCount; j++) {
        point p = corner(b, j);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    for (float y = y0; y <= y1; y += spacing)
        for (float x = x0; x <= x1; x += spacing)
            if (covers(b, {x, y})) f(point{x, y});
}

// The share of body i's area that a viewer sees head-on: the prism with the larger half depth
// (depthBias + 0.07) lies nearer from either side, so nearer bodies hide what they overlap.
// Sampled on a half-unit grid.
float visibleShare(const world& w, int i) {
    const body& b = w.bodies[i];
    int inside = 0, seen = 0;
    forEachSample(b, 0.5f, [&](point p) {
        inside++;
        bool hidden = false;
        for (int k = 0; k < w.bodyCount && !hidden; k++)
            hidden = k != i && w.bodies[k].depthBias > b.depthBias && covers(w.bodies[k], p);
        seen += !hidden;
    });
    return inside == 0 ? 0.0f : float(seen) / float(inside);
}

struct paletteCase {
    int world;
    std::vector<float> rgb;  // r, g, b per colour index
};

const paletteCase palettes[] = {
    {2, {0.7961f, 0.9569f, 0.3686f, 0.4471f, 0.5176f, 0.2941f, 0.3922f, 0.8980f, 0.1451f, 1.0f, 1.0f, 1.0f}},
    {3, {0.9608f, 0.7608f, 0.4392f, 1.0f, 1.0f, 1.0f, 0.8980f, 0.5804f, 0.2941f, 0.9020f, 0.4824f, 0.3686f}},
    {4, {0.9804f, 0.9804f, 0.9804f, 0.5686f, 0.6431f, 0.2745f, 0.9608f, 0.4863f, 0.3569f}},
};

TEST(lateScenes, palettesAreTheShowsToTheDigit) {
    for (const paletteCase& p : palettes) {
        const builtinWorld& c = sceneContent[p.world];
        ASSERT_EQ(c.paletteEntries * 3, int(p.rgb.size())) << c.name;
        for (size_t k = 0; k < p.rgb.size(); k++)
            EXPECT_EQ(c.palette[k], p.rgb[k]) << c.name << " float " << k;
    }
}

// Each world within the extent its scenes frame, in blob units: world 2 within the rows the
// feedback strips of order 8 show (y up to 24 at its 0.6 from the eye, so the star is not cut
// off); world 3 a panorama wide enough for the slide of order 10 to keep finding harbour on the
// right; world 4 within what order 13 can turn 0.8 in front of the eye without reaching it (its x;
// the turn leaves y as it is).
TEST(lateScenes, everyVertexLiesInTheFramedExtent) {
    struct extent {
        int world;
        float left, right, bottom, top;
    } extents[] = {
        {2, -195, 195, -155, 30},
        {3, -215, 350, -105, 62},
        {4, -190, 190, -200, 210},
    };
    for (const extent& e : extents) {
        const world& w = loaded(e.world);
        ASSERT_GT(w.bodyCount, 0) << e.world;
        for (int i = 0; i < w.bodyCount; i++)
            for (int j = 0; j < w.bodies[i].vertexCount; j++) {
                point p = corner(w.bodies[i], j);
                std::string at = "world " + std::to_string(e.world) + " body " + std::to_string(i) +
                                 " vertex " + std::to_string(j);
                EXPECT_GE(p.x, e.left) << at;
                EXPECT_LE(p.x, e.right) << at;
                EXPECT_GE(p.y, e.bottom) << at;
                EXPECT_LE(p.y, e.top) << at;
                EXPECT_EQ(w.bodies[i].vertices[j].z, 0.0f);
            }
    }
}

// Order 8 turns world 2 0.6 in front of the eye and order 9 0.7: the pieces near eye height (the
// fir, the moon, the flakes; the drift and the hills lie well below it) stay 0.1 or more away from
// the eye however the world is turned.
TEST(lateScenes, worldTwoTurnsClearOfTheEye) {
    const world& w = loaded(2);
    for (int i = 0; i < w.bodyCount; i++)
        for (int j = 0; j < w.bodies[i].vertexCount; j++) {
            point p = corner(w.bodies[i], j);
            for (float lift : {0.0f, 0.172f}) {  // order 9 draws it 0.172 higher
                float y = p.y * worldScale + lift;
                if (std::fabs(y) > 0.1f) continue;
                EXPECT_LE(std::fabs(p.x) * worldScale, 0.6f - 0.1f) << "body " << i << " vertex " << j;
            }
        }
}

// World 2 is only seen turning about the y axis through the origin: it turns about its middle.
TEST(lateScenes, worldTwoTurnsAboutItsMiddle) {
    const world& w = loaded(2);
    float x0 = 1e9f, x1 = -1e9f;
    double area = 0, moment = 0;
    for (int i = 0; i < w.bodyCount; i++) {
        const body& b = w.bodies[i];
        for (int j = 0; j < b.vertexCount; j++)
            x0 = std::min(x0, corner(b, j).x), x1 = std::max(x1, corner(b, j).x);
        for (int f = 0; f < b.faceCount; f++) {
            point a = corner(b, b.faces[f].a), q = corner(b, b.faces[f].b), c = corner(b, b.faces[f].c);
            double s = std::fabs((q.x - a.x) * (c.y - a.y) - (q.y - a.y) * (c.x - a.x)) / 2;
            area += s;
            moment += s * (a.x + q.x + c.x) / 3;
        }
    }
    EXPECT_NEAR(x0 + x1, 0.0f, 2.0f);
    EXPECT_NEAR(moment / area, 0.0, 0.02 * (x1 - x0));  // the middle of its area within 2 % of its width
}

// Whether body i has a twin: another body with the same offset and corners, drawn twice so that
// the pulsing style, which scales the two out of step, always shows one of them at a good size.
bool hasTwin(const world& w, int i) {
    const body& b = w.bodies[i];
    for (int k = 0; k < w.bodyCount; k++) {
        const body& o = w.bodies[k];
        if (k == i || o.vertexCount < 3 || o.position.x != b.position.x || o.position.y != b.position.y)
            continue;
        // the outline's corners: the first vertices of both (a twin may have a hole the other lacks)
        int n = std::min(b.vertexCount, o.vertexCount), same = 0;
        for (int j = 0; j < n; j++)
            same += std::fabs(o.vertices[j].x - b.vertices[j].x) < 0.5f &&
                    std::fabs(o.vertices[j].y - b.vertices[j].y) < 0.5f;
        if (same >= n / 2) return true;
    }
    return false;
}

// Head-on, every piece shows: none lies wholly, or nearly, under pieces that are nearer, but for
// the twin of a piece drawn twice.
TEST(lateScenes, everyBodyShowsHeadOn) {
    for (int index : {2, 3, 4}) {
        const world& w = loaded(index);
        for (int i = 0; i < w.bodyCount; i++) {
            if (w.bodies[i].faceCount == 0 || hasTwin(w, i)) continue;
            EXPECT_GE(visibleShare(w, i), 0.25f) << "world " << index << " body " << i;
        }
    }
}

// World 4's pool is drawn twice, water and rim each in two bodies a quarter turn apart: in the
// pulsing style body k scales by |sin(5t + k)| + 0.2, so the larger of a pair is never below
// 0.2 + sin(45 degrees), and the pool shows at nine tenths of its size or more.
TEST(lateScenes, thePoolIsDrawnTwiceAQuarterTurnApart) {
    const world& w = loaded(4);
    const double pi = 3.14159265358979;
    int twins = 0;
    for (int i = 0; i < w.bodyCount; i++)
        for (int k = i + 1; k < w.bodyCount; k++) {
            const body &a = w.bodies[i], &b = w.bodies[k];
            if (a.vertexCount < 12 || a.vertexCount != b.vertexCount || a.position.x != b.position.x)
                continue;
            bool same = true;
            for (int j = 0; j < a.vertexCount && same; j++)
                same = std::fabs(a.vertices[j].x - b.vertices[j].x) < 0.5f;
            if (!same) continue;
            twins++;
            double apart = std::fmod(double(k - i), pi);
            EXPECT_NEAR(apart, pi / 2, 0.2) << "bodies " << i << " and " << k;
            double least = 1;
            for (double t = 0; t < pi; t += 0.01)
                least =
                    std::min(least, std::max(std::fabs(std::sin(t + i)), std::fabs(std::sin(t + k))) + 0.2);
            EXPECT_GE(least, 0.85) << "bodies " << i << " and " << k;
        }
    EXPECT_EQ(twins, 2) << "the water and the rim";
}

// Two pieces that overlap are ordered by the depth buffer alone: their half depths must differ
// by more than it resolves at the distances the show sees them from (about 2.5 GL units with the
// near plane at 0.01 and 24 depth bits), or they flicker through each other.
TEST(lateScenes, overlappingBodiesLieAtDistinctDepths) {
    const float leastGap = 0.00005f;  // GL units of half depth
    for (int index : {2, 3, 4}) {
        const world& w = loaded(index);
        for (int i = 0; i < w.bodyCount; i++)
            for (int k = i + 1; k < w.bodyCount; k++) {
                if (std::fabs(w.bodies[i].depthBias - w.bodies[k].depthBias) >= leastGap) continue;
                int shared = 0;
                forEachSample(w.bodies[i], 0.25f, [&](point p) { shared += covers(w.bodies[k], p); });
                EXPECT_EQ(shared, 0) << "world " << index << " bodies " << i << " and " << k;
            }
    }
}

// The title draws a world flat in light grey at its order's translation, between the black
// bands of the frame world: the preview must show in the frame, not fall off its edge.
struct previewCase {
    int world;
    float tx, ty;
    float least, most;  // share of the frame between the bands that the preview covers
};

const previewCase previews[] = {
    {3, 0.52f, 0.0f, 0.1f, 0.6f},   // order 0: the lighthouse and the rocks at the left
    {2, -0.3f, 0.28f, 0.1f, 0.8f},  // order 1: the fir's lower right, the drift and a young fir
};

TEST(lateScenes, titlePreviewsShowInTheFrame) {
    useOffscreenGl();
    static bool prepared = false;
    if (!prepared) startShow("");  // on the scripted music
    prepared = true;
    for (const previewCase& p : previews) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glLoadIdentity();
        glTranslatef(p.tx, p.ty, -0.2f);
        glColor3f(0.8f, 0.8f, 0.8f);
        drawFlat(sceneWorlds[p.world]);
        glLoadIdentity();
        glColor3f(0, 0, 0);
        glTranslatef(-0.00124f, 0, -0.2372f);
        drawFlat(overlayWorld);
        std::vector<unsigned char> rgb(1024 * 768 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int lit = 0;
        for (size_t k = 0; k < rgb.size(); k += 3) lit += rgb[k] > 150;
        float share = float(lit) / (1024.0f * 768.0f * 0.75f);  // the bands take about a quarter
        EXPECT_GE(share, p.least) << "world " << p.world;
        EXPECT_LE(share, p.most) << "world " << p.world;
    }
}

}  // namespace
