// The layer's start and end, its shader pair, and the controls of gles.h.
#include "gles/gles.h"

#include <string>

#include "gles/layer.h"

// Brings the drawing layer up and down around two globals: es, the table of ES 3 functions, and
// gl, the layer's state with the names of its GL objects. startGles empties gl, fills es, builds
// the program, then makes the batch buffers and sets the starting state, in that order because the
// later steps call through es. When the program cannot be built, stopGles releases what gl names
// and empties it again. The controls used while drawing flush the batch first, so that waiting
// geometry is dealt with before a setting changes, a frame ends or pixels are read.
glesstate gl;
esfunctions es;

#ifdef __EMSCRIPTEN__
// WebGL's functions, under the names emscripten gives them beside the GL ones.
#define ES_DECLARE(type, name, parameters) extern "C" type emscripten_gl##name parameters;
ES_FUNCTIONS(ES_DECLARE)
#undef ES_DECLARE
#endif

static bool loadFunctions(glesloader load) {
#ifdef __EMSCRIPTEN__
    (void)load;
#define ES_TAKE(type, name, parameters) es.name = emscripten_gl##name;
#else
    if (!load) return false;
// The name is joined into one string, so CreateShader is looked up as glCreateShader. The return
// is loadFunctions's own: the first function not found ends the loading.
#define ES_TAKE(type, name, parameters)                                         \
    es.name = reinterpret_cast<type(GLAPIENTRY*) parameters>(load("gl" #name)); \
    if (!es.name) return false;
#endif
    ES_FUNCTIONS(ES_TAKE)
#undef ES_TAKE
    return true;
}

// The vertex shader: a triangle's corner as it comes; a line clipped to the view volume in clip
// coordinates and widened in window coordinates (the clipped ends decide the major axis), the
// corners counter-clockwise whichever way it runs.
static const char* vertexShader = R"(#version 300 es
uniform mat4 transform;     // to clip coordinates: the matrices of a list's call, or none for a batch
uniform vec4 currentColor;  // for the vertices a list recorded without a colour
uniform vec2 viewportSize;  // pixels
uniform float halfWidth;    // of the lines, in pixels; 0 for triangles
uniform bool smoothLines;
layout(location = 0) in vec4 position;  // a triangle's corner, or a line's first end
layout(location = 1) in vec4 lineEnd;   // a line's second end
layout(location = 2) in vec4 color;     // red below 0: currentColor
layout(location = 3) in vec2 texcoord;
layout(location = 4) in vec2 corner;    // a line's: which end (0, 1), which side (-1, 1)
out vec4 shade;
out vec2 uv;
out float across;  // pixels from a smooth line's centre

void main() {
    shade = clamp(color.r < 0.0 ? currentColor : color, 0.0, 1.0);
    uv = texcoord;
    across = 0.0;
    vec4 a = transform * position;
    if (halfWidth == 0.0) {
        gl_Position = a;
        return;
    }
    vec4 b = transform * lineEnd;
    float t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 6; i++) {  // the planes w + x, w - x, w + y, w - y, w + z, w - z
        float s = i % 2 == 0 ? 1.0 : -1.0;
        float da = a.w + s * a[i / 2], db = b.w + s * b[i / 2];
        if (da < 0.0 && db < 0.0) t0 = 2.0;
        else if (da < 0.0) t0 = max(t0, da / (da - db));
        else if (db < 0.0) t1 = min(t1, da / (da - db));
    }
    if (t0 > t1) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);  // beyond the far plane: nothing drawn
        return;
    }
    vec4 p0 = mix(a, b, t0), p1 = mix(a, b, t1);
    vec2 d = (p1.xy / p1.w - p0.xy / p0.w) * 0.5 * viewportSize;
    vec4 p = corner.x == 0.0 ? p0 : p1;
    vec2 offset;
    if (smoothLines) {
        float len = length(d);
        vec2 along = len > 0.0 ? d / len : vec2(1.0, 0.0);
        offset = vec2(-along.y, along.x) * corner.y * halfWidth + along * (corner.x - 0.5);
        across = corner.y * halfWidth;
    } else if (abs(d.x) >= abs(d.y)) {
        offset = vec2(0.0, corner.y * halfWidth * (d.x < 0.0 ? -1.0 : 1.0));
    } else {
        offset = vec2(-corner.y * halfWidth * (d.y < 0.0 ? -1.0 : 1.0), 0.0);
    }
    gl_Position = p + vec4(offset * 2.0 / viewportSize * p.w, 0.0, 0.0);
}
)";

// The fragment shader: GL's modulate, and a smooth line's coverage in its alpha.
static const char* fragmentShader = R"(#version 300 es
precision highp float;
uniform bool texturing;
uniform sampler2D image;
uniform bool smoothLines;
uniform float halfWidth;
in vec4 shade;
in vec2 uv;
in float across;
out vec4 fragment;

