// The effect renderers: one short sequence of GL drawing per effect type, at progress p of its life.
//
// Everything lies in the plane z = 0 of the current modelview. Most effects draw with the
// multiplying blend (GL_DST_COLOR, GL_SRC_ALPHA): a black source of alpha a scales what lies under
// it by a, a white one by 1 + a. Values computed in double are widened, computed and rounded back
// to single exactly where noted; everything else is single precision.
#include "effects/effects.h"
#include "primitives/circle.h"

#include <GL/gl.h>
#include <cmath>

static void black() { glColor3f(0, 0, 0); }

static void multiplyingBlend() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
}

static void quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x2, y2, 0);
    glVertex3f(x3, y3, 0);
    glEnd();
}

// A black disc of radius 4, beyond the corners of the view, shown as the sector of a fraction.
static void pieSector(float fraction) {
    black();
    setRadii(effectCircle, 4.0f, 0.0f);
    drawFeathered(effectCircle, fraction);
}

// 34 rings 0.1 wide, 0.06 apart; ring i is an arc of (1 - p) i / 5, full while that reaches 1.
// Draws with whatever blend state it finds.
static void ringUnwindAt(float p) {
    for (int i = 0; i < 34; i++) {
        black();
        setRadii(effectCircle, float(0.06 * i + 0.1), float(0.06 * i));
        drawSolid(effectCircle, ((1 - p) * float(i)) / 5);
    }
}

// A disc of radius 0.2 opening into a ring from 2.6 to 3.5, out of view at the end.
static void ringBurstAt(float p) {
    black();
    setRadii(effectCircle, float(3.3 * double(p) + 0.2), float(2.6 * double(p)));
    drawFeathered(effectCircle, 1.0f);
}

// One more half ring each tenth of the duration, at x = 1.3, 1.1, …, opening towards +x.
static void arcStackAt(float p) {
    glTranslatef(1.5f, 0, 0);
    glRotatef(90, 0, 0, 1);
    for (int i = 0; float(i) < 10 * p; i++) {
        black();
        setRadii(effectCircle, 0.2f, 0.1f);
        glTranslatef(0, 0.2f, 0);
        drawFeathered(effectCircle, 0.5f);
    }
}

// Bars 0.4 × 3.4 at x = -1.35, -0.95, …; bar k at k p 180 - 90 degrees about its vertical axis.
// Draws with whatever blend state it finds.
static void barTurnAt(float p) {
    black();
    glDisable(GL_CULL_FACE);
    glTranslatef(-1.75f, 0, 0);
    for (int k = 0; float(k) < 10 * p; k++) {
        glTranslatef(0.4f, 0, 0);
        glPushMatrix();
        glRotatef(float(k) * p * 180 - 90, 0, 1, 0);
        quad(-0.2f, -1.7f, 0.2f, -1.7f, 0.2f, 1.7f, -0.2f, 1.7f);
        glPopMatrix();
    }
}

// Two rings 0.5 either side of the centre, once round it over the duration.
static void ringOrbitAt(float p) {
    setRadii(effectCircle, 0.2f, 0.1f);
    glDisable(GL_CULL_FACE);
    glRotatef(360 * p, 0, 0, 1);
    glTranslatef(0.5f, 0, 0);
    black();
    drawFeathered(effectCircle, 1.0f);
    glTranslatef(-1.0f, 0, 0);
    black();
    drawFeathered(effectCircle, 1.0f);
}

// Ten stripes 0.2 high, 0.3 apart, widening from 0.4 about x = 0 and rising by 0.3; the alpha
// 0.6 - sin p brightens by 60 % at first and reaches no change at p ≈ 0.6435.
static void stripeFlashAt(float p) {
    multiplyingBlend();
    float w = float(2.0 * std::sin(double(0.6f * p)));
    glTranslatef(-0.2f - w / 2, 0.3f * p - 2.0f, 0);
    for (int i = 0; i < 10; i++) {
        glTranslatef(0, 0.3f, 0);
        glColor4f(1, 1, 1, float(1.0 - std::sin(double(p)) - 0.4));
        float right = float(double(w) + 0.4);
        quad(0, 0, right, 0.4f, right, 0.6f, 0, 0.2f);
    }
    glDisable(GL_BLEND);
}

