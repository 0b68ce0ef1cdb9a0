// The title sequence of orders 0–3 and the credits page of order 14.
//
// Text goes through drawText, which leaves its scale and its advance on the matrix: a translation
// right after a word is measured from the word's end in its scaled units, and a second drawText
// multiplies its scale onto the first. The subtitle and the credits' role words are placed that way.
#include "effects/effects.h"
#include "music/music.h"
#include "screen/screen.h"
#include "show/show.h"
#include "world/world.h"

#include <GL/gl.h>

static float fade() { return valueAt(titleFadeTrack, showTime); }
static float scroll() { return valueAt(titleScrollTrack, showTime); }

// The word tracks over showTime: the first word's fade rises to 0.5 over 8 s and falls back in 0.7 s; the
// scroll rests, then ramps in 0.7 s (1.7 s to 28.6) to bring the next word to x -1.48 .. -1.4, and from 21 s
// to 23.7 s slides everything back to 2.34, where "tidewright" rests at x -1.46.
static void fillTitleTracks() {
    addKey(titleFadeTrack, 0.0f, 0.0f);
    addKey(titleFadeTrack, 0.5f, 8.0f);
    addKey(titleFadeTrack, 0.0f, 8.7f);

    addKey(titleScrollTrack, 0.0f, 0.0f);
    addKey(titleScrollTrack, 0.0f, 8.0f);
    addKey(titleScrollTrack, 2.34f, 8.7f);
    addKey(titleScrollTrack, 2.34f, 12.0f);
    addKey(titleScrollTrack, 7.1f, 12.7f);
    addKey(titleScrollTrack, 7.1f, 14.0f);
    addKey(titleScrollTrack, 13.6f, 14.7f);
    addKey(titleScrollTrack, 13.6f, 16.0f);
    addKey(titleScrollTrack, 20.6f, 16.7f);
    addKey(titleScrollTrack, 20.6f, 18.0f);
    addKey(titleScrollTrack, 28.6f, 19.7f);
    addKey(titleScrollTrack, 28.6f, 21.0f);
    addKey(titleScrollTrack, 2.34f, 23.7f);
}

// All title words stand on y -0.64 in the effects' plane, z -1.21.
static const float wordY = -0.64f;
static const float wordZ = -1.21f;

// "tidewright" in black with its white subtitle, which starts 0.64 back from the word's end.
static void drawTitlePair() {
    glDisable(GL_BLEND);
    glLoadIdentity();
    glColor4f(0, 0, 0, 1);
    glTranslatef(float(-3.8 + double(scroll())), wordY, wordZ);  // sum in double, rounded
    drawText(glyphWorld, "tidewright", 1);
    glColor4f(1, 1, 1, 1 - fade());
    glTranslatef(-0.64f, -0.08f, 0);
    drawText(glyphWorld, "paper lantern", 0.35f);
}

static void drawWord(float x, const char* word) {
    glDisable(GL_BLEND);
    glLoadIdentity();
    glColor4f(0, 0, 0, 1);
    glTranslatef(x, wordY, wordZ);
    drawText(glyphWorld, word, 1);
}

static void drawTitleWords() {
    // Black through the multiplying blend scales what is under it by its alpha, 1 - fade, once per
    // coverage. Every glyph face is stored in both windings and drawGlyph emits each face twice, so
    // the word lays down four coverages and darkens to (1 - fade)^4: unchanged at fade 0, to 0.32 at
    // 0.25 and to 0.0625 at 0.5.
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    glLoadIdentity();
    glColor4f(0, 0, 0, 1 - fade());
    glTranslatef(float(-1.48 + double(scroll())), wordY, wordZ);  // sum in double, rounded
    drawText(glyphWorld, "greyharbour", 1);

    drawTitlePair();
    drawWord(float(-8.5 + double(scroll())), "colored");  // sum in double, rounded
    drawWord(-15.0f + scroll(), "blockletters");
    drawWord(-22.0f + scroll(), "and a grey");
    drawWord(-30.0f + scroll(), "background");
    drawTitlePair();  // once more, over the four words
}

void titleBlock() {
    glLoadIdentity();

    // A light-grey preview of a later world, one per order. Blending is off here (every frame ends
    // with it off), so drawFlatOpaque draws drawFlat's pixels with each edge and triangle once.
    if (musicOrder() == 0) {
        glTranslatef(0.52f, 0, -0.2f);
        glColor3f(0.8f, 0.8f, 0.8f);
        drawFlatOpaque(sceneWorlds[3]);
    }
    if (musicOrder() == 1) {
        glTranslatef(-0.3f, 0.28f, -0.2f);
        glColor3f(0.8f, 0.8f, 0.8f);
        drawFlatOpaque(sceneWorlds[2]);
    }
    if (musicOrder() == 2) {
        glTranslatef(0, 0, -0.2f);
        glColor3f(0.8f, 0.8f, 0.8f);
        drawFlatOpaque(sceneWorlds[1]);
    }
    if (musicOrder() == 3) {
        glTranslatef(-0.6f, 0.196f, -0.2f);
        glColor3f(0.8f, 0.8f, 0.8f);
        drawFlatOpaque(sceneWorlds[0]);
    }

    // The fixed darkening bands.
    glLoadIdentity();
    glTranslatef(0, 0, -1.3f);
    glDisable(GL_DEPTH_TEST);
    drawEffects(showEffects, stripeShade, 0);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // stencil: as at frame start

    // The words start on the second frame: the first one fills their tracks.
    if (firstTime(titleStart))
        fillTitleTracks();
    else
        drawTitleWords();

    drawBackdrop(1.5f);
}

struct creditLine {
    const char* handle;
    const char* role;
    float y;
};
static const creditLine credits[] = {
    {"oku", "sketches", 0.292f},
    {"tirel", "music", -0.14400001f},  // one step below the single nearest -0.144
    {"velmor", "code", -0.578f},
};

void creditsBlock() {
    for (const creditLine& line : credits) {
        glLoadIdentity();
        glColor3f(0, 0, 0);
        glTranslatef(-1.4f, line.y, -1.21f);
        drawText(glyphWorld, line.handle, 0.7f);
        // From the handle's end, in its scale: the role starts 0.024 × 0.7 on, at overall scale 0.35.
        glColor3f(0.8f, 0.8f, 0.8f);
        glTranslatef(0.024f, 0, 0);
        drawText(glyphWorld, line.role, 0.5f);
    }
}
