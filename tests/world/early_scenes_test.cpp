// Worlds 0 and 1 as the show needs them: their palettes to the digit, and title previews that show
// a good share of the picture.
#include <vector>

#include <gtest/gtest.h>

#include "world/content.h"
#include "world/world.h"

namespace {

struct paletteCase {
    int worldIndex;
    std::vector<float> rgb;  // r, g, b per colour index
};

const paletteCase palettes[] = {
    {0, {0.9765f, 1.0f, 0.7098f, 0.9765f, 1.0f, 0.7098f, 0.6039f, 0.0f, 0.5529f, 0.9961f, 0.4314f, 0.9255f}},
    {1,
     {0.9176f, 0.9294f, 0.0f, 1.0f, 1.0f, 1.0f, 0.4824f, 0.1373f, 0.4549f, 0.3686f, 0.9451f, 0.9255f, 0.3686f,
      0.9451f, 0.9255f}},
};

TEST(earlyScenes, palettesAreTheShowsToTheDigit) {
    for (const paletteCase& p : palettes) {
        const builtinWorld& c = sceneContent[p.worldIndex];
        ASSERT_EQ(c.paletteEntries * 3, int(p.rgb.size())) << c.name;
        for (size_t k = 0; k < p.rgb.size(); k++)
            EXPECT_EQ(c.palette[k], p.rgb[k]) << c.name << " float " << k;
    }
}

// Is the blob-unit point (x, y) on any piece of the world?
bool onAPiece(const world& w, float x, float y) {
    for (int i = 0; i < w.bodyCount; i++) {
        const body& b = w.bodies[i];
        for (int f = 0; f < b.faceCount; f++) {
            const vertex& p = b.vertices[b.faces[f].a];
            const vertex& q = b.vertices[b.faces[f].b];
            const vertex& r = b.vertices[b.faces[f].c];
            float px = p.x + b.position.x, py = p.y + b.position.y;
            float qx = q.x + b.position.x, qy = q.y + b.position.y;
            float rx = r.x + b.position.x, ry = r.y + b.position.y;
            float d1 = (qx - px) * (y - py) - (qy - py) * (x - px);
            float d2 = (rx - qx) * (y - qy) - (ry - qy) * (x - qx);
            float d3 = (px - rx) * (y - ry) - (py - ry) * (x - rx);
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
        }
    }
    return false;
}

struct previewCase {
    int worldIndex;
    float x, y;  // the title block's translation for this world; its depth is -0.2
};

// The title draws each world flat 0.2 in front of the eye, where the 90° view is 0.4 GL units
// high and 0.533 wide; the frame's black bands cover the top and bottom eighth of it.
TEST(earlyScenes, theTitlePreviewsShowAGoodShareOfThePicture) {
    const previewCase previews[] = {{1, 0.0f, 0.0f}, {0, -0.6f, 0.196f}};
    for (const previewCase& p : previews) {
        world w;
        const builtinWorld& c = sceneContent[p.worldIndex];
        loadWorld(w, c.blob, c.scales, c.palette, c.positions);
        int covered = 0, samples = 0;
        for (int i = 0; i < 64; i++)
            for (int j = 0; j < 36; j++) {
                float sx = -0.26667f + 0.53333f * (i + 0.5f) / 64;  // GL units on the preview's plane
                float sy = -0.175f + 0.35f * (j + 0.5f) / 36;
                samples++;
                covered += onAPiece(w, (sx - p.x) / w.scale, (sy - p.y) / w.scale);
            }
        EXPECT_GT(float(covered) / float(samples), 0.3f) << c.name;
    }
}

}  // namespace