// Three brightening arcs of the 35-segment circle, turning, swelling with s and fading by
// 0.7 - p; the rotations add up. Leaves the depth test on, for the effects drawn after it too.
static void arcFlashAt(float p) {
    glDisable(GL_DEPTH_TEST);
    multiplyingBlend();
    float s = float(std::sin(6.28 * double(p)) / 5 + 0.2);
    setSegments(effectCircle, 35);
    float alpha = (1 - p) - 0.3f;

    setRadii(effectCircle, s + 0.5f, s + 0.4f);
    glRotatef(360 * p, 0, 0, 1);
    glColor4f(1, 1, 1, alpha);
    drawSolid(effectCircle, 0.6f);

    setRadii(effectCircle, s + 0.55f, s + 0.3f);
    glRotatef(360 * p + 90, 0, 0, 1);
    glColor4f(1, 1, 1, alpha);
    drawSolid(effectCircle, 0.3f);

    setRadii(effectCircle, s + 0.4f, s + 0.35f);
    glRotatef(360 * p + 90, 0, 0, 1);
    glColor4f(1, 1, 1, alpha);
    drawSolid(effectCircle, 0.7f);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// The tile flip's one pulse ends where its alpha, sin(6.28 p) + 0.2, first falls to 0: at
// 6.28 p = pi + asin(0.2), p = 0.5323. Past it the alpha stays 0 (no change to the picture); the
// formula alone would rise above 0 again for the last 3 % of the effect and bring the whole grid
// back for a frame, seven frames after it had faded.
static const double tileFlipPulseEnd = (3.14159265358979 + std::asin(0.2)) / 6.28;

// 12 × 12 brightening squares of 0.3, rising by 0.3, each tumbling about (1, 1, 0) through its
// lower-left corner; each row 3 degrees ahead of the one below.
static void tileFlipAt(float p) {
    float alpha = double(p) < tileFlipPulseEnd ? float(std::sin(6.28 * double(p)) + 0.2) : 0.0f;
    multiplyingBlend();
    glTranslatef(-1.7f, float(0.3 * double(p) - 1.9), 0);
    for (int i = 0; i < 12; i++) {
        glTranslatef(0, 0.3f, 0);
        for (int j = 0; j < 12; j++) {
            glTranslatef(float(0.3 * j), 0, 0);
            glColor4f(1, 1, 1, alpha);
            float a = 330 * p + float(3 * i);
            glRotatef(a, 1, 1, 0);
            quad(0, 0, 0.3f, 0, 0.3f, 0.3f, 0, 0.3f);
            glRotatef(-a, 1, 1, 0);
            glTranslatef(float(-0.3 * j), 0, 0);
        }
    }
    glDisable(GL_BLEND);
}

// 85 horizontal and 85 vertical lines 0.1 apart that scale what lies under them by 0.7; the
// caller's translation decides which part is in view.
static void gridLinesNow() {
    multiplyingBlend();
    glTranslatef(-1.705f, 1.9f, 0);
    glColor4f(0, 0, 0, 0.7f);
    glLineWidth(0.01f * renderScale);  // GL draws any width this thin one pixel wide
    glBegin(GL_LINES);
    for (int i = 0; i < 85; i++) {
        float y = float(i) * 0.1f;
        glVertex3f(-23.7f, y, 0);
        glVertex3f(3.7f, y, 0);
    }
    for (int i = 0; i < 85; i++) {
        float x = float(i) * 0.1f;
        glVertex3f(x, 3.7f, 0);
        glVertex3f(x, -3.7f, 0);
    }
    glEnd();
    glDisable(GL_BLEND);
}

// Ten bands from x = -2.2 to 1.8, rising 0.4 across, 0.2 high, 0.4 apart from y = -1.3 up,
// scaling what lies under them by 0.95.
static void stripeShadeNow() {
    multiplyingBlend();
    glTranslatef(-2.2f, -1.7f, 0);
    glScalef(10, 1, 1);
    for (int i = 0; i < 10; i++) {
        glTranslatef(0, 0.4f, 0);
        glColor4f(0, 0, 0, 0.95f);
        quad(0, 0, 0.4f, 0.4f, 0.4f, 0.6f, 0, 0.2f);
    }
    glDisable(GL_BLEND);
}

void renderEffect(int type, float time, float start, float end) {
    float p = (time - start) / (end - start);
    switch (type) {
    case pieCover: pieSector(p); break;
    case pieUncover: pieSector(1 - p); break;
    case ringUnwind: ringUnwindAt(p); break;
    case ringBurst: ringBurstAt(p); break;
    case arcStack: arcStackAt(p); break;
    case barTurn: barTurnAt(p); break;
    case ringOrbit: ringOrbitAt(p); break;
    case stripeFlash: stripeFlashAt(p); break;
    case arcFlash: arcFlashAt(p); break;
    case tileFlip: tileFlipAt(p); break;
    case gridLines: gridLinesNow(); break;
    case stripeShade: stripeShadeNow(); break;
    default: break;  // the expired marker -1, 0 and every unused number draw nothing
    }
}
