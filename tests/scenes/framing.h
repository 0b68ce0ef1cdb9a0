// Framing of a world seen through a camera scene: where the eye really is once the scene's own
// transforms are applied on top of the look-at, and how much of the view the world takes up.
//
// Everything is in GL units and computed in double precision: the view is the director's
// modelview (its translations and turns, then gluLookAt), the projection the show's 90° vertical
// field of view at 4:3 with the near plane at 0.01.
#pragma once

#include "world/world.h"

struct vec3 {
    double x, y, z;
};

// A column-major 4 × 4 matrix, as GL keeps the modelview.
struct mat4 {
    double m[16];
};

mat4 identityMatrix();
mat4 operator*(const mat4& a, const mat4& b);
mat4 translation(double x, double y, double z);
mat4 turn(double degrees, double x, double y, double z);  // as glRotatef
mat4 lookAt(vec3 eye, vec3 target, vec3 up);              // as gluLookAt
vec3 transformPoint(const mat4& m, vec3 p);

// The world-space point that the view puts at the eye: the modelview is a rotation and a
// translation, so its inverse is the transposed rotation.
vec3 eyeOf(const mat4& view);

// The body whose prism holds p (body i spans z ± (depthBias + 0.07) around its offset, over its
// triangles), widened along z by `margin`; -1 when p lies outside every prism.
int prismHolding(const world& w, vec3 p, double margin);

// The share 0..1 of the view covered by the bounding box of the world's prism corners as the view
// and the projection place them; corners behind the near plane are left out, the box is clipped
// to the view.
double viewShare(const world& w, const mat4& view);

// The angle in degrees between the look direction target - eye and the up axis (0, 0, 1), 0 to 90.
double angleToUp(vec3 eye, vec3 target);
