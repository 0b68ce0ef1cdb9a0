// The world scenes of orders 4–13: five worlds, two orders each, cut between camera views on
// fixed rows. Row 30 (rows 20 and 40 in order 11) falls between two scenes' windows and draws no
// world. Every block starts from the identity with culling, blending, texturing and depth test off.
//
// A scene's first frame restarts its world's clock, so its camera paths run from time 0; the
// reveal scenes also append three keys to the world's reveal track, so its bodies appear one after
// another over 1.9 s from that frame on.
#include "effects/effects.h"
#include "music/music.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "show/show.h"
#include "world/world.h"

#include <GL/gl.h>

static void restart(world& w) { restartClock(w, showTime); }

static void appendRevealKeys(world& w) {
    addKey(w.revealTrack, 0.0f, 0.0f);
    addKey(w.revealTrack, 0.0f, showTime);
    addKey(w.revealTrack, 1.0f, showTime + 1.9f);
}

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

// Orders 4–5, sceneWorlds[0]: four camera scenes, the first one matching wins.
void worldZeroBlock() {
    world& w = sceneWorlds[0];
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

    if (musicRow() <= 29 && musicOrder() == 4) {
        if (firstTime(4)) restart(w);
        renderWithCamera(w, showTime, 0);
        w.bodyStyle = 2;  // after drawing: the scene's first frame keeps the style it found
    } else if (musicRow() > 30 && musicOrder() == 4) {
        if (firstTime(5)) restart(w);
        w.bodyStyle = 0;
        glRotatef((showTime - w.startTime) * 0.4f, 0, 1, 0);  // a slow turn, 0.4° a second
        renderWithCamera(w, showTime, 4);
    } else if (musicRow() <= 29 && musicOrder() == 5) {
        if (firstTime(6)) restart(w);
        w.markersVisible = 0;
        w.bodyStyle = 1;
        renderWithCamera(w, showTime, 1);
    } else if (musicRow() > 30 && musicOrder() == 5) {
        w.markersVisible = 1;
        if (firstTime(7)) restart(w);
        glTranslatef(0, 0, 1.2f);  // pushed toward the viewer
        w.bodyStyle = 0;
        renderWithCamera(w, showTime, 2);
    }
}

// Orders 6–7, sceneWorlds[1]: four camera scenes, each tested on its own.
void worldOneBlock() {
    world& w = sceneWorlds[1];
    runCues(cueWorldOne);

    if (musicRow() <= 29 && musicOrder() == 6) {
        if (firstTime(8)) {
            restart(w);
            appendRevealKeys(w);
        }
        glLoadIdentity();
        glTranslatef(-0.1f, 0, (showTime - w.startTime) * 0.1f);  // a dolly of 0.1 a second
        w.bodyStyle = 2;
        renderWithCamera(w, showTime, 4);
    }
    // The other three draw on the identity of the frame start.
    if (musicRow() > 30 && musicOrder() == 6) {
        if (firstTime(9)) restart(w);
        w.bodyStyle = 0;
        renderWithCamera(w, showTime, 7);
    }
    if (musicRow() <= 29 && musicOrder() == 7) {
        if (firstTime(10)) restart(w);
        w.bodyStyle = 0;
        renderWithCamera(w, showTime, 8);
    }
    if (musicRow() > 30 && musicOrder() == 7) {
        if (firstTime(11)) restart(w);
        w.bodyStyle = 0;
        renderWithCamera(w, showTime, 9);
    }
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
    world& w = sceneWorlds[3];
    drawDriftingGrid((showTime - 70) / 10 - 4);
    glLoadIdentity();
    runCues(cueWorldThree);

    if (musicOrder() == 10) {
        if (firstTime(13)) restart(w);
        // A slide to the left of 0.1 a second; the product and the sum in double, rounded.
        glTranslatef(float(-0.1 + double(w.startTime - showTime) * 0.1), -0.0f, -0.2f);
        w.bodyStyle = 4;
        w.outlinesVisible = 0;
        renderWithCamera(w, showTime, 9);
    }
    if (musicOrder() == 11 && musicRow() <= 19) {
        if (firstTime(14)) restart(w);
        glLoadIdentity();
        w.bodyStyle = 0;
        w.outlinesVisible = 0;
        renderWithCamera(w, showTime, 7);
    }
    if (musicOrder() == 11 && musicRow() > 20 && musicRow() <= 39) {
        if (firstTime(15)) restart(w);
        glLoadIdentity();
        w.bodyStyle = 0;
        w.outlinesVisible = 0;
        renderWithCamera(w, showTime, 6);
    }
    if (musicOrder() == 11 && musicRow() > 40) {
        if (firstTime(16)) {
            restart(w);
            appendRevealKeys(w);
        }
        glLoadIdentity();
        w.bodyStyle = 2;  // outlines stay off
        renderWithCamera(w, showTime, 9);
    }
}

// Orders 12–13, sceneWorlds[4]: two turning camera scenes, then two spins without a camera;
// the first one matching wins.
void worldFourBlock() {
    world& w = sceneWorlds[4];
    runCues(cueWorldFour);

    if (musicOrder() == 12 && musicRow() <= 29) {
        if (firstTime(17)) restart(w);
        glLoadIdentity();
        glTranslatef(0, 0, -0.2f);
        glRotatef(showTime * 20 - 70, 0, 1, 0);
        w.bodyStyle = 5;
        w.outlinesVisible = 0;
        renderWithCamera(w, showTime, 9);
    } else if (musicOrder() == 12 && musicRow() > 30) {
        if (firstTime(18)) restart(w);
        glLoadIdentity();
        glTranslatef(0, 0, -0.2f);
        glRotatef(showTime * 20 - 50, 0, 1, 0);
        w.bodyStyle = 5;
        w.outlinesVisible = 0;
        renderWithCamera(w, showTime, 8);
    } else if (musicOrder() == 13 && musicRow() <= 29) {
        glLoadIdentity();
        glTranslatef(0, 0, -0.8f);
        glRotatef(showTime * 60, 0, 1, 0);
        w.bodyStyle = 0;
        w.outlinesVisible = 0;
        renderWorld(w, showTime);
    } else if (musicOrder() == 13 && musicRow() > 30) {
        glLoadIdentity();
        glTranslatef(0, 0, -0.8f);
        glRotatef(showTime * 60, 0, 1, 0);
        w.bodyStyle = 5;
        w.outlinesVisible = 0;
        renderWorld(w, showTime);
    }
}
