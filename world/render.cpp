// World rendering: a marker pass of black vertex discs and edges, a depth clear, then a solid
// pass of thin prisms in the body colours, optionally through one of the world's cameras.
//
// Every flat body becomes a prism along z of half depth h = depthBias + 0.07: its triangles at
// z - h (back) and z + h (front), its side quads in half its colour. Edges and prisms are
// recorded into display lists the first time a body is drawn and replayed from then on.
#include "world/edges.h"
#include "world/world.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <utility>

namespace {

const float cameraFactor = 0.0021f;  // GL units per camera-table unit
const float baseHalfDepth = 0.07f;   // half depth of a prism before its body's depth bias

float halfDepth(const body& b) { return b.depthBias + baseHalfDepth; }

// The vertex at its GL position, moved along z by dz GL units.
void emit(const world& w, const vertex& v, float dz) {
    glVertex3f(v.x * w.scale, v.y * w.scale, v.z * w.scale + dz);
}

// One edge of a triangle, at depth dz.
void edge(const world& w, const vertex& from, const vertex& to, float dz) {
    emit(w, from, dz);
    emit(w, to, dz);
}

// The side quad from corner `from` to corner `to`: from+, from-, to-, to+.
void side(const world& w, const vertex& from, const vertex& to, float h) {
    emit(w, from, h);
    emit(w, from, -h);
    emit(w, to, -h);
    emit(w, to, h);
}

void translateToOffset(const world& w, const body& b) {
    glTranslatef(b.position.x * w.scale, b.position.y * w.scale, b.position.z * w.scale);
}

// The share of the bodies the reveal track shows at time t, truncated toward zero.
int revealed(const world& w, float t) { return int(float(w.bodyCount) * valueAt(w.revealTrack, t)); }

// One disc per vertex, even indices at z - h/2 first, then odd ones at z + h/2.
void drawMarkers(world& w, const body& b, int i, float t) {
    float h = halfDepth(b);
    // the disc breathes with show time, each body out of step with the next by one radian
    float s = std::fabs(float(std::sin(double(float(i) + t)))) + 0.7f;
    for (int parity = 0; parity < 2; parity++) {
        float dz = parity == 0 ? -(h / 2.0f) : h / 2.0f;
        for (int j = parity; j < b.vertexCount; j += 2) {
            const vertex& v = b.vertices[j];
            // One push for the written two: the translation, scale and turn land on the top of the
            // stack in the same order, and one pop leaves it as both pops did.
            glPushMatrix();
            glTranslatef(v.x * w.scale, v.y * w.scale, v.z * w.scale + dz);
            glScalef(s, s, 1.0f);
            if (w.markerSpin != 0.0f) glRotatef(-w.markerSpin, 0.0f, 1.0f, 0.0f);
            drawSolid(w.marker, 1.0f);
            glPopMatrix();
        }
    }
}

// The edges of the back triangle, then those of the front one, for every face; no colour. An edge
// two faces share is recorded once, as the first face has it: the edges draw opaque black, smooth and
// without the depth test, and a smooth line covers the same pixels drawn from either end, so the
// second copy wrote nothing new. (Lines without smoothing need not: the title's previews, drawn
// that way, change when their shared edges go once.)
void recordOutline(const world& w, body& b, listname& list) {
    float h = halfDepth(b);
    list = listname(glGenLists(1));
    glNewList(list, GL_COMPILE);
    glBegin(GL_LINES);
    edgeset met;
    for (int f = 0; f < b.faceCount; f++) {
        const face& fc = b.faces[f];
        bool ab = firstMeeting(met, fc.a, fc.b), bc = firstMeeting(met, fc.b, fc.c),
             ca = firstMeeting(met, fc.c, fc.a);
        const vertex& a = b.vertices[fc.a];
        const vertex& bb = b.vertices[fc.b];
        const vertex& c = b.vertices[fc.c];
        if (ab) edge(w, a, bb, -h);
        if (bc) edge(w, bb, c, -h);
        if (ca) edge(w, c, a, -h);
        if (ab) edge(w, a, bb, h);
        if (bc) edge(w, bb, c, h);
        if (ca) edge(w, c, a, h);
    }
    glEnd();
    glEndList();
}

// Back and front triangles in the body colour without culling, then the side quads in half the
// colour with culling on: which sides survive is up to the winding and the caller's cull setup.
void recordSolid(const world& w, body& b) {
    float h = halfDepth(b);
    b.solidList = listname(glGenLists(1));
    glNewList(b.solidList, GL_COMPILE);
    glColor3f(b.color.x, b.color.y, b.color.z);
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < b.faceCount; f++) {
        const vertex& a = b.vertices[b.faces[f].a];
        const vertex& bb = b.vertices[b.faces[f].b];
        const vertex& c = b.vertices[b.faces[f].c];
        emit(w, a, -h);
        emit(w, bb, -h);
        emit(w, c, -h);
        emit(w, a, h);
        emit(w, bb, h);
        emit(w, c, h);
    }
    glEnd();
    glColor3f(b.color.x / 2.0f, b.color.y / 2.0f, b.color.z / 2.0f);
    glEnable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    for (int f = 0; f < b.faceCount; f++) {
        const vertex& a = b.vertices[b.faces[f].a];
        const vertex& bb = b.vertices[b.faces[f].b];
        const vertex& c = b.vertices[b.faces[f].c];
        side(w, a, bb, h);
        side(w, bb, c, h);
        side(w, c, a, h);
    }
    glEnd();
    glEndList();
}

