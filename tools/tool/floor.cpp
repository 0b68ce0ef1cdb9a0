// The floor of a frame: its geometry from vertex buffers, one draw call per kind.
#include "floor.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <ctime>
#include <vector>

#include "platform/platform.h"
#include "show/show.h"

namespace {

std::vector<GLfloat> feedback(size_t(1) << 23);  // 32 MB: the heaviest frames report about 4 MB
floorgeometry geometry;
// The first pair holds the floor's triangles and lines, the second the lean floor's. A zero first
// name means not set up: measureFloor tests it and releaseFloor restores it.
GLuint buffers[4] = {0, 0, 0, 0};
PFNGLGENBUFFERSPROC genBuffers;
PFNGLDELETEBUFFERSPROC deleteBuffers;
PFNGLBINDBUFFERPROC bindBuffer;
PFNGLBUFFERDATAPROC bufferData;

double nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Each vertex is 7 floats, so the stride is 28 bytes and the colour starts at byte 12; 21 floats
// make 3 vertices. The pointer arguments are offsets into the bound buffer, so the bind has to
// come before them.
void draw(GLuint buffer, const std::vector<GLfloat>& data, GLenum mode) {
    if (data.empty()) return;
    bindBuffer(GL_ARRAY_BUFFER, buffer);
    bufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GLfloat)), data.data(), GL_STREAM_DRAW);
    glVertexPointer(3, GL_FLOAT, vertexFloats * sizeof(GLfloat), nullptr);
    glColorPointer(4, GL_FLOAT, vertexFloats * sizeof(GLfloat), reinterpret_cast<void*>(3 * sizeof(GLfloat)));
    glDrawArrays(mode, 0, GLsizei(data.size() / vertexFloats));
}

// Clears the frame and draws the triangles, then the lines as most of the show's are (4 picture
// pixels wide and smooth), from vertex buffers; the milliseconds to glFinish.
double redraw(const std::vector<GLfloat>& tris, const std::vector<GLfloat>& segments, GLuint* pair,
              float width) {
    // Work queued earlier is finished before the clock starts, or its time would count as the
    // redraw's. The uploads in draw are inside the timed span.
    glFinish();
    double start = nowMs();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_LINE_SMOOTH);
    draw(pair[0], tris, GL_TRIANGLES);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(width);
    draw(pair[1], segments, GL_LINES);
    glFinish();
    return nowMs() - start;
}

}  // namespace

floorcost measureFloor() {
    if (!buffers[0]) {
        auto address = [](const char* name) { return eglGetProcAddress(name); };
        genBuffers = (PFNGLGENBUFFERSPROC)address("glGenBuffers");
        deleteBuffers = (PFNGLDELETEBUFFERSPROC)address("glDeleteBuffers");
        bindBuffer = (PFNGLBINDBUFFERPROC)address("glBindBuffer");
        bufferData = (PFNGLBUFFERDATAPROC)address("glBufferData");
        genBuffers(4, buffers);
    }
    floorcost f;
    // GL takes the feedback buffer only before feedback mode is entered.
    glFeedbackBuffer(GLsizei(feedback.size()), GL_3D_COLOR, feedback.data());
    glRenderMode(GL_FEEDBACK);
    directFrame();
    int count = glRenderMode(GL_RENDER);
    // A negative count returns before any state is changed, with the counts at 0 and both times at
    // -1.
    if (count < 0) return f;  // overflowed
    sortFeedback(feedback.data(), count, drawableWidth(), drawableHeight(), geometry);
    f.triangles = int(geometry.triangles.size() / (3 * vertexFloats));
    f.lines = int(geometry.lines.size() / (2 * vertexFloats));
    f.leanTriangles = int(geometry.leanTriangles.size() / (3 * vertexFloats));
    f.leanLines = int(geometry.leanLines.size() / (2 * vertexFloats));

    // Window coordinates straight through: x and y in pixels, z in 0..1 as the depth test saw it.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Saves the enables, depth function, line width and matrix mode, but neither the matrices,
    // which are pushed on their own stacks, nor the client arrays, which are disabled by hand
    // below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], 0, -1);  // z 0 → depth 0, z 1 → depth 1
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);

    float lineWidth = 4.0f * float(viewport[2]) / float(displayWidth);
    f.ms = redraw(geometry.triangles, geometry.lines, buffers, lineWidth);
    f.leanMs = redraw(geometry.leanTriangles, geometry.leanLines, buffers + 2, lineWidth);

    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // With a buffer still bound, later vertex pointers into client memory would be read as offsets
    // into it.
    bindBuffer(GL_ARRAY_BUFFER, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    return f;
}

// Needs the GL context still current. With the names zeroed, a second call does nothing and a
// later measureFloor makes new buffers.
void releaseFloor() {
    if (buffers[0]) deleteBuffers(4, buffers);
    for (GLuint& b : buffers) b = 0;
}
