// The show's look-at calls, observed for the framing measure.
//
// This program defines gluLookAt itself, so the show code linked into it calls this one; it hands
// the call on to GLU's own (the next definition after this program's) and then tells the observer
// what the view became. With no observer set it only hands the call on.
#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#include "framing.h"

namespace {

lookatobserver observer = nullptr;
void* observerUser = nullptr;

typedef void (*lookat)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                       GLdouble);

lookat glusOwn() {
    static lookat own = reinterpret_cast<lookat>(dlsym(RTLD_NEXT, "gluLookAt"));
    if (!own) {
        std::fprintf(stderr, "paperlantern-tool: GLU's gluLookAt is not to be found\n");
        std::exit(1);
    }
    return own;
}

}  // namespace

void observeLookAt(lookatobserver o, void* user) {
    observer = o;
    observerUser = user;
}

extern "C" void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                          GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    glusOwn()(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    if (!observer) return;
    viewmatrix view;
    glGetDoublev(GL_MODELVIEW_MATRIX, view.m);
    observer({eyeX, eyeY, eyeZ}, {centerX, centerY, centerZ}, view, observerUser);
}
