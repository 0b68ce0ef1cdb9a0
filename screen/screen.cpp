// Screen-space helpers: pixel overlay bracket, feedback texture and strips, the shadow band.
#include "screen/screen.h"
#include "state/state.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <vector>

void beginOverlay() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel of the 1024 × 768 picture: the viewport carries the render scale, so the
    // overlay's numbers stay the picture's at any scale.
    gluOrtho2D(0, 1024, 0, 768);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void endOverlay() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

unsigned createFeedbackTexture() {
    // The first image is never shown (every frame that shows the strips copies the frame in
    // first); it is zeroed so that the texture starts out the same on every run.
    const int side = scaledPixels(1024);  // 1024 picture pixels: as wide as the drawable
    std::vector<unsigned char> scratch(size_t(side) * side * 4, 0);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;  // wrap mode stays GL's default, repeat: the last strips of 20 wrap past u = 1
}

void drawFeedbackGrid(int stripCount, int mode, float shift, unsigned texture) {
    // The band spans y 100 to 668; strips of whole pixels, so 1024 / stripCount leaves the
    // rightmost columns undrawn (4 of them for 10 or 20 strips).
    const int bottom = 100;
    const int top = 668;
    const float topV = 0.58f;  // the lower 58 % of the texture: rows within the copied frame
    int width = 1024 / stripCount;
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    int x = 0;
    for (int i = 0; i < stripCount; i++) {
        // Each slice starts i × shift further right than an even division: later slices thin
        // out, and once u0 passes u1 they show mirrored.
        float u0 = float(i) / float(stripCount) + float(i) * shift;
        float u1 = float(i + 1) / float(stripCount);
        glTexCoord2f(u0, 0);
        glVertex2f(float(x), float(bottom));
        glTexCoord2f(u1, 0);
        glVertex2f(float(x + width), float(bottom));
        glTexCoord2f(u1, topV);
        glVertex2f(float(x + width), float(top));
        glTexCoord2f(u0, mode == 1 ? 0.7f : topV);
        glVertex2f(float(x), float(top));
        x = x + width;
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void drawBackdrop(float offsetX) {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // the stencil with it: one pass, not two
    glLoadIdentity();
    // Sways by ±0.1 with showTime; with offset 1.5 the left edge runs between -0.72 and -0.52.
    glTranslatef(float(std::sin(double(showTime)) / 10 - 2.12 + double(offsetX)), -1.76f, -1.21f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    // Black of alpha a scales the picture by a: unchanged at both edges, darkest along x = w,
    // to 40 % at the bottom and 80 % at the top.
    const float w = 1.0f;
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 1.0f);
    glVertex3f(0, 0, 0);
    glColor4f(0, 0, 0, 0.4f);
    glVertex3f(w, 0, 0);
    glColor4f(0, 0, 0, 0.8f);
    glVertex3f(w, 4, 0);
    glColor4f(0, 0, 0, 1.0f);
    glVertex3f(0, 4, 0);

    glColor4f(0, 0, 0, 0.4f);
    glVertex3f(w, 0, 0);
    glColor4f(0, 0, 0, 1.0f);
    glVertex3f(1.4f * w, 0, 0);
    glColor4f(0, 0, 0, 1.0f);
    glVertex3f(1.4f * w, 4, 0);
    glColor4f(0, 0, 0, 0.8f);
    glVertex3f(w, 4, 0);
    glEnd();
}
