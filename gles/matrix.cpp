// The matrix stacks and GLU's three matrices, with the arithmetic of Mesa and of GLU: single
// precision products summed left to right, GLU's perspective in double rounded to float per element.
// A matrix change draws nothing: batched vertices were transformed when they came.
#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstring>

#include "gles/layer.h"

static const matrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

static matrix& top() {
    gl.transformValid = false;
    return gl.matrixMode == GL_PROJECTION ? gl.projection[gl.projectionDepth]
                                          : gl.modelview[gl.modelviewDepth];
}

// a × b, each element a row of a times a column of b summed in order.
static matrix product(const matrix& a, const matrix& b) {
    matrix p;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            p.m[j * 4 + i] = a.m[i] * b.m[j * 4] + a.m[4 + i] * b.m[j * 4 + 1] + a.m[8 + i] * b.m[j * 4 + 2] +
                             a.m[12 + i] * b.m[j * 4 + 3];
    return p;
}

static void multiply(const matrix& by) {
    matrix& t = top();
    t = product(t, by);
}

void resetMatrices() {
    for (matrix& m : gl.modelview) m = identity;
    for (matrix& m : gl.projection) m = identity;
    gl.modelviewDepth = gl.projectionDepth = 0;
    gl.matrixMode = GL_MODELVIEW;
    gl.transformValid = false;
}

const matrix& currentTransform() {
    if (!gl.transformValid) {
        gl.transform = product(gl.projection[gl.projectionDepth], gl.modelview[gl.modelviewDepth]);
        gl.transformValid = true;
    }
    return gl.transform;
}

void toClip(const float v[4], float clip[4]) {
    const float* m = currentTransform().m;
    for (int i = 0; i < 4; i++) clip[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i] * v[3];
}

void glMatrixMode(GLenum mode) { gl.matrixMode = mode; }
void glLoadIdentity() { top() = identity; }

void glPushMatrix() {
    int& depth = gl.matrixMode == GL_PROJECTION ? gl.projectionDepth : gl.modelviewDepth;
    matrix* stack = gl.matrixMode == GL_PROJECTION ? gl.projection : gl.modelview;
    if (depth + 1 >= 32) return;  // GL_STACK_OVERFLOW: nothing changes
    stack[depth + 1] = stack[depth];
    depth++;
}

void glPopMatrix() {
    int& depth = gl.matrixMode == GL_PROJECTION ? gl.projectionDepth : gl.modelviewDepth;
    if (depth == 0) return;  // GL_STACK_UNDERFLOW
    depth--;
    gl.transformValid = false;
}

void glMultMatrixf(const GLfloat* m) {
    matrix by;
    std::memcpy(by.m, m, sizeof by.m);
    multiply(by);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    float* m = top().m;
    for (int i = 0; i < 4; i++) m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    float* m = top().m;
    for (int i = 0; i < 4; i++) {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
}

// The rotation about an axis, as Mesa builds it: about a principal axis directly from the sine
// and cosine, about any other the normalised axis's formula.
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    if (angle == 0.0f) return;
    float s = std::sin(float(double(angle) * M_PI / 180.0));
    float c = std::cos(float(double(angle) * M_PI / 180.0));
    matrix r = identity;
    auto at = [&r](int row, int column) -> float& { return r.m[column * 4 + row]; };
    if (x == 0 && y == 0 && z != 0) {
        at(0, 0) = c;
        at(1, 1) = c;
        at(0, 1) = z < 0 ? s : -s;
        at(1, 0) = z < 0 ? -s : s;
    } else if (x == 0 && z == 0 && y != 0) {
        at(0, 0) = c;
        at(2, 2) = c;
        at(0, 2) = y < 0 ? -s : s;
        at(2, 0) = y < 0 ? s : -s;
    } else if (y == 0 && z == 0 && x != 0) {
        at(1, 1) = c;
        at(2, 2) = c;
        at(1, 2) = x < 0 ? s : -s;
        at(2, 1) = x < 0 ? -s : s;
    } else {
        float length = std::sqrt(x * x + y * y + z * z);
        if (length <= 1.0e-4f) return;  // no axis: no rotation
        x /= length;
        y /= length;
        z /= length;
        float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
        float xs = x * s, ys = y * s, zs = z * s, oneLessC = 1.0f - c;
        at(0, 0) = oneLessC * xx + c;
        at(0, 1) = oneLessC * xy - zs;
        at(0, 2) = oneLessC * zx + ys;
        at(1, 0) = oneLessC * xy + zs;
        at(1, 1) = oneLessC * yy + c;
        at(1, 2) = oneLessC * yz - xs;
        at(2, 0) = oneLessC * zx - ys;
        at(2, 1) = oneLessC * yz + xs;
        at(2, 2) = oneLessC * zz + c;
    }
    multiply(r);
}

// GLU computes the perspective in double; GL takes its elements as floats.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    double radians = fovy / 2 * M_PI / 180;
    double deltaZ = zFar - zNear;
    double sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0) return;
    double cotangent = std::cos(radians) / sine;
    matrix m = identity;
    m.m[0] = float(cotangent / aspect);
    m.m[5] = float(cotangent);
    m.m[10] = float(-(zFar + zNear) / deltaZ);
    m.m[11] = -1;
    m.m[14] = float(-2 * zNear * zFar / deltaZ);
    m.m[15] = 0;
    multiply(m);
}

// GLU's look-at works in float: the forward and side vectors normalised, up made square to both.
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    auto normalise = [](float v[3]) {
        float r = float(std::sqrt(double(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
        if (r == 0.0f) return;
        v[0] /= r;
        v[1] /= r;
        v[2] /= r;
    };
    auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    float forward[3] = {float(centerX - eyeX), float(centerY - eyeY), float(centerZ - eyeZ)};
    float up[3] = {float(upX), float(upY), float(upZ)};
    float side[3];
    normalise(forward);
    cross(forward, up, side);
    normalise(side);
    cross(side, forward, up);
    matrix m = identity;
    for (int i = 0; i < 3; i++) {
        m.m[i * 4 + 0] = side[i];
        m.m[i * 4 + 1] = up[i];
        m.m[i * 4 + 2] = -forward[i];
    }
    multiply(m);
    glTranslatef(float(-eyeX), float(-eyeY), float(-eyeZ));
}

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    // glOrtho with near -1 and far 1, its elements in float
    float l = float(left), r = float(right), b = float(bottom), t = float(top), n = -1, f = 1;
    matrix m = identity;
    m.m[0] = 2.0f / (r - l);
    m.m[12] = -(r + l) / (r - l);
    m.m[5] = 2.0f / (t - b);
    m.m[13] = -(t + b) / (t - b);
    m.m[10] = -2.0f / (f - n);
    m.m[14] = -(f + n) / (f - n);
    multiply(m);
}
