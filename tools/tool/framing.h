// The framing measure: how much of the picture a scene's world fills, on the show's own frames.
//
// A frame is drawn twice at the same virtual time: once as the viewer sees it, once with every
// scene world emptied (no bodies). The pixels that differ are the world's: its bodies, discs and
// edges, and whatever it changes under the effects drawn over it; the clear grey, the grid
// layer, the effects over the grey and the frame world are the same in both and do not count.
// Where an opaque black effect covers the picture in both, nothing can be told: those pixels
// are left out. The share is counted inside the frame bands, rows 104-663 and columns 8-1015
// from the top.
//
// Camera scenes also have their views checked: every gluLookAt the show makes is observed with
// the modelview it leaves (the scene's own turns and pushes included), so the eye the viewer
// really looks from can be tested against the world's prisms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

// What a window shows, and so which targets its frames must meet.
enum framingkind {
    previewWindow,  // a title order: the light-grey preview of a world
    cameraWindow,   // a world through an animated camera
    spinWindow,     // a world turning before the eye, without a camera (orders 8, 9, 13)
};

struct framingtarget {
    double median;  // share of the picture, 0..1, the window's median frame must reach
    double lowest;  // share every measured frame must reach
};

struct framingwindow {
    std::string label;  // "order 5  rows 31-63", as the tool prints it
    int order;
    int firstRow, lastRow;  // rows of the order that play the scene
    framingkind kind;
    int worldIndex;      // the sceneWorlds entry the window shows
    bool throughStrips;  // order 8: the world is seen only in the feedback strips, with no depth
};

// The title orders 0-3 one by one, then every scene window of orders 4-13.
const std::vector<framingwindow>& framingWindows();
framingtarget targetOf(framingkind kind);
// The window whose frames at this position are measured; -1 for rows that draw no world, rows
// within two rows of a window's edges (where the wipes run) and rows 26-31 of orders 8 and 9.
int measuredWindowAt(int order, int row);
// The window playing at this position, edges included; -1 between scenes and outside 0-13.
int windowPlayingAt(int order, int row);

// The picture area the share is counted in, rows from the top of the 1024 × 768 frame; it lies
// as far from the bottom, so it is the same rows counted from the bottom, as GL counts them.
const int pictureTop = 104, pictureBottom = 663, pictureLeft = 8, pictureRight = 1015;
const int pictureWidth = pictureRight - pictureLeft + 1, pictureHeight = pictureBottom - pictureTop + 1;
// The share 0..1 of the picture where the frame as shown and the same frame without its world
// (RGBA, as many pixels each) differ in any channel. Pixels black in both are left out of the
// count: there an opaque effect (a wipe, a ring) hides what lies under it, world or not.
double differingShare(const uint8_t* shown, const uint8_t* bare, size_t pixels);
const int blackest = 8;  // a channel at most this is black

// A column-major 4 × 4 matrix, as GL keeps the modelview.
struct viewmatrix {
    double m[16];
};
struct point3 {
    double x, y, z;
};
// The world-space point that the modelview puts at the eye (the modelview of a look-at under
// translations and turns: a rotation and a translation, so its inverse is the transposed rotation).
point3 eyeOf(const viewmatrix& view);
// The body whose prism holds p (body i spans z ± (depthBias + 0.07) around its offset, over its
// triangles, in GL units), widened along z by margin; -1 when p lies outside every prism.
int prismHolding(const world& w, point3 p, double margin);
// The angle in degrees, 0 to 90, between the look direction target - eye and the up axis.
double angleToUp(point3 eye, point3 target);
const double eyeMargin = 0.01;    // GL units: an eye nearer a prism than the near plane cuts into it
const double leastAngleToUp = 5;  // degrees: gluLookAt degenerates as the look nears the up axis

// What the measure found in one window.
struct windowframing {
    std::vector<double> shares;  // one per measured frame
    int views = 0;               // camera views checked (every frame of the window, edges included)
    int eyeInside = 0;           // views whose eye lay inside a body's prism
    double steepest = 90;        // least angle of a look to the up axis, degrees
    double nearest = -1;         // least eye depth of a world surface, GL units; -1 when none was seen
};
double medianOf(std::vector<double> v);
double lowestOf(const std::vector<double>& v);
// Whether the window meets its targets, and its eye checks when it is a camera window.
bool meetsTargets(const framingwindow& w, const windowframing& f);

// The look-at calls the show makes: the observer, while one is set, gets each call's eye and target
// with the modelview it left.
typedef void (*lookatobserver)(point3 eye, point3 target, const viewmatrix& view, void* user);
void observeLookAt(lookatobserver observer, void* user);
