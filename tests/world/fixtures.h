// Small hand-made worlds, a fixed view, and GL read-backs for the renderer tests.
#pragma once

#include "tests/support/offscreen_gl.h"
#include "world/world.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <array>
#include <cmath>
#include <vector>

struct rgb {
    float r, g, b;
};

const rgb background = {0.7f, 0.7f, 0.7f};

// A square of side 2 × half blob units centred on its own origin, wound counter-clockwise seen
// from +z (vertices 0..3 from the lower left), offset by (px, py).
inline void makeSquare(body& b, float half, rgb colour, float px, float py) {
    b.vertexCount = 4;
    b.vertices.reset(new vertex[4]);
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int j = 0; j < 4; j++) {
        b.vertices[j].x = corners[j][0];
        b.vertices[j].y = corners[j][1];
        b.vertices[j].z = 0.0f;
    }
    b.faceCount = 2;
    b.faces.reset(new face[2]);
    b.faces[0].a = 0, b.faces[0].b = 1, b.faces[0].c = 2;
    b.faces[1].a = 0, b.faces[1].b = 2, b.faces[1].c = 3;
    b.color.x = colour.r, b.color.y = colour.g, b.color.z = colour.b;
    b.position.x = px, b.position.y = py, b.position.z = 0.0f;
    b.width = 2.0f * half;
}

// Gives a constructed world n bodies and no cameras; body i gets the depth bias sin(i) / 100.
inline void giveBodies(world& w, int n) {
    w.bodyCount = n;
    w.bodies.reset(new body[n]);
    w.cameraCount = 0;
    for (int i = 0; i < n; i++) w.bodies[i].depthBias = float(std::sin(double(i)) / 100.0);
}

// A grey clear, the modelview at the identity, and the show's perspective (the eye at the origin
// looking down -z) or a parallel projection of 320 pixels per GL unit (the eye far out on +z).
inline void freshView(bool perspective = true) {
    useOffscreenGl();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (perspective)
        gluPerspective(90.0, double(1.3333334f), double(0.0099999998f), 100.0);
    else
        glOrtho(-1.6, 1.6, -1.2, 1.2, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// The parallel view's window coordinates back in GL units: 320 pixels a unit, 0 mid-window.
inline double glX(double windowX) { return windowX / 320.0 - 1.6; }
inline double glY(double windowY) { return windowY / 320.0 - 1.2; }

// Window position of a point given in the current modelview's coordinates.
struct spot {
    double x, y, z;
};
inline spot project(double x, double y, double z) {
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    spot s;
    gluProject(x, y, z, model, proj, view, &s.x, &s.y, &s.z);
    return s;
}

inline std::array<int, 3> pixelAt(spot s) { return pixelAt(int(s.x), int(s.y)); }

inline bool looksLike(std::array<int, 3> p, rgb c, int tolerance = 3) {
    return std::abs(p[0] - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(p[1] - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(p[2] - int(std::lround(c.b * 255))) <= tolerance;
}

inline bool isBlack(std::array<int, 3> p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }

inline float depthAt(spot s) {
    float d = 0.0f;
    glReadPixels(int(s.x), int(s.y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

inline std::array<float, 16> modelview() {
    std::array<float, 16> m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// What GL's feedback mode reports a drawing sends: its triangles and its line segments, in
// window coordinates, after culling.
struct captured {
    std::vector<std::vector<spot>> polygons;
    std::vector<std::array<spot, 2>> lines;
};

template <class draw>
captured capture(draw drawing) {
    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    drawing();
    int n = glRenderMode(GL_RENDER);
    captured out;
    auto at = [&](int i) { return spot{buffer[i], buffer[i + 1], buffer[i + 2]}; };
    for (int i = 0; i < n;) {
        int token = int(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            int count = int(buffer[i++]);
            std::vector<spot> polygon;
            for (int v = 0; v < count; v++, i += 3) polygon.push_back(at(i));
            out.polygons.push_back(polygon);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            out.lines.push_back({at(i), at(i + 3)});
            i += 6;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {  // points, bitmaps, pixel rectangles: one vertex
            i += 3;
        }
    }
    return out;
}
