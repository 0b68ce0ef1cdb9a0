// Start-up, main loop and end of the show, for whichever backends the program is linked with.
#include "app/app.h"
#include "app/platform.h"
#include "effects/effects.h"
#include "music/music.h"
#include "screen/screen.h"
#include "show/show.h"
#include "world/content.h"
#include "world/world.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>

static void load(world& w, const builtinWorld& content, const float* positions) {
    loadWorld(w, content.blob, content.scales, content.palette, positions);
}

void prepareShow() {
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_PROJECTION);
    // 90° vertical field of view, 4:3, near 0.01: single-precision values widened to double.
    gluPerspective(90.0, double(1.3333334f), double(0.0099999998f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    feedbackTexture = createFeedbackTexture();
    glEnable(GL_DEPTH_TEST);
    glLineWidth(5);

    load(overlayWorld, overlayContent, overlayContent.positions);
    overlayWorld.markersVisible = 0;
    load(glyphWorld, glyphContent, sceneContent[4].positions);  // the glyphs share scene 4's positions
    sceneWorlds = new world[5];
    for (int i = 0; i < 5; i++) load(sceneWorlds[i], sceneContent[i], sceneContent[i].positions);

    showEffects.previewStart = 0.0f;
    showEffects.previewEnd = 5.0f;
    onceFlags = new int[onceFlagCount];
    for (int i = 0; i < onceFlagCount; i++) onceFlags[i] = 0;
    addKey(backgroundTrack, 0.7f, 0.0f);
}

int runShow() {
    openDisplay();
    fputs("jojojo!", stdout);
    fflush(stdout);
    prepareShow();
    startMusic();
    musicStartMs = float(clockMs());

    for (;;) {
        if (exitRequested != 0) {
            closeDisplay();
            return 0;
        }
        directFrame();
        if (keyDown(escapeKey)) exitRequested = 1;
        if (mouseButtonDown()) exitRequested = 1;
        swapBuffers();
    }
}
