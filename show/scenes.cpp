// The world scenes of orders 4–13: five worlds, two orders each, cut between camera views on
// fixed rows, as the scene table below lays them out. Every block starts from the identity with
// culling, blending, texturing and depth test off.
#include "effects/effects.h"
#include "music/music.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "show/show.h"
#include "world/world.h"

#include <GL/gl.h>

// The darkening line grid behind the world, drifting up by 0.1 a second.
static void drawDriftingGrid(float drift) {
    glLoadIdentity();
    glTranslatef(0, 0, -1.3f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glTranslatef(0, drift, 0);
    drawEffects(showEffects, gridLines, 0);
    glEnable(GL_DEPTH_TEST);
}

// Where each scene puts its world before drawing it, from the matrix its block leaves.
static void asFound(const world&) {}
static void fromIdentity(const world&) { glLoadIdentity(); }
static void slowTurn(const world& w) {
    glRotatef((showTime - w.startTime) * 0.4f, 0, 1, 0);  // 0.4° a second
}
static void pushedForward(const world&) { glTranslatef(0, 0, 1.2f); }  // toward the viewer
static void dolly(const world& w) {
    glLoadIdentity();
    glTranslatef(-0.1f, 0, (showTime - w.startTime) * 0.1f);  // 0.1 a second
}
static void slideLeft(const world& w) {
    // 0.1 a second; the product and the sum in double, rounded.
    glTranslatef(float(-0.1 + double(w.startTime - showTime) * 0.1), -0.0f, -0.2f);
}
static void turnFrom70(const world&) {
    glLoadIdentity();
    glTranslatef(0, 0, -0.2f);
    glRotatef(showTime * 20 - 70, 0, 1, 0);  // 20° a second
}
static void turnFrom50(const world&) {
    glLoadIdentity();
    glTranslatef(0, 0, -0.2f);
    glRotatef(showTime * 20 - 50, 0, 1, 0);
}
static void spin(const world&) {
    glLoadIdentity();
    glTranslatef(0, 0, -0.8f);
    glRotatef(showTime * 60, 0, 1, 0);  // 60° a second
}

namespace {

const int toTheEnd = 1 << 30;  // a last row past every pattern's end
const int noCamera = -1;       // the world drawn in the view as placed, through no camera
const int keep = -1;           // a world's switch left as the scenes before left it

// What a scene's first frame does, once per run (its slot of onceFlags): restart the world's clock,
// so its camera paths run from time 0, and for a reveal also append three keys to its reveal track,
// so its bodies appear one after another over 1.9 s from that frame on.
enum firstframe { restarts, restartsAndReveals, noSetUp };
// When the scene sets its world's body style: before drawing, or after (its first frame then keeps
// the style it found).
enum stylewhen { beforeDrawing, afterDrawing };

// A world scene: a window of rows of one order, drawn through one camera of its world.
struct scene {
    int order;
    int firstRow, lastRow;
    int worldIndex;                 // into sceneWorlds
    int camera;                     // the world's camera, or noCamera
    onceslot slot;                  // of its first-frame set-up, or noSlot
    firstframe first;               // what that set-up does
    void (*place)(const world& w);  // the view, before drawing
    int style;                      // the world's bodyStyle
    stylewhen styleSet;
    int markers;   // the world's markersVisible, or keep
    int outlines;  // the world's outlinesVisible, or keep
};

// The scenes of orders 4–13 but the feedback and spin of orders 8–9, in the order the blocks test
// them. Row 30 (rows 20 and 40 in order 11) lies between two windows and draws no world.
// clang-format off
const scene scenes[] = {
//  order rows           world camera    slot           first frame         place          style               markers outlines
    // sceneWorlds[0], orders 4–5
    {4,   0, 29,         0,    0,        order4Early,   restarts,           asFound,       2, afterDrawing,    keep,   keep},
    {4,   31, toTheEnd,  0,    4,        order4Late,    restarts,           slowTurn,      0, beforeDrawing,   keep,   keep},
    {5,   0, 29,         0,    1,        order5Early,   restarts,           asFound,       1, beforeDrawing,   0,      keep},
    {5,   31, toTheEnd,  0,    2,        order5Late,    restarts,           pushedForward, 0, beforeDrawing,   1,      keep},
    // sceneWorlds[1], orders 6–7
    {6,   0, 29,         1,    4,        order6Early,   restartsAndReveals, dolly,         2, beforeDrawing,   keep,   keep},
    {6,   31, toTheEnd,  1,    7,        order6Late,    restarts,           asFound,       0, beforeDrawing,   keep,   keep},
    {7,   0, 29,         1,    8,        order7Early,   restarts,           asFound,       0, beforeDrawing,   keep,   keep},
    {7,   31, toTheEnd,  1,    9,        order7Late,    restarts,           asFound,       0, beforeDrawing,   keep,   keep},
    // sceneWorlds[3], orders 10–11
    {10,  0, toTheEnd,   3,    9,        order10,       restarts,           slideLeft,     4, beforeDrawing,   keep,   0},
    {11,  0, 19,         3,    7,        order11Early,  restarts,           fromIdentity,  0, beforeDrawing,   keep,   0},
    {11,  21, 39,        3,    6,        order11Middle, restarts,           fromIdentity,  0, beforeDrawing,   keep,   0},
    {11,  41, toTheEnd,  3,    9,        order11Late,   restartsAndReveals, fromIdentity,  2, beforeDrawing,   keep,   keep},
    // sceneWorlds[4], orders 12–13: two turning camera scenes, then two spins without a camera
    {12,  0, 29,         4,    9,        order12Early,  restarts,           turnFrom70,    5, beforeDrawing,   keep,   0},
    {12,  31, toTheEnd,  4,    8,        order12Late,   restarts,           turnFrom50,    5, beforeDrawing,   keep,   0},
    {13,  0, 29,         4,    noCamera, noSlot,        noSetUp,            spin,          0, beforeDrawing,   keep,   0},
    {13,  31, toTheEnd,  4,    noCamera, noSlot,        noSetUp,            spin,          5, beforeDrawing,   keep,   0},
};
// clang-format on

// Whether the scene's window is heard now.
bool heard(const scene& s) {
    if (musicOrder() != s.order) return false;
    int row = musicRow();
    return row >= s.firstRow && row <= s.lastRow;
}

void runScene(const scene& s) {
    world& w = sceneWorlds[s.worldIndex];
    if (s.first != noSetUp && firstTime(s.slot)) {
        restartClock(w, showTime);
        if (s.first == restartsAndReveals) {
            addKey(w.revealTrack, 0.0f, 0.0f);
            addKey(w.revealTrack, 0.0f, showTime);
            addKey(w.revealTrack, 1.0f, showTime + 1.9f);
        }
    }
    if (s.markers != keep) w.markersVisible = s.markers;
    if (s.outlines != keep) w.outlinesVisible = s.outlines;
    if (s.styleSet == beforeDrawing) w.bodyStyle = s.style;
    s.place(w);
    if (s.camera == noCamera)
        renderWorld(w, showTime);
    else
        renderWithCamera(w, showTime, s.camera);
    if (s.styleSet == afterDrawing) w.bodyStyle = s.style;
}

// Whether a block's scenes are alternatives, the first heard the only one drawn, or each is tested
// on its own. The two differ only when the position moves between two questions of one frame.
enum tested { firstHeardOnly, eachOnItsOwn };

// The scenes of one world whose windows are heard now, in table order.
void runScenes(int worldIndex, tested how) {
    for (const scene& s : scenes) {
        if (s.worldIndex != worldIndex || !heard(s)) continue;
        runScene(s);
        if (how == firstHeardOnly) return;
    }
}

}  // namespace

// Orders 4–5, sceneWorlds[0]: two grid layers, then four camera scenes, the first heard the only
// one drawn.
void worldZeroBlock() {
    drawDriftingGrid((showTime - 30) / 10 - 4);

    // A second grid layer, fixed.
    glLoadIdentity();
    glTranslatef(0, 0, -1.3f);
    glDisable(GL_DEPTH_TEST);
    drawEffects(showEffects, gridLines, 0);
    glEnable(GL_DEPTH_TEST);

    glLoadIdentity();
    glTranslatef(0, 0, 0.1f);  // the scenes are drawn on this translation
    runCues(cueWorldZero);
    runScenes(0, firstHeardOnly);
}

// Orders 6–7, sceneWorlds[1]: four camera scenes, each tested on its own; the dolly starts from the
// identity, the other three draw on the identity of the frame start.
void worldOneBlock() {
    runCues(cueWorldOne);
    runScenes(1, eachOnItsOwn);
}

// Order 8 draws sceneWorlds[2] into the feedback texture and shows it only as shifted strips;
// order 9 spins it, the markers counter-turned.
void worldTwoBlock() {
    world& w = sceneWorlds[2];
    runCues(cueWorldTwo);

    if (musicOrder() == 8) {
        // The square viewport stretches the 4:3 projection vertically.
        glViewport(0, 0, scaledPixels(1024), scaledPixels(1024));
        glLoadIdentity();
        glTranslatef(0, 0, -0.6f);
        glRotatef(showTime * 60, 0, 1, 0);
        renderWorld(w, showTime);

        // The written copy takes the lower-left 1024 × 1024 of the frame buffer (in picture pixels) into
        // the texture as RGB, of which the strips sample only rows 0-594 (v up to 0.58, with the linear
        // filter's neighbours): the rows above 768 are not on the screen at all. Copying rows 0-639
        // into the texture as it stands shows the same colours and spares the rest of the copy. The
        // texture's alpha is then the picture's instead of 1, and nothing reads it: the strips are
        // drawn without blending.
        readyForCopy();  // a multisampled drawable resolved first; nothing otherwise
        glBindTexture(GL_TEXTURE_2D, feedbackTexture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, scaledPixels(1024), scaledPixels(640));

        // The world stays only in the texture.
        glViewport(0, 0, scaledPixels(1024), scaledPixels(768));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                GL_STENCIL_BUFFER_BIT);  // stencil: as at frame start
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);

        const float stripShift =
            0.0108571425f;  // 0.076 / 7: each strip's slice starts this much further right
        beginOverlay();
        glLoadIdentity();
        if (musicRow() <= 27) drawFeedbackGrid(10, 0, stripShift, feedbackTexture);
        if (musicRow() >= 28 && musicRow() <= 62) drawFeedbackGrid(20, 0, stripShift, feedbackTexture);
        // row 63: no strips, only the clear colour under the effects and the frame
        endOverlay();
    }
    if (musicOrder() == 9) {
        glLoadIdentity();
        glTranslatef(0, 0.172f, -0.7f);
        // Reversed for rows 29–39: the angle jumps at rows 29 and 40.
        if (musicRow() >= 29 && musicRow() <= 39)
            spinRate = -60;
        else
            spinRate = 60;
        glRotatef(showTime * spinRate, 0, 1, 0);
        w.markerSpin = showTime * 60;  // cancels the spin at +60, doubles it at -60
        renderWorld(w, showTime);
    }
}

// Orders 10–11, sceneWorlds[3]: the drifting grid, then four camera scenes, each tested on its own.
void worldThreeBlock() {
    drawDriftingGrid((showTime - 70) / 10 - 4);
    glLoadIdentity();
    runCues(cueWorldThree);
    runScenes(3, eachOnItsOwn);
}

// Orders 12–13, sceneWorlds[4]: two turning camera scenes, then two spins without a camera, the
// first heard the only one drawn.
void worldFourBlock() {
    runCues(cueWorldFour);
    runScenes(4, firstHeardOnly);
}
