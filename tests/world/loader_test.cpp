// loadWorld over small hand-made blobs and camera tables.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "world/content.h"
#include "world/loader.h"
#include "world/world.h"

namespace {

// Two bodies: body 0 (colour -1) has three vertices and one face, body 1 (colour 1) one vertex, no face.
const signed char twoBodies[] = {
    2, -1, 3, /* x */ 0, 127, -127, /* y */ 127, 0,          -127,        /* z */ 0, 0,
    0, 1,  0, 2,         1,   1,    1,           /* x */ 64, /* y */ -64, /* z */ 0, 0,
};
const float twoScales[] = {
    0.5f, 0.25f, 0.0f, -0.75f, -0.125f, 0.0f,  // body 0: +x +y +z -x -y -z
    2.0f, 1.0f,  0.0f, -1.0f,  -3.0f,   0.0f,  // body 1
};
const float twoPalette[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
const float twoPositions[] = {1.0f, 2.0f, 0.0f, -3.0f, 4.5f, 0.0f};

// One camera: an eye group of two keys, then an empty target group.
const float oneCamera[] = {1.0f, 3.0f, 0.0f, 1.0f, 2.0f, 3.0f, 1600.0f, 4.0f, 5.0f, 6.0f, 1.0f, 99.0f};

// Nothing is allocated for none: new T[0] of these classes makes a block of its count word alone,
// handed back past its end, which leak checkers report as lost.
TEST(loader, aBodyWithoutFacesAndAWorldWithoutCamerasHoldNoArrays) {
    world w;
    loadBodies(w, twoBodies, twoScales, twoPalette, twoPositions);
    EXPECT_EQ(w.bodies[1].faceCount, 0);
    EXPECT_EQ(w.bodies[1].faces, nullptr);
    EXPECT_NE(w.bodies[0].faces, nullptr);
    const signed char noBodies[] = {0};
    world empty;
    loadBodies(empty, noBodies, twoScales, twoPalette, twoPositions);
    EXPECT_EQ(empty.bodies, nullptr);
    const float noCameras[] = {0.0f};
    loadCameras(empty, noCameras);
    EXPECT_EQ(empty.cameras, nullptr);
}

TEST(loader, decodesEachSideWithItsOwnMultiplier) {
    world w;
    const signed char* end = loadBodies(w, twoBodies, twoScales, twoPalette, twoPositions);
    EXPECT_EQ(end, twoBodies + sizeof twoBodies);  // 1 + (3 + 9 + 3) + (3 + 3 + 0)
    ASSERT_EQ(w.bodyCount, 2);
    const body& b = w.bodies[0];
    ASSERT_EQ(b.vertexCount, 3);
    struct {
        int v;
        float x, y;
    } cases[] = {
        {0, 0.0f, 127 * 0.25f},            // 0 decodes to 0 whatever the multiplier
        {1, 127 * 0.5f, 0.0f},             // 127 with a positive multiplier m: 127m
        {2, -127 * 0.75f, -127 * 0.125f},  // -127 with the negative-side multiplier -m: -127m
    };
    for (auto& c : cases) {
        EXPECT_EQ(b.vertices[c.v].x, c.x) << "vertex " << c.v;
        EXPECT_EQ(b.vertices[c.v].y, c.y) << "vertex " << c.v;
        EXPECT_EQ(b.vertices[c.v].z, 0.0f) << "vertex " << c.v;
    }
    ASSERT_EQ(b.faceCount, 1);
    EXPECT_EQ(b.faces[0].a, 0);
    EXPECT_EQ(b.faces[0].b, 2);
    EXPECT_EQ(b.faces[0].c, 1);
    EXPECT_EQ(w.bodies[1].vertices[0].x, 128.0f);
    EXPECT_EQ(w.bodies[1].vertices[0].y, -192.0f);  // -(-64 × -3)
    EXPECT_EQ(w.bodies[1].faceCount, 0);
}

TEST(loader, colourMinusOneTakesPaletteEntryZero) {
    world w;
    loadBodies(w, twoBodies, twoScales, twoPalette, twoPositions);
    EXPECT_EQ(w.bodies[0].color.x, 0.1f);
    EXPECT_EQ(w.bodies[0].color.y, 0.2f);
    EXPECT_EQ(w.bodies[0].color.z, 0.3f);
    EXPECT_EQ(w.bodies[1].color.x, 0.4f);
    EXPECT_EQ(w.bodies[1].color.z, 0.6f);
    EXPECT_EQ(w.bodies[1].position.x, -3.0f);
    EXPECT_EQ(w.bodies[1].position.y, 4.5f);
    EXPECT_EQ(w.bodies[1].position.z, 0.0f);
}

TEST(loader, widthMeasuresFromZero) {
    // x of the vertices (blob units, multiplier 1 each side) and the width the body must get
    struct {
        std::vector<signed char> x;
        float width;
    } cases[] = {
        {{10, 30, 50}, 50.0f},  // all positive: 50, not 40
        {{-20, -5}, 20.0f},     // all negative
        {{-20, 35, 0}, 55.0f},  // both sides
        {{}, 0.0f},             // no vertices
    };
    const float unit[] = {1, 1, 0, -1, -1, 0};
    const float grey[] = {0.5f, 0.5f, 0.5f};
    const float origin[] = {0, 0, 0};
    for (auto& c : cases) {
        signed char v = (signed char)c.x.size();
        std::vector<signed char> blob = {1, 0, v};
        blob.insert(blob.end(), c.x.begin(), c.x.end());
        blob.insert(blob.end(), 2 * c.x.size(), 0);  // y and z
        blob.push_back(0);
        world w;
        EXPECT_EQ(loadBodies(w, blob.data(), unit, grey, origin), blob.data() + blob.size());
        EXPECT_EQ(w.bodies[0].width, c.width) << c.x.size() << " vertices";
    }
}

TEST(loader, depthBiasIsTheSineOverAHundred) {
    std::vector<signed char> blob = {5};
    for (int i = 0; i < 5; i++) blob.insert(blob.end(), {0, 0, 0});
    std::vector<float> scales(30, 0.0f), positions(15, 0.0f);
    const float grey[] = {0.5f, 0.5f, 0.5f};
    world w;
    loadBodies(w, blob.data(), scales.data(), grey, positions.data());
    ASSERT_EQ(w.bodyCount, 5);
    EXPECT_EQ(w.bodies[0].depthBias, 0.0f);
    EXPECT_NEAR(w.bodies[1].depthBias, 0.0084147f, 1e-7);
    EXPECT_NEAR(w.bodies[2].depthBias, 0.0090930f, 1e-7);
    for (int i = 0; i < 5; i++) EXPECT_EQ(w.bodies[i].depthBias, (float)(std::sin((double)i) / 100.0)) << i;
}

TEST(loader, anEmptyTargetGroupConsumesNoKeyFloats) {
    world w;
    const float* end = loadCameras(w, oneCamera);
    EXPECT_EQ(end, oneCamera + 11);  // the trailing 99 is not read
    ASSERT_EQ(w.cameraCount, 1);
    const camera& c = w.cameras[0];
    ASSERT_EQ(c.eyeX.keyCount, 2);
    EXPECT_EQ(c.eyeX.times[0], 0.0f);
    EXPECT_EQ(c.eyeX.times[1], (1.0f + 1600.0f) / 2000.0f);  // key k at (k + raw) / 2000
    EXPECT_EQ(c.eyeX.values[1], 4.0f);
    EXPECT_EQ(c.eyeY.values[0], 2.0f);
    EXPECT_EQ(c.eyeZ.values[1], 6.0f);
    EXPECT_EQ(c.targetX.keyCount, 0);
    EXPECT_EQ(c.targetY.keyCount, 0);
    EXPECT_EQ(c.targetZ.keyCount, 0);
}

TEST(loader, anEmptyWorldStillBuildsTheSharedCameras) {
    const signed char empty[] = {0};
    const float none[] = {0, 0, 0};
    world w;
    loadWorld(w, empty, none, none, none);
    EXPECT_EQ(w.bodyCount, 0);
    EXPECT_EQ(w.cameraCount, 10);
    EXPECT_EQ(w.cameras[0].eyeX.keyCount, 11);
}

TEST(loader, theBuiltInCameraTableIsReadToItsLastFloat) {
    world w;
    EXPECT_EQ(loadCameras(w, cameraTable), cameraTable + cameraTableFloats);
    ASSERT_EQ(w.cameraCount, 10);
    // eye keys, target keys, time of the last target key
    struct {
        int eye, target;
        float lastTarget;
    } cases[] = {{11, 2, 4.0005f}, {11, 2, 8.0005f}, {11, 2, 8.0005f}, {11, 0, 0},      {11, 2, 8.0005f},
                 {11, 0, 0},       {11, 0, 0},       {11, 2, 8.0005f}, {8, 2, 5.1205f}, {8, 2, 5.1205f}};
    for (int i = 0; i < 10; i++) {
        const camera& c = w.cameras[i];
        EXPECT_EQ(c.eyeX.keyCount, cases[i].eye) << "camera " << i;
        EXPECT_EQ(c.eyeZ.keyCount, cases[i].eye) << "camera " << i;
        EXPECT_EQ(c.targetY.keyCount, cases[i].target) << "camera " << i;
        for (int k = 0; k < c.eyeX.keyCount; k++)
            EXPECT_EQ(c.eyeX.times[k], ((float)k + 1600.0f * k) / 2000.0f) << "camera " << i << " key " << k;
        if (cases[i].target) {
            EXPECT_EQ(c.targetX.times[1], cases[i].lastTarget) << "camera " << i;
        }
    }
    EXPECT_EQ(w.cameras[0].eyeX.times[10], 8.005f);
    EXPECT_EQ(w.cameras[8].eyeX.times[7], 5.6035f);
}

TEST(loader, theTellingCameraRows) {
    world w;
    loadCameras(w, cameraTable);
    const camera& c0 = w.cameras[0];
    EXPECT_EQ(c0.eyeX.values[0], 161.8741f);
    EXPECT_EQ(c0.eyeY.values[0], -170.1624f);
    EXPECT_EQ(c0.eyeZ.values[0], 119.7051f);
    EXPECT_EQ(c0.targetX.values[0], 119.0748f);
    EXPECT_EQ(c0.targetY.values[0], -55.6903f);
    EXPECT_EQ(c0.targetZ.values[0], 9.5252f);
    EXPECT_EQ(c0.eyeX.times[1], 0.8005f);
    EXPECT_EQ(c0.eyeX.values[1], 140.7242f);
    EXPECT_EQ(c0.eyeY.values[1], -164.5769f);
    EXPECT_EQ(c0.eyeZ.values[1], 185.6080f);
    const camera& c2 = w.cameras[2];
    EXPECT_EQ(c2.eyeX.values[0], 2.5208f);
    EXPECT_EQ(c2.eyeY.values[0], -102.3157f);
    EXPECT_EQ(c2.eyeZ.values[0], 990.5321f);
    EXPECT_EQ(c2.eyeX.times[10], 8.005f);
    EXPECT_EQ(c2.eyeX.values[10], 5.5284f);
    EXPECT_EQ(c2.eyeY.values[10], -74.5228f);
    EXPECT_EQ(c2.eyeZ.values[10], 299.9808f);
}

}  // namespace