void main() {
    vec4 c = shade;
    if (texturing) c *= texture(image, uv);
    if (smoothLines && halfWidth > 0.0) c.a *= clamp(halfWidth - abs(across), 0.0, 1.0);
    fragment = c;
}
)";

// Kept outside gl because startGles returns its text after stopGles has emptied gl; the pointer
// holds until the next failure is stored.
static std::string failure;

// Returns the shader's name, or 0 with the reason in failure and the shader already deleted, so a
// caller has nothing to release for a 0.
static GLuint compile(GLenum type, const char* source) {
    GLuint shader = es.CreateShader(type);
    es.ShaderSource(shader, 1, &source, nullptr);
    es.CompileShader(shader);
    GLint ok = 0;
    es.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Starts empty, so the message is still well formed if no log is written; a longer log is
        // cut to 1023 characters.
        char log[1024] = "";
        es.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        failure = std::string("the layer's shader does not compile: ") + log;
        es.DeleteShader(shader);
        return 0;
    }
    return shader;
}

static bool makeProgram() {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexShader);
    // Not tried after a failed vertex shader, so failure keeps the first error and the one test of
    // fragment covers both.
    GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, fragmentShader) : 0;
    if (!fragment) {
        if (vertex) es.DeleteShader(vertex);
        return false;
    }
    gl.program = es.CreateProgram();
    es.AttachShader(gl.program, vertex);
    es.AttachShader(gl.program, fragment);
    es.LinkProgram(gl.program);
    // Deleting an attached shader only marks it: GL keeps both until the program itself goes, so
    // nothing has to track them from here.
    es.DeleteShader(vertex);
    es.DeleteShader(fragment);
    GLint ok = 0;
    es.GetProgramiv(gl.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        es.GetProgramInfoLog(gl.program, sizeof log, nullptr, log);
        failure = std::string("the layer's shaders do not link: ") + log;
        // The program stays in gl.program, where the stopGles that startGles calls next finds and
        // deletes it.
        return false;
    }
    gl.transformAt = es.GetUniformLocation(gl.program, "transform");
    gl.currentColorAt = es.GetUniformLocation(gl.program, "currentColor");
    gl.viewportSizeAt = es.GetUniformLocation(gl.program, "viewportSize");
    gl.halfWidthAt = es.GetUniformLocation(gl.program, "halfWidth");
    gl.smoothLinesAt = es.GetUniformLocation(gl.program, "smoothLines");
    gl.texturingAt = es.GetUniformLocation(gl.program, "texturing");
    gl.imageAt = es.GetUniformLocation(gl.program, "image");
    // A uniform is set in the current program, so this has to come before the sampler's unit is
    // given.
    es.UseProgram(gl.program);
    es.Uniform1i(gl.imageAt, 0);  // texture unit 0, GL 1.x's one
    return true;
}

const char* startGles(glesloader load) {
    gl = glesstate();
    if (!loadFunctions(load)) return "the ES 3 functions cannot be found";
    if (!makeProgram()) {
        stopGles();
        return failure.c_str();
    }
    es.GenBuffers(2, gl.batchBuffers);
    makeVertexArrays(gl.batchBuffers, gl.batchArrays);
    // Texture binds go to the active unit, which must be the unit 0 that image samples.
    es.ActiveTexture(GL_TEXTURE0);
    resetState();
    return nullptr;
}

// es keeps its pointers after a stop, so a second call passes the first test and finds gl already
// emptied.
void stopGles() {
    if (!es.DeleteBuffers) return;  // never started
    deleteLists();
    // glDeleteTextures leaves a 0 in place of each name it has deleted; those are skipped.
    for (GLuint t : gl.textures)
        if (t) es.DeleteTextures(1, &t);
    if (gl.batchBuffers[0]) es.DeleteBuffers(2, gl.batchBuffers);
    if (gl.batchArrays[0]) es.DeleteVertexArrays(2, gl.batchArrays);
    if (gl.program) es.DeleteProgram(gl.program);
    // A program in use is only marked by its deletion; it goes once it is no longer current.
    es.UseProgram(0);
    gl = glesstate();
}

void setGlesDrawing(int on) {
    // What is batched was issued under the old setting, so it is flushed before the switch
    // changes.
    flushBatch();
    gl.drawing = on != 0;
}

void finishGlesFrame() {
    flushBatch();
    if (!gl.drawing) return;
    // With red, green and blue masked off, the clear sets the frame's alpha to 1 and leaves its
    // colours alone, whatever alpha the drawing left behind.
    es.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    es.ClearColor(0, 0, 0, 1);
    es.Clear(GL_COLOR_BUFFER_BIT);
    es.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The clear above replaced GL's clear colour, so the one glClearColor recorded is put back for
    // the next glClear.
    const float* c = gl.clearColor;
    es.ClearColor(c[0], c[1], c[2], c[3]);
}

// rgba must hold width * height * 4 bytes, 24 for 2 by 3 pixels; the bottom row comes first.
void readGlesPixels(int x, int y, int width, int height, uint8_t* rgba) {
    flushBatch();
    es.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
