// The GL entry points the show calls, counted and forwarded to libGL, or skipped where they draw.
#include "glcount.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>
#include <map>
#include <vector>

namespace {

bool counting = false;
bool skipping = false;  // skipDrawing
glcounts frame;

// A state change a display list makes when it replays, recorded as the list is compiled.
struct listop {
    enum kind { colour, enable, disable, texCoord } what;
    GLenum capability;
    GLfloat v[4];
};

// What a display list draws when it replays, and the state it leaves.
struct listcontents {
    int64_t vertices = 0, triangles = 0, lines = 0;
    std::vector<listop> ops;  // in the order compiled
    bool opaque = false;      // it holds a call whose state is not recorded: skipped, it replays whole
};
std::map<GLuint, listcontents> lists;
GLuint compiling = 0;          // the list being compiled; 0 outside glNewList … glEndList
listcontents* into = nullptr;  // where the primitives of a glBegin go while compiling

GLenum primitive = 0;  // the mode of the open glBegin
int64_t begun = 0;     // vertices since glBegin
bool smooth = false;   // GL_LINE_SMOOTH
float lineWidth = 1;
bool blending = false;

// Samples-passed queries: one over every stretch with blending on, one over the whole frame.
PFNGLGENQUERIESPROC genQueries;
PFNGLDELETEQUERIESPROC deleteQueries;
PFNGLBEGINQUERYPROC beginQuery;
PFNGLENDQUERYPROC endQuery;
PFNGLGETQUERYOBJECTUI64VPROC queryResult;
std::vector<GLuint> blendQueries;  // ended this frame, results not yet read
std::vector<GLuint> spareQueries;
GLuint openBlendQuery = 0;
// Queries of one target do not nest, so the frame's fragments are the blended ones plus those of
// the plain stretches between them.
std::vector<GLuint> plainQueries;
GLuint openPlainQuery = 0;

void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

GLuint freshQuery() {
    if (spareQueries.empty()) {
        GLuint q = 0;
        genQueries(1, &q);
        return q;
    }
    GLuint q = spareQueries.back();
    spareQueries.pop_back();
    return q;
}

// Closes the open stretch and opens one of the other kind: every sample falls into one of them.
void switchStretch(bool blended) {
    if (!counting || compiling) return;
    if (openBlendQuery) {
        endQuery(GL_SAMPLES_PASSED);
        blendQueries.push_back(openBlendQuery);
        openBlendQuery = 0;
    }
    if (openPlainQuery) {
        endQuery(GL_SAMPLES_PASSED);
        plainQueries.push_back(openPlainQuery);
        openPlainQuery = 0;
    }
    GLuint q = freshQuery();
    beginQuery(GL_SAMPLES_PASSED, q);
    (blended ? openBlendQuery : openPlainQuery) = q;
}

int64_t harvest(std::vector<GLuint>& queries) {
    int64_t sum = 0;
    for (GLuint q : queries) {
        GLuint64 n = 0;
        queryResult(q, GL_QUERY_RESULT, &n);
        sum += int64_t(n);
        spareQueries.push_back(q);
    }
    queries.clear();
    return sum;
}

void drawn(int64_t vertices, int64_t triangles, int64_t lines) {
    frame.vertices += vertices;
    frame.triangles += triangles;
    frame.lines += lines;
    if (smooth && lineWidth > 1) frame.wideSmoothLines += lines;
}

void call() {
    if (counting) frame.calls++;
}

// A call that sets state, inside a list being compiled: the list is not replayed by its ops alone.
void stateCall() {
    call();
    if (compiling && into) into->opaque = true;
}

void recordOp(const listop& op) {
    if (compiling && into) into->ops.push_back(op);
}

// What drawing is dropped while skipping: outside a list's compilation, which records it.
bool dropped() { return skipping && !compiling; }

}  // namespace

