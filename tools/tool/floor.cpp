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
std::vector<GLfloat> triangles, lines;           // x, y, z, r, g, b, a per vertex, window coordinates
GLuint buffers[2] = {0, 0};
PFNGLGENBUFFERSPROC genBuffers;
PFNGLDELETEBUFFERSPROC deleteBuffers;
PFNGLBINDBUFFERPROC bindBuffer;
PFNGLBUFFERDATAPROC bufferData;

double nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

const int vertexFloats = 7;  // GL_3D_COLOR in RGBA mode

// Sorts the feedback records into triangles (polygons fanned) and lines.
void sort(int count) {
    triangles.clear();
    lines.clear();
    for (int i = 0; i < count;) {
        GLfloat token = feedback[size_t(i++)];
        const GLfloat* v = feedback.data() + i;
        if (token == GL_POLYGON_TOKEN) {
            int n = int(feedback[size_t(i++)]);
            v = feedback.data() + i;
            for (int k = 1; k + 1 < n; k++)
                for (int corner : {0, k, k + 1})
                    triangles.insert(triangles.end(), v + corner * vertexFloats,
                                     v + (corner + 1) * vertexFloats);
            i += n * vertexFloats;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            lines.insert(lines.end(), v, v + 2 * vertexFloats);
            i += 2 * vertexFloats;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += vertexFloats;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            break;  // not a record: stop rather than misread
        }
    }
}

void draw(GLuint buffer, const std::vector<GLfloat>& data, GLenum mode) {
    if (data.empty()) return;
    bindBuffer(GL_ARRAY_BUFFER, buffer);
    bufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GLfloat)), data.data(), GL_STREAM_DRAW);
    glVertexPointer(3, GL_FLOAT, vertexFloats * sizeof(GLfloat), nullptr);
    glColorPointer(4, GL_FLOAT, vertexFloats * sizeof(GLfloat), reinterpret_cast<void*>(3 * sizeof(GLfloat)));
    glDrawArrays(mode, 0, GLsizei(data.size() / vertexFloats));
}

}  // namespace

floorcost measureFloor() {
    if (!buffers[0]) {
        auto address = [](const char* name) { return eglGetProcAddress(name); };
        genBuffers = (PFNGLGENBUFFERSPROC)address("glGenBuffers");
        deleteBuffers = (PFNGLDELETEBUFFERSPROC)address("glDeleteBuffers");
        bindBuffer = (PFNGLBINDBUFFERPROC)address("glBindBuffer");
        bufferData = (PFNGLBUFFERDATAPROC)address("glBufferData");
        genBuffers(2, buffers);
    }
    floorcost f;
    glFeedbackBuffer(GLsizei(feedback.size()), GL_3D_COLOR, feedback.data());
    glRenderMode(GL_FEEDBACK);
    directFrame();
    int count = glRenderMode(GL_RENDER);
    if (count < 0) return f;  // overflowed
    sort(count);
    f.triangles = int(triangles.size() / (3 * vertexFloats));
    f.lines = int(lines.size() / (2 * vertexFloats));

    // Window coordinates straight through: x and y in pixels, z in 0..1 as the depth test saw it.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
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
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glFinish();

    double start = nowMs();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    draw(buffers[0], triangles, GL_TRIANGLES);
    glEnable(GL_LINE_SMOOTH);  // the lines as most of the show's are: 4 pixels wide and smooth
    glLineWidth(4.0f * float(viewport[2]) / float(displayWidth));
    draw(buffers[1], lines, GL_LINES);
    glFinish();
    f.ms = nowMs() - start;

    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    bindBuffer(GL_ARRAY_BUFFER, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    return f;
}

void releaseFloor() {
    if (buffers[0]) deleteBuffers(2, buffers);
    buffers[0] = buffers[1] = 0;
}
