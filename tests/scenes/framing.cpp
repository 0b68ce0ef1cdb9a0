// Framing measures: effective eye, prism containment, the world's share of the view.
#include "framing.h"

#include <algorithm>
#include <cmath>

namespace {

const double nearPlane = 0.01;
const double aspect = 4.0 / 3.0;  // the view is tan 45° = 1 high and 4/3 wide at depth 1
const double pi = 3.14159265358979323846;

// The array runs column by column, so the x translation at row 0, column 3 is m[12]. The functions
// below index through this pair rather than touching m directly.
double& at(mat4& a, int row, int column) { return a.m[column * 4 + row]; }
double at(const mat4& a, int row, int column) { return a.m[column * 4 + row]; }

vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector divides by zero and yields NaN, so the argument needs some length.
vec3 normalised(vec3 a) {
    double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / l, a.y / l, a.z / l};
}

// Is (x, y) inside or on the triangle abc, whatever its winding?
bool inTriangle(double x, double y, vec3 a, vec3 b, vec3 c) {
    // Each value is the cross product of an edge with the line from its start to the point, so its
    // sign tells the side. Mixed signs mean outside for either winding; a zero counts as neither
    // sign, which keeps points on an edge inside. z plays no part.
    double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
    double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

vec3 glPosition(const world& w, const body& b, const vertex& v) {
    return {double(v.x * w.scale) + double(b.position.x * w.scale),
            double(v.y * w.scale) + double(b.position.y * w.scale),
            double(v.z * w.scale) + double(b.position.z * w.scale)};
}

}  // namespace

mat4 identityMatrix() {
    mat4 r{};
    for (int i = 0; i < 4; i++) at(r, i, i) = 1;
    return r;
}

// The right factor acts on a point first: in translation * turn * lookAt the look-at is applied
// before the turn, as with successive GL matrix calls.
mat4 operator*(const mat4& a, const mat4& b) {
    mat4 r{};
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++) {
            double s = 0;
            for (int k = 0; k < 4; k++) s += at(a, row, k) * at(b, k, column);
            at(r, row, column) = s;
        }
    return r;
}

mat4 translation(double x, double y, double z) {
    mat4 r = identityMatrix();
    at(r, 0, 3) = x;
    at(r, 1, 3) = y;
    at(r, 2, 3) = z;
    return r;
}

// Rotation about an axis of any length but zero, counterclockwise seen from its tip: turn(90, 0,
// 0, 1) has c = 0, s = 1, k = 1 and carries the x axis onto the y axis.
mat4 turn(double degrees, double x, double y, double z) {
    vec3 u = normalised({x, y, z});
    double c = std::cos(degrees * pi / 180), s = std::sin(degrees * pi / 180), k = 1 - c;
    mat4 r = identityMatrix();
    at(r, 0, 0) = u.x * u.x * k + c;
    at(r, 0, 1) = u.x * u.y * k - u.z * s;
    at(r, 0, 2) = u.x * u.z * k + u.y * s;
    at(r, 1, 0) = u.y * u.x * k + u.z * s;
    at(r, 1, 1) = u.y * u.y * k + c;
    at(r, 1, 2) = u.y * u.z * k - u.x * s;
    at(r, 2, 0) = u.z * u.x * k - u.y * s;
    at(r, 2, 1) = u.z * u.y * k + u.x * s;
    at(r, 2, 2) = u.z * u.z * k + c;
    return r;
}