void startCounting() {
    auto address = [](const char* name) { return eglGetProcAddress(name); };
    genQueries = (PFNGLGENQUERIESPROC)address("glGenQueries");
    deleteQueries = (PFNGLDELETEQUERIESPROC)address("glDeleteQueries");
    beginQuery = (PFNGLBEGINQUERYPROC)address("glBeginQuery");
    endQuery = (PFNGLENDQUERYPROC)address("glEndQuery");
    queryResult = (PFNGLGETQUERYOBJECTUI64VPROC)address("glGetQueryObjectui64v");
    counting = true;
    frame = glcounts();
    switchStretch(blending);
}

glcounts takeCounts() {
    switchStretch(blending);  // the next frame's first stretch is open before these are read
    glcounts c = frame;
    c.blendedPixels = harvest(blendQueries);
    c.fragments = c.blendedPixels + harvest(plainQueries);
    frame = glcounts();
    return c;
}

void skipDrawing(bool on) { skipping = on; }

void stopCounting() {
    switchStretch(false);
    if (openPlainQuery) {
        endQuery(GL_SAMPLES_PASSED);
        plainQueries.push_back(openPlainQuery);
        openPlainQuery = 0;
    }
    harvest(blendQueries);
    harvest(plainQueries);
    if (!spareQueries.empty()) deleteQueries(GLsizei(spareQueries.size()), spareQueries.data());
    spareQueries.clear();
    counting = false;
}

// The forwarding definitions. Each looks its real function up once.
#define REAL(name) static auto real = reinterpret_cast<decltype(&name)>(next(#name))

extern "C" {

void glBegin(GLenum mode) {
    REAL(glBegin);
    call();
    if (dropped()) return;
    primitive = mode;
    begun = 0;
    real(mode);
}

void glEnd() {
    REAL(glEnd);
    call();
    if (dropped()) return;
    int64_t triangles = primitive == GL_TRIANGLES ? begun / 3 : primitive == GL_QUADS ? begun / 4 * 2 : 0;
    int64_t lines = primitive == GL_LINES ? begun / 2 : 0;
    if (compiling && into) {
        into->vertices += begun;
        into->triangles += triangles;
        into->lines += lines;
    } else if (counting) {
        drawn(begun, triangles, lines);
    }
    real();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    REAL(glVertex3f);
    call();
    if (dropped()) return;
    begun++;
    real(x, y, z);
}

void glVertex2f(GLfloat x, GLfloat y) {
    REAL(glVertex2f);
    call();
    if (dropped()) return;
    begun++;
    real(x, y);
}

void glNewList(GLuint list, GLenum mode) {
    REAL(glNewList);
    call();
    compiling = list;
    lists[list] = listcontents();
    into = &lists[list];
    real(list, mode);
}

void glEndList() {
    REAL(glEndList);
    call();
    compiling = 0;
    into = nullptr;
    real();
}

// A list skipped leaves the state its replay would: the current colour and texture coordinate its
// last ones, its capabilities switched.
void replayState(const listcontents& c) {
    REAL(glColor4f);
    static auto enable = reinterpret_cast<decltype(&glEnable)>(next("glEnable"));
    static auto disable = reinterpret_cast<decltype(&glDisable)>(next("glDisable"));
    static auto texCoord = reinterpret_cast<decltype(&glTexCoord2f)>(next("glTexCoord2f"));
    for (const listop& op : c.ops) switch (op.what) {
        case listop::colour: real(op.v[0], op.v[1], op.v[2], op.v[3]); break;
        case listop::enable: enable(op.capability); break;
        case listop::disable: disable(op.capability); break;
        case listop::texCoord: texCoord(op.v[0], op.v[1]); break;
        }
}

void glCallList(GLuint list) {
    REAL(glCallList);
    call();
    if (dropped()) {
        auto found = lists.find(list);
        if (found != lists.end() && !found->second.opaque) {
            replayState(found->second);
            return;
        }
        // What the list does is not all recorded: it replays, with nothing rasterised.
        static auto enable = reinterpret_cast<decltype(&glEnable)>(next("glEnable"));
        static auto disable = reinterpret_cast<decltype(&glDisable)>(next("glDisable"));
        enable(GL_RASTERIZER_DISCARD);
        real(list);
        disable(GL_RASTERIZER_DISCARD);
        return;
    }
    if (counting && !compiling) {
        frame.listReplays++;
        auto found = lists.find(list);
        if (found != lists.end()) drawn(found->second.vertices, found->second.triangles, found->second.lines);
    }
    real(list);
}

void glEnable(GLenum capability) {
    REAL(glEnable);
    call();
    recordOp({listop::enable, capability, {}});
    if (!compiling) {
        if (capability == GL_LINE_SMOOTH) smooth = true;
        if (capability == GL_BLEND && !blending) {
            blending = true;
            switchStretch(true);
        }
    }
    real(capability);
}

void glDisable(GLenum capability) {
    REAL(glDisable);
    call();
    recordOp({listop::disable, capability, {}});
    if (!compiling) {
        if (capability == GL_LINE_SMOOTH) smooth = false;
        if (capability == GL_BLEND && blending) {
            blending = false;
            switchStretch(false);
        }
    }
    real(capability);
}

void glLineWidth(GLfloat width) {
    REAL(glLineWidth);
    stateCall();
    if (!compiling) lineWidth = width;
    real(width);
}

void glCopyTexImage2D(GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border) {
    REAL(glCopyTexImage2D);
    call();
    if (dropped()) return;  // the feedback texture is copied anew before the frame that uses it
    if (counting) frame.textureCopies++;
    real(target, level, format, x, y, width, height, border);
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
    REAL(glCopyTexSubImage2D);
    call();
    if (dropped()) return;
    if (counting) frame.textureCopies++;
    real(target, level, xoffset, yoffset, x, y, width, height);
}

GLboolean glIsEnabled(GLenum capability) {
    REAL(glIsEnabled);
    call();
    return real(capability);
}

void glClear(GLbitfield mask) {
    REAL(glClear);
    call();
    if (dropped()) return;
    if (counting) frame.clears++;
    real(mask);
}

// The colours and texture coordinates set the current ones, within a glBegin … glEnd as outside it:
// skipped primitives leave them as drawn ones would, and a list records them for its replay.
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    REAL(glColor3f);
    call();
    recordOp({listop::colour, 0, {r, g, b, 1}});
    real(r, g, b);
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    REAL(glColor4f);
    call();
    recordOp({listop::colour, 0, {r, g, b, a}});
    real(r, g, b, a);
}

