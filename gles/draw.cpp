// Immediate mode: vertices assembled into triangles and lines, batched, and drawn with the shader
// pair when the state they were sent under is about to change.
#include <GL/gl.h>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gles/layer.h"

static const matrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
static const float listColor[4] = {-1, 0, 0, 0};  // a list vertex without a colour of its own

static float clamped(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

static void addRun(vertexbatch& to, runkind kind, int first, int count) {
    if (to.runs.size() > to.sealed && to.runs.back().kind == kind &&
        to.runs.back().first + to.runs.back().count == first) {
        to.runs.back().count += count;
        return;
    }
    to.runs.push_back({kind, first, count});
}

void addTriangle(vertexbatch& to, const trianglevertex& a, const trianglevertex& b, const trianglevertex& c) {
    int first = int(to.triangles.size());
    to.triangles.push_back(a);
    to.triangles.push_back(b);
    to.triangles.push_back(c);
    addRun(to, triangleRun, first, 3);
}

// Two triangles from end to end, counter-clockwise on the screen whichever way the line runs (the
// shader picks the side by the line's direction), so that culling never takes a line away.
void addLine(vertexbatch& to, const trianglevertex& from, const trianglevertex& end) {
    static const float corners[6][2] = {{0, -1}, {1, -1}, {1, 1}, {0, -1}, {1, 1}, {0, 1}};
    int first = int(to.lines.size());
    for (const auto& corner : corners) {
        linevertex v;
        for (int i = 0; i < 4; i++) {
            v.from[i] = from.position[i];
            v.to[i] = end.position[i];
            v.color[i] = corner[0] == 0 ? from.color[i] : end.color[i];
        }
        v.corner[0] = corner[0];
        v.corner[1] = corner[1];
        to.lines.push_back(v);
    }
    addRun(to, lineRun, first, 6);
}

// The batch being filled: the list's while one is recorded.
static vertexbatch& target() { return gl.recording ? gl.listVertices : gl.batch; }

// Mesa splits quads on the diagonal from the second corner, (0 1 3) and (1 2 3), except a glBegin
// of one quad alone in immediate mode, which it draws as a fan, (0 1 2) and (0 2 3). Which one it is
// shows where the corners' colours or texture coordinates differ.
static void addQuad(const trianglevertex* c, bool fan) {
    if (fan) {
        addTriangle(target(), c[0], c[1], c[2]);
        addTriangle(target(), c[0], c[2], c[3]);
    } else {
        addTriangle(target(), c[0], c[1], c[3]);
        addTriangle(target(), c[1], c[2], c[3]);
    }
}

static void releaseHeldQuad(bool fan) {
    assembly& a = gl.begun;
    if (!a.holding) return;
    a.holding = false;
    addQuad(a.held, fan);
}

static void assemble(const trianglevertex& v) {
    assembly& a = gl.begun;
    if (a.mode == GL_QUADS && a.sent == 4) releaseHeldQuad(false);  // a second quad follows the first
    a.sent++;
    a.corners[a.count++] = v;
    const trianglevertex* c = a.corners;
    switch (a.mode) {
    case GL_TRIANGLES:
        if (a.count < 3) return;
        addTriangle(target(), c[0], c[1], c[2]);
        break;
    case GL_QUADS:
        if (a.count < 4) return;
        if (a.sent == 4) {
            a.holding = true;
            for (int i = 0; i < 4; i++) a.held[i] = c[i];
        } else {
            addQuad(c, false);
        }
        break;
    case GL_LINES:
        if (a.count < 2) return;
        addLine(target(), c[0], c[1]);
        break;
    default: break;  // outside glBegin / glEnd, or a primitive the show does not use: nothing drawn
    }
    a.count = 0;
}

void glBegin(GLenum mode) {
    gl.begun = assembly();
    gl.begun.mode = mode;
}

void glEnd() {
    releaseHeldQuad(!gl.recording);
    gl.begun = assembly();  // an unfinished primitive is dropped, as GL drops it
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (gl.begun.mode == 0) return;
    trianglevertex v;
    float object[4] = {x, y, z, 1};
    const float* color = !gl.recording ? gl.color : gl.recordedColor ? gl.listColor : listColor;
    for (int i = 0; i < 4; i++) {
        v.position[i] = object[i];
        v.color[i] = color == listColor ? listColor[i] : clamped(color[i]);  // GL clamps before interpolating
    }
    if (!gl.recording) toClip(object, v.position);
    v.texcoord[0] = gl.texcoord[0];
    v.texcoord[1] = gl.texcoord[1];
    assemble(v);
}

void glVertex2f(GLfloat x, GLfloat y) { glVertex3f(x, y, 0); }
void glTexCoord2f(GLfloat s, GLfloat t) {
    gl.texcoord[0] = s;
    gl.texcoord[1] = t;
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    // A list is compiled, not run: its colour is its own until it is called.
    float* color = gl.recording ? gl.listColor : gl.color;
    color[0] = red;
    color[1] = green;
    color[2] = blue;
    color[3] = alpha;
    if (gl.recording) {
        listop op;
        op.kind = listop::color;
        for (int i = 0; i < 4; i++) op.rgba[i] = color[i];
        recordStep(op);
        gl.recordedColor = true;
    }
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { glColor4f(red, green, blue, 1); }
void glColor4fv(const GLfloat* v) { glColor4f(v[0], v[1], v[2], v[3]); }

// The half width of the lines drawn now: a plain line is its width rounded to whole pixels (at
// least one) across its minor axis; a smooth one covers its width (at least one pixel) and half a
// pixel more on both sides, as Mesa draws them.
static float lineHalfWidth() {
    if (gl.lineSmooth) return (gl.lineWidth > 1 ? gl.lineWidth : 1) / 2 + 0.5f;
    float whole = std::floor(gl.lineWidth + 0.5f);
    return (whole > 1 ? whole : 1) / 2;
}

void useShader(const matrix& transform) {
    glesstate::uniforms& u = gl.shaderHolds;
    float viewport[2] = {float(gl.viewport[2]), float(gl.viewport[3])};
    int smooth = gl.lineSmooth ? 1 : 0, texturing = gl.texture2D ? 1 : 0;
    if (!u.set || std::memcmp(u.transform.m, transform.m, sizeof transform.m) != 0) {
        es.UniformMatrix4fv(gl.transformAt, 1, GL_FALSE, transform.m);
        u.transform = transform;
    }
    if (!u.set || std::memcmp(u.color, gl.color, sizeof u.color) != 0) {
        es.Uniform4f(gl.currentColorAt, gl.color[0], gl.color[1], gl.color[2], gl.color[3]);
        std::memcpy(u.color, gl.color, sizeof u.color);
    }
    if (!u.set || u.viewport[0] != viewport[0] || u.viewport[1] != viewport[1]) {
        es.Uniform2f(gl.viewportSizeAt, viewport[0], viewport[1]);
        u.viewport[0] = viewport[0];
        u.viewport[1] = viewport[1];
    }
    if (!u.set || u.smoothLines != smooth) es.Uniform1i(gl.smoothLinesAt, smooth);
    if (!u.set || u.texturing != texturing) es.Uniform1i(gl.texturingAt, texturing);
    u.smoothLines = smooth;
    u.texturing = texturing;
    if (!u.set) u.halfWidth = -1;
    u.set = true;
}

void drawRuns(const GLuint arrays[2], const run* runs, size_t count) {
    float halfWidth = lineHalfWidth();
    for (size_t i = 0; i < count; i++) {
        const run& r = runs[i];
        if (gl.boundArray != arrays[r.kind]) es.BindVertexArray(gl.boundArray = arrays[r.kind]);
        float h = r.kind == lineRun ? halfWidth : 0.0f;
        if (gl.shaderHolds.halfWidth != h) es.Uniform1f(gl.halfWidthAt, gl.shaderHolds.halfWidth = h);
        es.DrawArrays(GL_TRIANGLES, r.first, r.count);
    }
}

void uploadBatch(vertexbatch& vertices, const GLuint buffers[2], GLenum usage) {
    es.BindBuffer(GL_ARRAY_BUFFER, buffers[triangleRun]);
    es.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.triangles.size() * sizeof(trianglevertex)),
                  vertices.triangles.data(), usage);
    es.BindBuffer(GL_ARRAY_BUFFER, buffers[lineRun]);
    es.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.lines.size() * sizeof(linevertex)),
                  vertices.lines.data(), usage);
    es.BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Attribute locations of the shader pair: 0 position (a line's first end), 1 a line's second end,
// 2 colour, 3 texture coordinate, 4 a line's corner. An attribute a kind does not have reads 0.
void makeVertexArrays(const GLuint buffers[2], GLuint arrays[2]) {
    es.GenVertexArrays(2, arrays);
    auto attribute = [](GLuint at, int size, GLsizei stride, size_t offset) {
        es.EnableVertexAttribArray(at);
        es.VertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    es.BindVertexArray(arrays[triangleRun]);
    es.BindBuffer(GL_ARRAY_BUFFER, buffers[triangleRun]);
    GLsizei t = sizeof(trianglevertex);
    attribute(0, 4, t, offsetof(trianglevertex, position));
    attribute(2, 4, t, offsetof(trianglevertex, color));
    attribute(3, 2, t, offsetof(trianglevertex, texcoord));
    es.BindVertexArray(arrays[lineRun]);
    es.BindBuffer(GL_ARRAY_BUFFER, buffers[lineRun]);
    GLsizei l = sizeof(linevertex);
    attribute(0, 4, l, offsetof(linevertex, from));
    attribute(1, 4, l, offsetof(linevertex, to));
    attribute(2, 4, l, offsetof(linevertex, color));
    attribute(4, 2, l, offsetof(linevertex, corner));
    es.BindVertexArray(gl.boundArray = 0);
    es.BindBuffer(GL_ARRAY_BUFFER, 0);
}

void flushBatch() {
    vertexbatch& b = gl.batch;
    if (b.runs.empty()) return;
    if (gl.drawing) {
        uploadBatch(b, gl.batchBuffers, GL_STREAM_DRAW);
        useShader(identity);  // batched vertices are in clip coordinates already
        drawRuns(gl.batchArrays, b.runs.data(), b.runs.size());
    }
    b.triangles.clear();
    b.lines.clear();
    b.runs.clear();
}
