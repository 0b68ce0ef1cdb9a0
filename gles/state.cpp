// The fixed-function switches, the per-fragment state, clears, the viewport and textures. What ES 3
// has as it is (blend, depth, stencil, culling, clears, textures) is passed on once what is batched
// has been drawn under the old state; texturing and line smoothing are the shader's.
#include <GL/gl.h>

#include "gles/layer.h"

// The switch a capability names, and whether ES 3 keeps it too; null for one the show never uses.
static bool* capability(GLenum cap, bool* passedOn) {
    *passedOn = true;
    switch (cap) {
    case GL_BLEND: return &gl.blend;
    case GL_DEPTH_TEST: return &gl.depthTest;
    case GL_CULL_FACE: return &gl.cullFace;
    case GL_STENCIL_TEST: return &gl.stencilTest;
    default: break;
    }
    *passedOn = false;
    switch (cap) {
    case GL_TEXTURE_2D: return &gl.texture2D;
    case GL_LINE_SMOOTH: return &gl.lineSmooth;
    default: return nullptr;
    }
}

static void setCapability(GLenum cap, bool on) {
    if (gl.recording) {  // a list's step; a list is compiled, not run
        listop op;
        op.kind = on ? listop::enable : listop::disable;
        op.cap = cap;
        recordStep(op);
        return;
    }
    bool passedOn = false;
    bool* flag = capability(cap, &passedOn);
    if (!flag || *flag == on) return;
    flushBatch();
    *flag = on;
    if (passedOn) (on ? es.Enable : es.Disable)(cap);
}

void glEnable(GLenum cap) { setCapability(cap, true); }
void glDisable(GLenum cap) { setCapability(cap, false); }

GLboolean glIsEnabled(GLenum cap) {
    bool passedOn = false;
    bool* flag = capability(cap, &passedOn);
    return flag && *flag ? GL_TRUE : GL_FALSE;
}

void glBlendFunc(GLenum source, GLenum destination) {
    if (source == gl.blendSource && destination == gl.blendDestination) return;
    flushBatch();
    gl.blendSource = source;
    gl.blendDestination = destination;
    es.BlendFunc(source, destination);
}

void glDepthFunc(GLenum func) {
    if (func == gl.depthFunc) return;
    flushBatch();
    gl.depthFunc = func;
    es.DepthFunc(func);
}

void glStencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (func == gl.stencilFunc && ref == gl.stencilRef && mask == gl.stencilMask) return;
    flushBatch();
    gl.stencilFunc = func;
    gl.stencilRef = ref;
    gl.stencilMask = mask;
    es.StencilFunc(func, ref, mask);
}

void glStencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
    if (fail == gl.stencilFail && depthFail == gl.stencilDepthFail && pass == gl.stencilPass) return;
    flushBatch();
    gl.stencilFail = fail;
    gl.stencilDepthFail = depthFail;
    gl.stencilPass = pass;
    es.StencilOp(fail, depthFail, pass);
}

void glLineWidth(GLfloat width) {
    if (width <= 0 || width == gl.lineWidth) return;  // GL refuses a width of 0 or less
    flushBatch();
    gl.lineWidth = width;
}

void glHint(GLenum, GLenum) {}  // ES 3 interpolates with perspective whatever the hint

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    float* c = gl.clearColor;
    c[0] = red;
    c[1] = green;
    c[2] = blue;
    c[3] = alpha;
    es.ClearColor(red, green, blue, alpha);
}

void glClear(GLbitfield mask) {
    flushBatch();
    if (gl.drawing) es.Clear(mask);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    flushBatch();
    gl.viewport[0] = x;
    gl.viewport[1] = y;
    gl.viewport[2] = width;
    gl.viewport[3] = height;
    es.Viewport(x, y, width, height);
}

void glGetFloatv(GLenum name, GLfloat* values) {
    if (name != GL_CURRENT_COLOR) return;  // the one the show asks for
    for (int i = 0; i < 4; i++) values[i] = gl.color[i];
}

void glGetIntegerv(GLenum name, GLint* values) { es.GetIntegerv(name, values); }
GLenum glGetError() { return es.GetError(); }
const GLubyte* glGetString(GLenum name) { return es.GetString(name); }

void glGenTextures(GLsizei n, GLuint* textures) {
    es.GenTextures(n, textures);
    gl.textures.insert(gl.textures.end(), textures, textures + n);
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
    flushBatch();
    es.DeleteTextures(n, textures);
    for (GLsizei i = 0; i < n; i++)
        for (GLuint& t : gl.textures)
            if (t == textures[i]) t = 0;
}

void glBindTexture(GLenum target, GLuint texture) {
    flushBatch();
    es.BindTexture(target, texture);
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
    flushBatch();
    es.TexParameteri(target, name, value);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    flushBatch();
    // GL 1.0's component counts are ES 3's unsized formats
    GLint internal = internalFormat == 4 ? GL_RGBA : internalFormat == 3 ? GL_RGB : internalFormat;
#ifdef __EMSCRIPTEN__
    // WebGL makes a texture without data all zeros: an image of zeros need not cross into the
    // browser's GPU process (the feedback texture's 4 MB, before the page's first frame).
    if (pixels && type == GL_UNSIGNED_BYTE && (format == GL_RGBA || format == GL_RGB)) {
        const unsigned char* p = static_cast<const unsigned char*>(pixels);
        size_t bytes = size_t(width) * size_t(height) * (format == GL_RGBA ? 4 : 3);
        size_t i = 0;
        while (i < bytes && p[i] == 0) i++;
        if (i == bytes) pixels = nullptr;
    }
#endif
    es.TexImage2D(target, level, internal, width, height, border, format, type, pixels);
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
    flushBatch();
    if (gl.drawing) es.CopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
}

void resetState() {
    gl.blend = gl.depthTest = gl.cullFace = gl.stencilTest = gl.texture2D = gl.lineSmooth = false;
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST}) es.Disable(cap);
    gl.blendSource = GL_ONE;
    gl.blendDestination = GL_ZERO;
    es.BlendFunc(GL_ONE, GL_ZERO);
    gl.depthFunc = GL_LESS;
    es.DepthFunc(GL_LESS);
    gl.stencilFunc = GL_ALWAYS;
    gl.stencilRef = 0;
    gl.stencilMask = ~0u;
    es.StencilFunc(GL_ALWAYS, 0, ~0u);
    gl.stencilFail = gl.stencilDepthFail = gl.stencilPass = GL_KEEP;
    es.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl.lineWidth = 1;
    for (float& c : gl.color) c = 1;
    gl.texcoord[0] = gl.texcoord[1] = 0;
    es.GetIntegerv(GL_VIEWPORT, gl.viewport);  // the drawable's, as GL starts
    glClearColor(0, 0, 0, 0);
    resetMatrices();
}