void glColor4fv(const GLfloat* v) {
    REAL(glColor4fv);
    call();
    recordOp({listop::colour, 0, {v[0], v[1], v[2], v[3]}});
    real(v);
}

void glTexCoord2f(GLfloat s, GLfloat t) {
    REAL(glTexCoord2f);
    call();
    recordOp({listop::texCoord, 0, {s, t, 0, 1}});
    real(s, t);
}

// The rest only counts as a call, and sets state.
#define COUNTED(name, params, args) \
    void name params {              \
        REAL(name);                 \
        stateCall();                \
        real args;                  \
    }

COUNTED(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
COUNTED(glRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z))
COUNTED(glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
COUNTED(glPushMatrix, (), ())
COUNTED(glPopMatrix, (), ())
COUNTED(glLoadIdentity, (), ())
COUNTED(glMatrixMode, (GLenum mode), (mode))
COUNTED(glMultMatrixd, (const GLdouble* m), (m))
COUNTED(glMultMatrixf, (const GLfloat* m), (m))
COUNTED(glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
COUNTED(glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f))
COUNTED(glGetFloatv, (GLenum name, GLfloat* v), (name, v))
COUNTED(glBlendFunc, (GLenum s, GLenum d), (s, d))
COUNTED(glDepthFunc, (GLenum f), (f))
COUNTED(glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
COUNTED(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
COUNTED(glBindTexture, (GLenum target, GLuint texture), (target, texture))
COUNTED(glStencilFunc, (GLenum f, GLint ref, GLuint mask), (f, ref, mask))
COUNTED(glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
COUNTED(glStencilMask, (GLuint mask), (mask))
COUNTED(glClearStencil, (GLint s), (s))
COUNTED(glDepthMask, (GLboolean flag), (flag))
COUNTED(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))

}  // extern "C"
