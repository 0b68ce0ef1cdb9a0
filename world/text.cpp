// Flat drawing: lower-case text from the glyph world, single bodies and whole worlds as filled
// triangles at depth 0, in the caller's colour, blend state and matrix.
#include "world/world.h"

#include <GL/gl.h>
#include <cstring>

namespace {

const float spaceAdvance = 0.2f;  // a space moves on by a fifth of the text scale
const float glyphSpacing = 0.1f;  // gap after every glyph, in text units
const float widthDivisor = 1.8f;  // a glyph advances by width / 1.8 blob units before the gap

void emit(const world& w, const vertex& v) { glVertex3f(v.x * w.scale, v.y * w.scale, v.z * w.scale); }

}  // namespace

// Glyph g's list: its triangles as drawGlyph sends them.
static void recordGlyph(world& glyphs, int g) {
    body& b = glyphs.bodies[g];
    b.solidList = listname(glGenLists(1));
    glNewList(b.solidList, GL_COMPILE);
    drawGlyph(glyphs, g);
    glEndList();
}

void prepareGlyphs(world& glyphs) {
    for (int g = 0; g < glyphs.bodyCount; g++)
        if (glyphs.bodies[g].solidList == noList) recordGlyph(glyphs, g);
}

void drawText(world& glyphs, const char* text, float scale) {
    size_t length = std::strlen(text);
    glScalef(scale, scale, scale);
    for (size_t i = 0; i < length; i++) {
        int ch = (unsigned char)text[i];
        if (ch == ' ') {
            glTranslatef(spaceAdvance, 0.0f, 0.0f);
            continue;
        }
        // Only 'a'..'z' have a glyph (body ch - 'a'); anything else is skipped without a draw
        // or an advance rather than read past the glyph bodies.
        int g = ch - 'a';
        if (ch < 'a' || ch > 'z' || g >= glyphs.bodyCount) continue;
        body& b = glyphs.bodies[g];
        glDisable(GL_CULL_FACE);
        if (b.solidList == noList) recordGlyph(glyphs, g);
        glCallList(b.solidList);
        glTranslatef(glyphAdvance(glyphs, g), 0.0f, 0.0f);
    }
    // the scale and every advance stay on the matrix: the next text starts where this one ended
}

float glyphAdvance(const world& glyphs, int g) {
    // the quotient, the product and the sum each rounded to single precision
    float advance = glyphs.bodies[g].width / widthDivisor;
    advance = advance * glyphs.scale;
    return advance + glyphSpacing;
}

// A body's triangles, each sent `copies` times in a row.
static void emitTriangles(world& w, const body& b, int copies) {
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < b.faceCount; f++) {
        const face& fc = b.faces[f];
        for (int copy = 0; copy < copies; copy++) {
            emit(w, b.vertices[fc.a]);
            emit(w, b.vertices[fc.b]);
            emit(w, b.vertices[fc.c]);
        }
    }
    glEnd();
}

void drawGlyph(world& w, int index) {
    // every triangle twice in a row: under blending the second copy blends over the first (with
    // the font's faces stored in both windings, a blended text covers each pixel four times)
    emitTriangles(w, w.bodies[index], 2);
}

// Every body at its position: its edges (only for a body the renderer has not outlined) and then its
// triangles, each edge and triangle sent `copies` times.
static void drawFlatCopies(world& w, int copies) {
    for (int i = 0; i < w.bodyCount; i++) {
        const body& b = w.bodies[i];
        glPushMatrix();
        glTranslatef(b.position.x * w.scale, b.position.y * w.scale, b.position.z * w.scale);
        if (w.outlinesVisible != 0 && b.outlineList == noList) {
            glBegin(GL_LINES);
            for (int f = 0; f < b.faceCount; f++) {
                const vertex& a = b.vertices[b.faces[f].a];
                const vertex& bb = b.vertices[b.faces[f].b];
                const vertex& c = b.vertices[b.faces[f].c];
                for (int copy = 0; copy < copies; copy++) {
                    emit(w, a);
                    emit(w, bb);
                    emit(w, bb);
                    emit(w, c);
                    emit(w, c);
                    emit(w, a);
                }
            }
            glEnd();
        }
        emitTriangles(w, b, copies);
        glPopMatrix();
    }
}

// Sent afresh, every edge and triangle twice.
void drawFlat(world& w) { drawFlatCopies(w, 2); }

void drawFlatOpaque(world& w) { drawFlatCopies(w, 1); }