// The rows are the viewer's right, up and backward directions, so the target ends up on the
// negative z axis. `up` need not be perpendicular to the look, but it must not be parallel to it:
// the cross product would be zero and the matrix NaN.
mat4 lookAt(vec3 eye, vec3 target, vec3 up) {
    vec3 f = normalised({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    vec3 s = normalised(cross(f, up));
    vec3 u = cross(s, f);
    mat4 r = identityMatrix();
    at(r, 0, 0) = s.x, at(r, 0, 1) = s.y, at(r, 0, 2) = s.z;
    at(r, 1, 0) = u.x, at(r, 1, 1) = u.y, at(r, 1, 2) = u.z;
    at(r, 2, 0) = -f.x, at(r, 2, 1) = -f.y, at(r, 2, 2) = -f.z;
    return r * translation(-eye.x, -eye.y, -eye.z);
}

vec3 transformPoint(const mat4& m, vec3 p) {
    return {at(m, 0, 0) * p.x + at(m, 0, 1) * p.y + at(m, 0, 2) * p.z + at(m, 0, 3),
            at(m, 1, 0) * p.x + at(m, 1, 1) * p.y + at(m, 1, 2) * p.z + at(m, 1, 3),
            at(m, 2, 0) * p.x + at(m, 2, 1) * p.y + at(m, 2, 2) * p.z + at(m, 2, 3)};
}

// Holds only for a view without scaling. For translation(0, 0, 0.1) alone it gives (0, 0, -0.1).
vec3 eyeOf(const mat4& view) {
    vec3 e{0, 0, 0};
    for (int k = 0; k < 3; k++) {
        e.x -= at(view, k, 0) * at(view, k, 3);
        e.y -= at(view, k, 1) * at(view, k, 3);
        e.z -= at(view, k, 2) * at(view, k, 3);
    }
    return e;
}

// Tests the depth slab first, then the triangles in x and y. Where prisms overlap, the lowest body
// index is returned.
int prismHolding(const world& w, vec3 p, double margin) {
    for (int i = 0; i < w.bodyCount; i++) {
        const body& b = w.bodies[i];
        double h = double(b.depthBias + 0.07f) + margin;
        if (std::fabs(p.z - double(b.position.z * w.scale)) > h) continue;
        for (int f = 0; f < b.faceCount; f++) {
            const face& t = b.faces[f];
            if (inTriangle(p.x, p.y, glPosition(w, b, b.vertices[t.a]), glPosition(w, b, b.vertices[t.b]),
                           glPosition(w, b, b.vertices[t.c])))
                return i;
        }
    }
    return -1;
}

double viewShare(const world& w, const mat4& view) {
    // The box starts inside out, so the first corner accepted sets all four sides.
    double left = 1, right = -1, bottom = 1, top = -1;
    for (int i = 0; i < w.bodyCount; i++) {
        const body& b = w.bodies[i];
        double h = double(b.depthBias + 0.07f);
        for (int j = 0; j < b.vertexCount; j++) {
            vec3 p = glPosition(w, b, b.vertices[j]);
            for (double side : {-h, h}) {
                vec3 q = transformPoint(view, {p.x, p.y, p.z + side});
                // Must come before the divisions: a corner at or behind the eye has no usable
                // projection.
                if (q.z > -nearPlane) continue;
                // Dividing by the depth -q.z gives view coordinates of -1 to 1: x = 0.4 at depth
                // 0.3 is 0.4 / (0.3 * 4/3) = 1, the right edge. Clamping collapses a world wholly
                // off to one side to zero width, hence share 0.
                double x = std::clamp(q.x / (-q.z * aspect), -1.0, 1.0);
                double y = std::clamp(q.y / -q.z, -1.0, 1.0);
                left = std::min(left, x), right = std::max(right, x);
                bottom = std::min(bottom, y), top = std::max(top, y);
            }
        }
    }
    // Still inside out: no corner lay in front of the near plane.
    if (right < left) return 0;
    // The whole view is 2 by 2, an area of 4.
    return (right - left) * (top - bottom) / 4;
}

double angleToUp(vec3 eye, vec3 target) {
    vec3 d = normalised({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    // The absolute value makes looking straight up and straight down both 0 degrees; the minimum
    // keeps rounding above 1 from turning acos into NaN.
    return std::acos(std::min(1.0, std::fabs(d.z))) * 180 / pi;
}