// The body style's transform before the solid list; returns the pops it owes after the list.
int applyStyle(int style, float k, float t) {
    switch (style) {
    case 1: {  // squash in x with show time and tumble about (1, 1, 1), each body its own phase
        glPushMatrix();
        float s = std::fabs(float(std::sin(double(t))));
        glScalef(s, 1.0f, 1.0f);
        glRotatef(float(std::sin(double(k + t)) * 360.0), 1.0f, 1.0f, 1.0f);
        return 1;
    }
    case 2:  // the reveal track limits the solids; no transform
        glPushMatrix();
        return 1;
    case 3: {  // squash in x, body k sliding out by (1 - s) × 0.3 k
        glPushMatrix();
        float s = std::fabs(float(std::sin(double(t))));
        glTranslatef((1.0f - s) * k * 0.3f, 0.0f, 0.0f);
        glScalef(s, 1.0f, 1.0f);
        return 1;
    }
    case 4: {  // depth pumps between 0 and 3 times its own, s = |3 sin(5t + k)|
        glPushMatrix();
        float phase = 5.0f * t + k;
        float s = float(std::fabs(std::sin(double(phase)) * 3.0));
        glScalef(1.0f, 1.0f, s);
        return 1;
    }
    case 5: {  // the whole prism pulses between 0.2 and 1.2, deeper for later bodies
        glPushMatrix();
        float phase = 5.0f * t + k;
        float s = float(double(std::fabs(std::sin(phase))) + 0.2);
        glScalef(s, s, k * 0.01f + s);
        return 1;
    }
    default: return 0;
    }
}

}  // namespace

void restartClock(world& w, float showTime) { w.startTime = showTime; }

void prepareLists(world& w) {
    for (int i = 0; i < w.bodyCount; i++) {
        body& b = w.bodies[i];
        if (b.solidList == noList) recordSolid(w, b);
        if (b.outlineList == noList && b.spareOutline == noList) recordOutline(w, b, b.spareOutline);
    }
    recordList(w.marker);
}

void renderWithCamera(world& w, float showTime, int cameraIndex) {
    if (w.startTime == -1.0f) w.startTime = showTime;
    float t = showTime - w.startTime;  // the camera runs on the scene's own clock
    const camera& c = w.cameras[cameraIndex];
    float eyeX = valueAt(c.eyeX, t);
    float eyeY = valueAt(c.eyeY, t);
    float eyeZ = valueAt(c.eyeZ, t);
    float targetX = valueAt(c.targetX, t);
    float targetY = valueAt(c.targetY, t);
    float targetZ = valueAt(c.targetZ, t);
    gluLookAt(eyeX * cameraFactor, eyeY * cameraFactor, eyeZ * cameraFactor, targetX * cameraFactor,
              targetY * cameraFactor, targetZ * cameraFactor, 0.0, 0.0, 1.0);
    renderWorld(w, showTime);  // the bodies run on show time
}

