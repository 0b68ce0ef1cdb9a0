// The layer's own state, in one place: GL 1.x's (matrices, current colour and texture coordinate,
// the fixed-function switches) and what carries it onto ES 3 (the batch, the recorded lists, the
// shader pair). Private to gles/.
#pragma once

#include <cstddef>
#include <vector>

#include "gles/es.h"

struct matrix {
    float m[16];  // column-major, as GL keeps it: m[12], m[13], m[14] are the translation
};

// A triangle's corner as the shader takes it: clip coordinates in a batch, object coordinates
// (w 1) in a list.
struct trianglevertex {
    float position[4];
    float color[4];  // red below 0: the colour current when the list is called
    float texcoord[2];
};

// One corner of the two triangles a line becomes. Both ends go to every corner, so that the shader
// can clip the line and widen it in window space, as GL does.
struct linevertex {
    float from[4];
    float to[4];
    float color[4];   // of the end this corner belongs to; red below 0 as above
    float corner[2];  // which end (0: from, 1: to) and which side of the line (-1, 1)
};

enum runkind { triangleRun, lineRun };
struct run {
    runkind kind;
    int first;  // vertex of the kind's array
    int count;
};

// Vertices of both kinds, drawn as runs in the order they came.
struct vertexbatch {
    std::vector<trianglevertex> triangles;
    std::vector<linevertex> lines;
    std::vector<run> runs;
    size_t sealed = 0;  // runs before this one take no more vertices (a list's step came after them)
};

// A primitive being assembled between glBegin and glEnd.
struct assembly {
    GLenum mode = 0;  // 0: outside glBegin / glEnd
    int count = 0;    // corners of the current primitive so far
    int sent = 0;     // vertices since glBegin
    trianglevertex corners[4];
    bool holding = false;  // the first quad, kept until it is known whether another follows
    trianglevertex held[4];
};

// What glCallList does, step by step.
struct listop {
    enum { draw, color, enable, disable } kind;
    run drawn;       // draw: the run of the list's own buffers
    float rgba[4];   // color
    GLenum cap = 0;  // enable, disable
};

struct displaylist {
    bool named = false;  // handed out by glGenLists and not deleted
    std::vector<listop> ops;
    GLuint buffers[2] = {0, 0};  // triangles, lines
    GLuint arrays[2] = {0, 0};   // their vertex arrays
};

struct glesstate {
    // GL 1.x: the matrix stacks (as deep as Mesa's), the current values, the switches.
    matrix modelview[32];
    matrix projection[32];
    int modelviewDepth = 0;
    int projectionDepth = 0;
    GLenum matrixMode = GL_MODELVIEW;
    float color[4] = {1, 1, 1, 1};
    float texcoord[2] = {0, 0};
    bool blend = false, depthTest = false, cullFace = false, stencilTest = false;  // passed on to ES 3
    bool texture2D = false, lineSmooth = false;                                    // the shader's
    GLenum blendSource = GL_ONE, blendDestination = GL_ZERO, depthFunc = GL_LESS;
    GLenum stencilFunc = GL_ALWAYS, stencilFail = GL_KEEP, stencilDepthFail = GL_KEEP, stencilPass = GL_KEEP;
    GLint stencilRef = 0;
    GLuint stencilMask = ~0u;
    float lineWidth = 1;
    float clearColor[4] = {0, 0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};

    // The layer.
    bool drawing = true;                // false: state only (setGlesDrawing)
    assembly begun;                     // the primitive between glBegin and glEnd
    unsigned recording = 0;             // the list between glNewList and glEndList, 0 outside
    bool recordedColor = false;         // a glColor has been recorded into it: its vertices carry colours
    float listColor[4] = {0, 0, 0, 0};  // the last one
    vertexbatch listVertices;           // its vertices
    std::vector<listop> listOps;        // and its steps
    vertexbatch batch;                  // immediate vertices in clip coordinates, not drawn yet
    GLuint batchBuffers[2] = {0, 0};
    GLuint batchArrays[2] = {0, 0};
    std::vector<displaylist> lists;  // by name; name 0 is never handed out
    std::vector<GLuint> textures;    // made through the layer, deleted with it

    matrix transform;             // projection times modelview, while transformValid
    bool transformValid = false;  // false once either matrix changes

    // The shader pair and what its uniforms and the bound vertex array hold now, so that a draw sets
    // only what changed (a frame replays hundreds of lists).
    struct uniforms {
        matrix transform;
        float color[4], viewport[2], halfWidth;
        int smoothLines, texturing;
        bool set = false;  // false: nothing set yet
    } shaderHolds;
    GLuint boundArray = 0;
    GLuint program = 0;
    GLint transformAt = -1, currentColorAt = -1, viewportSizeAt = -1, halfWidthAt = -1, smoothLinesAt = -1,
          texturingAt = -1, imageAt = -1;
};

extern glesstate gl;

// Matrices (matrix.cpp).
void resetMatrices();
// The projection times the modelview, in float as Mesa multiplies them: what takes a vertex to
// clip coordinates.
const matrix& currentTransform();
// Clip coordinates of an object-space point: the columns of currentTransform scaled and summed in
// order, in float.
void toClip(const float object[4], float clip[4]);

// Drawing (draw.cpp).
void flushBatch();  // draws what is batched and empties the batch
void drawRuns(const GLuint arrays[2], const run* runs, size_t count);
void uploadBatch(vertexbatch& vertices, const GLuint buffers[2], GLenum usage);
void makeVertexArrays(const GLuint buffers[2], GLuint arrays[2]);
void useShader(const matrix& transform);  // and the state the uniforms carry
void addTriangle(vertexbatch& to, const trianglevertex& a, const trianglevertex& b, const trianglevertex& c);
void addLine(vertexbatch& to, const trianglevertex& from, const trianglevertex& to_);

// Lists (lists.cpp): a step of the list being compiled, after the vertices sent before it.
void recordStep(const listop& step);

// State (state.cpp).
void resetState();  // GL 1.x's initial state, on ES 3 too
void deleteLists();
