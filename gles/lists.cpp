// Display lists: compiled into vertex buffers of their own (object coordinates) and a few steps,
// and replayed under the matrices and the colour of the call.
#include <GL/gl.h>

#include "gles/layer.h"

static displaylist* named(unsigned name) {
    return name < gl.lists.size() && gl.lists[name].named ? &gl.lists[name] : nullptr;
}

static void release(displaylist& l) {
    if (l.buffers[0]) es.DeleteBuffers(2, l.buffers);
    if (gl.boundArray && (gl.boundArray == l.arrays[0] || gl.boundArray == l.arrays[1])) gl.boundArray = 0;
    if (l.arrays[0]) es.DeleteVertexArrays(2, l.arrays);
    l = displaylist();
}

GLuint glGenLists(GLsizei range) {
    if (range <= 0) return 0;
    if (gl.lists.empty()) gl.lists.resize(1);  // 0 is no list
    GLuint first = GLuint(gl.lists.size());
    gl.lists.resize(gl.lists.size() + size_t(range));
    for (size_t i = first; i < gl.lists.size(); i++) gl.lists[i].named = true;
    return first;
}

void glNewList(GLuint list, GLenum) {  // GL_COMPILE: the show never executes while compiling
    if (!named(list) || gl.recording) return;
    gl.recording = list;
    gl.recordedColor = false;
    gl.listVertices = vertexbatch();
    gl.listOps.clear();
}

// The draws of the runs sent since the last step, then the step.
static void sealRuns() {
    vertexbatch& v = gl.listVertices;
    for (size_t i = v.sealed; i < v.runs.size(); i++) {
        listop draw;
        draw.kind = listop::draw;
        draw.drawn = v.runs[i];
        gl.listOps.push_back(draw);
    }
    v.sealed = v.runs.size();
}

void recordStep(const listop& step) {
    sealRuns();
    gl.listOps.push_back(step);
}

void glEndList() {
    displaylist* l = named(gl.recording);
    if (!l) return;
    sealRuns();
    gl.recording = 0;
    release(*l);
    l->named = true;
    l->ops = gl.listOps;
    vertexbatch& v = gl.listVertices;
    if (!v.runs.empty()) {
        es.GenBuffers(2, l->buffers);
        uploadBatch(v, l->buffers, GL_STATIC_DRAW);
        makeVertexArrays(l->buffers, l->arrays);
    }
    gl.listVertices = vertexbatch();
    gl.listOps.clear();
}

void glCallList(GLuint list) {
    displaylist* l = named(list);
    if (!l || gl.recording) return;  // the show calls no list inside another
    flushBatch();
    for (const listop& op : l->ops) {
        switch (op.kind) {
        case listop::color: glColor4f(op.rgba[0], op.rgba[1], op.rgba[2], op.rgba[3]); break;
        case listop::enable: glEnable(op.cap); break;
        case listop::disable: glDisable(op.cap); break;
        case listop::draw:
            if (!gl.drawing) break;
            useShader(currentTransform());
            drawRuns(l->arrays, &op.drawn, 1);
            break;
        }
    }
}

void glDeleteLists(GLuint list, GLsizei range) {
    for (GLsizei i = 0; i < range; i++)
        if (displaylist* l = named(list + GLuint(i))) release(*l);
}

void deleteLists() {
    for (displaylist& l : gl.lists) release(l);
    gl.lists.clear();
}