// The picture of a world is its solids wherever any solid fragment lands, and the black marker
// pass (discs and edges) wherever else a marker fragment lands: the markers-first order, the show's
// own, draws the markers, clears depth and lets the solids cover them. Drawn the other way round, the solids
// first (after that same depth clear) with every pixel they cover marked in the stencil buffer, and then the
// markers only where the stencil is clear and without the depth test, every pixel gets the same colour: the
// solids meet the same cleared depth buffer, a marker fragment is opaque black (the show draws its worlds
// with blending off) whatever order it lands in, and the depth buffer ends holding only the solids as before.
// It costs much less: most discs lie under the solids and are never shaded.
void renderWorld(world& w, float showTime) {
    float t = showTime;
    glLineWidth(4.0f * renderScale);  // 4 picture pixels
    glDepthFunc(GL_LEQUAL);
    bool callerCulls = glIsEnabled(GL_CULL_FACE);  // the first body's discs are drawn with it
    int nReveal = revealed(w, t);
    int nSolid = w.bodyStyle == 2 ? revealed(w, t) : w.bodyCount;

    // The depth clear of the markers-first order, before the solids; clearing the stencil with it costs
    // nothing more than the depth alone (the two share one buffer).
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);  // 1 wherever a solid fragment is written
    for (int i = 0; i < nSolid; i++) {
        body& b = w.bodies[i];
        float k = float(i);
        glPushMatrix();
        translateToOffset(w, b);
        glDisable(GL_CULL_FACE);
        if (b.solidList == noList) recordSolid(w, b);
        int pops = applyStyle(w.bodyStyle, k, t);
        glCallList(b.solidList);
        for (int p = 0; p < pops; p++) glPopMatrix();
        glPopMatrix();
    }

    // The colour the last solid list left (half its body's colour as the list froze it), which the
    // markers-first order ends with.
    GLfloat solidColour[4] = {0, 0, 0, 1};
    bool markers = w.markersVisible != 0 && nReveal > 0;
    if (markers && nSolid > 0) glGetFloatv(GL_CURRENT_COLOR, solidColour);
    if (markers) {
        glStencilFunc(GL_EQUAL, 0, 1);  // only where no solid landed
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glDisable(GL_DEPTH_TEST);
        if (callerCulls)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        for (int i = 0; i < nReveal; i++) {
            body& b = w.bodies[i];
            glPushMatrix();
            translateToOffset(w, b);
            glColor3f(0.0f, 0.0f, 0.0f);
            drawMarkers(w, b, i, t);
            glColor3f(0.0f, 0.0f, 0.0f);
            glDisable(GL_CULL_FACE);
            if (w.outlinesVisible != 0 && b.outlineList == noList) {
                if (b.spareOutline != noList)  // recorded ahead: the same edges
                    std::swap(b.outlineList, b.spareOutline);
                else
                    recordOutline(w, b, b.outlineList);
            }
            if (b.outlineList != noList) {  // even once outlines are off
                // Smoothing changes only lines; on while the discs and solids draw it makes llvmpipe
                // shade their triangles in a slower way for the same pixels.
                glEnable(GL_LINE_SMOOTH);
                glCallList(b.outlineList);
                glDisable(GL_LINE_SMOOTH);
            }
            glPopMatrix();
        }
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_STENCIL_TEST);

    // The state the markers-first order ends with: smoothing on; culling on and the last solid list's
    // colour once one ran (every one ends by enabling culling), else as the markers left them.
    glEnable(GL_LINE_SMOOTH);
    if (markers && nSolid > 0) {
        glEnable(GL_CULL_FACE);
        glColor4fv(solidColour);
    }
}
