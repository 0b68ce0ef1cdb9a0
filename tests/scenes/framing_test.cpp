// Every camera scene frames its world: sampled 20 times along the scene's window, with the real
// camera tracks and the block's own translations and turns, the eye stays outside every prism,
// never looks along the up axis, and the world's projected box covers a third of the view or more.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "anim/keyframedfloat.h"
#include "framing.h"
#include "show/show.h"
#include "world/content.h"
#include "world/world.h"

namespace {

const double cameraUnit = double(0.0021f);  // GL units per camera-table unit
const double minimumShare = 1.0 / 3;
const double minimumAngleToUp = 5;  // degrees; gluLookAt degenerates as the look nears (0, 0, 1)
const double nearPlane = 0.01;      // an eye closer than this to a prism cuts into it
const int rowsPerOrder = 64;
const int samples = 20;

// The block's transforms in front of the look-at, at scene time t and show time s.
typedef mat4 (*blockView)(float t, float s);

mat4 pushedTenth(float, float) { return translation(0, 0, 0.1f); }
mat4 slowTurn(float t, float) { return translation(0, 0, 0.1f) * turn(t * 0.4f, 0, 1, 0); }
mat4 pushedToViewer(float, float) { return translation(0, 0, 0.1f) * translation(0, 0, 1.2f); }
mat4 dolly(float t, float) { return translation(-0.1f, 0, t * 0.1f); }
mat4 plain(float, float) { return identityMatrix(); }
mat4 slideLeft(float t, float) { return translation(float(-0.1 + double(-t) * double(0.1f)), -0.0f, -0.2f); }
mat4 turnFromMinus70(float, float s) { return translation(0, 0, -0.2f) * turn(s * 20 - 70, 0, 1, 0); }
mat4 turnFromMinus50(float, float s) { return translation(0, 0, -0.2f) * turn(s * 20 - 50, 0, 1, 0); }

struct cameraScene {
    int worldIndex;
    int order, firstRow, lastRow;  // the rows the scene's test lets through
    int cameraIndex;
    blockView view;
    const char* what;
};

// The camera scenes of orders 4 to 12 as the director draws them.
const cameraScene scenes[] = {
    {0, 4, 0, 29, 0, pushedTenth, "world 0, the opening look"},
    {0, 4, 31, 63, 4, slowTurn, "world 0, slow turn about y"},
    {0, 5, 0, 29, 1, pushedTenth, "world 0, markers hidden"},
    {0, 5, 31, 63, 2, pushedToViewer, "world 0, pushed 1.2 toward the viewer"},
    {1, 6, 0, 29, 4, dolly, "world 1, reveal and dolly"},
    {1, 6, 31, 63, 7, plain, "world 1, camera 7"},
    {1, 7, 0, 29, 8, plain, "world 1, camera 8"},
    {1, 7, 31, 63, 9, plain, "world 1, camera 9"},
    {3, 10, 0, 63, 9, slideLeft, "world 3, slide to the left"},
    {3, 11, 0, 19, 7, plain, "world 3, camera 7"},
    {3, 11, 21, 39, 6, plain, "world 3, camera 6 on the origin"},
    {3, 11, 41, 63, 9, plain, "world 3, reveal"},
    {4, 12, 0, 29, 9, turnFromMinus70, "world 4, turn through camera 9"},
    {4, 12, 31, 63, 8, turnFromMinus50, "world 4, turn through camera 8"},
};

void PrintTo(const cameraScene& s, std::ostream* os) { *os << s.what; }

vec3 trackPoint(const keyframedfloat& x, const keyframedfloat& y, const keyframedfloat& z, float t) {
    return {valueAt(x, t) * cameraUnit, valueAt(y, t) * cameraUnit, valueAt(z, t) * cameraUnit};
}

class framing : public ::testing::TestWithParam<cameraScene> {};

TEST_P(framing, theWorldStaysInViewAndTheEyeOutsideIt) {
    const cameraScene& scene = GetParam();
    world w;
    const builtinWorld& c = sceneContent[scene.worldIndex];
    loadWorld(w, c.blob, c.scales, c.palette, c.positions);
    if (w.bodyCount == 0) GTEST_SKIP() << c.name << " is not authored";
    const camera& cam = w.cameras[scene.cameraIndex];

    // The scene restarts its world's clock on its first frame; it lasts until its last row ends.
    float start = float(scene.order * rowsPerOrder + scene.firstRow) * pulseUnit;
    float length = float(scene.lastRow - scene.firstRow + 1) * pulseUnit;
    for (int k = 0; k < samples; k++) {
        float t = length * 0.999f * float(k) / float(samples - 1);
        float showTime = start + t;
        vec3 eye = trackPoint(cam.eyeX, cam.eyeY, cam.eyeZ, t);
        vec3 target = trackPoint(cam.targetX, cam.targetY, cam.targetZ, t);
        mat4 view = scene.view(t, showTime) * lookAt(eye, target, {0, 0, 1});
        vec3 seen = eyeOf(view);
        std::string at = std::string(scene.what) + ", camera " + std::to_string(scene.cameraIndex) + ", at " +
                         std::to_string(t) + " s";

        EXPECT_GE(angleToUp(eye, target), minimumAngleToUp) << at;
        EXPECT_EQ(prismHolding(w, seen, nearPlane), -1)
            << at << ": the eye (" << seen.x << ", " << seen.y << ", " << seen.z << ") is inside a body";
        EXPECT_GE(viewShare(w, view), minimumShare) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(everyCameraScene, framing, ::testing::ValuesIn(scenes),
                         [](const ::testing::TestParamInfo<cameraScene>& info) {
                             const cameraScene& s = info.param;
                             return "order" + std::to_string(s.order) + "rows" + std::to_string(s.firstRow) +
                                    "camera" + std::to_string(s.cameraIndex);
                         });

// Camera 6 has no target keys: it looks at the origin.
TEST(framingCameras, cameraSixLooksAtTheOrigin) {
    world w;
    loadWorld(w, sceneContent[3].blob, sceneContent[3].scales, sceneContent[3].palette,
              sceneContent[3].positions);
    const camera& cam = w.cameras[6];
    EXPECT_EQ(cam.targetX.keyCount + cam.targetY.keyCount + cam.targetZ.keyCount, 0);
    for (float t : {0.0f, 1.0f, 2.2f}) {
        vec3 target = trackPoint(cam.targetX, cam.targetY, cam.targetZ, t);
        EXPECT_EQ(target.x, 0);
        EXPECT_EQ(target.y, 0);
        EXPECT_EQ(target.z, 0);
    }
}

// The measures themselves, on one square body of 100 × 100 blob units at the origin (0.4 GL
// units wide, half depth 0.07): each catches the fault it is there for.
class squareWorld : public ::testing::Test {
protected:
    world w;
    void SetUp() override {
        // one body, colour 0, four corners at ±50 blob units (quantised ±127), two triangles
        static const signed char blob[] = {1, 0, 4, 127, -127, -127, 127, 127, 127, -127, -127,
                                           0, 0, 0, 0,   2,    0,    1,   2,   0,   2,    3};
        static const float scales[] = {50.0f / 127, 50.0f / 127, 0, -50.0f / 127, -50.0f / 127, 0};
        static const float palette[] = {1, 1, 1};
        static const float positions[] = {0, 0, 0};
        loadWorld(w, blob, scales, palette, positions);
        ASSERT_EQ(w.bodyCount, 1);
    }
};

TEST_F(squareWorld, anEyeInsideTheSlabOverTheSquareIsInside) {
    struct {
        vec3 eye;
        int holder;
    } cases[] = {
        {{0, 0, 0}, 0},             // in the middle
        {{0.19, -0.19, 0.069}, 0},  // near a corner, just under the front face
        {{0, 0, 0.075}, 0},         // above the face but closer than the near plane
        {{0, 0, 0.09}, -1},         // well above
        {{0.21, 0, 0}, -1},         // beside the square, in its slab
        {{0, 0, -0.2}, -1},         // below
    };
    for (const auto& c : cases)
        EXPECT_EQ(prismHolding(w, c.eye, nearPlane), c.holder) << c.eye.x << " " << c.eye.y << " " << c.eye.z;
}

TEST_F(squareWorld, theShareShrinksWithDistanceAndVanishesBehindTheEye) {
    vec3 above{0, -0.05, 0.3};
    double nearShare = viewShare(w, lookAt(above, {0, 0, 0}, {0, 0, 1}));
    double farShare = viewShare(w, lookAt({0, -0.3, 3}, {0, 0, 0}, {0, 0, 1}));
    double awayShare = viewShare(w, lookAt(above, {0, -1, 0.6}, {0, 0, 1}));  // looking up and away
    EXPECT_GT(nearShare, 0.5);
    EXPECT_LT(farShare, 0.05);
    EXPECT_EQ(awayShare, 0);
}

TEST_F(squareWorld, eyeOfUndoesTheViewsTranslationsAndTurns) {
    vec3 eye{0.3, -0.4, 0.5};
    mat4 view = translation(0, 0, 0.1) * turn(30, 0, 1, 0) * lookAt(eye, {0, 0, 0}, {0, 0, 1});
    vec3 seen = eyeOf(view);
    vec3 back = transformPoint(view, seen);
    EXPECT_NEAR(back.x, 0, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);
    EXPECT_NEAR(back.z, 0, 1e-12);
    // pushing the view 0.1 toward the viewer moves the eye 0.1 toward what it looks at
    vec3 plainEye = eyeOf(lookAt(eye, {0, 0, 0}, {0, 0, 1}));
    vec3 pushedEye = eyeOf(translation(0, 0, 0.1) * lookAt(eye, {0, 0, 0}, {0, 0, 1}));
    double moved = std::sqrt(std::pow(pushedEye.x - plainEye.x, 2) + std::pow(pushedEye.y - plainEye.y, 2) +
                             std::pow(pushedEye.z - plainEye.z, 2));
    EXPECT_NEAR(moved, 0.1, 1e-12);
    EXPECT_LT(std::hypot(pushedEye.x, pushedEye.y), std::hypot(eye.x, eye.y));
}

TEST(framingAngles, aLookStraightDownIsParallelToUp) {
    EXPECT_NEAR(angleToUp({0, 0, 1}, {0, 0, 0}), 0, 1e-9);
    EXPECT_NEAR(angleToUp({0, 0, 1}, {1, 0, 1}), 90, 1e-9);
    EXPECT_NEAR(angleToUp({0, 0, 1}, {1, 0, 0}), 45, 1e-9);
}

}  // namespace
