// The framing measure's parts: its windows and targets, the differing share, the eye checks.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framing.h"
#include "windows.h"

namespace {

// Finds which world window a show position belongs to, how much of the picture that world changes,
// and where the camera's eye stands to the world's prisms. The window list is built once, and both
// position lookups return indices into it, the measured one narrowing the playing one. The share,
// eye, prism and angle functions keep no state. What a caller gathers from them in a windowframing
// comes back to meetsTargets, which judges it by the window's kind.
const double pi = 3.14159265358979323846;

// Is (x, y) inside or on the triangle abc, whatever its winding?
bool inTriangle(double x, double y, point3 a, point3 b, point3 c) {
    // Each value is the cross product of an edge with the vector to the point, so its sign tells
    // the side. Mixed signs mean outside; a zero, on an edge, counts as neither sign and so stays
    // inside.
    double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
    double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// A vertex where the renderer puts it: vertex and offset each times the world's scale.
point3 glPosition(const world& w, const body& b, const vertex& v) {
    return {double(v.x * w.scale) + double(b.position.x * w.scale),
            double(v.y * w.scale) + double(b.position.y * w.scale),
            double(v.z * w.scale) + double(b.position.z * w.scale)};
}

// Row 0 of column 3, the x translation, is m[12].
double at(const viewmatrix& a, int row, int column) { return a.m[column * 4 + row]; }

std::vector<framingwindow> buildWindows() {
    std::vector<framingwindow> list;
    for (int order = 0; order < 4; order++) {
        static const int previewed[4] = {3, 2, 1, 0};  // the world each title order shows
        list.push_back(
            {"title  order " + std::to_string(order), order, 0, 63, previewWindow, previewed[order], false});
    }
    for (int i = 0; i < sceneWindowCount; i++) {
        const scenewindow& s = sceneWindows[i];
        if (s.firstOrder < 4 || s.firstOrder > 13) continue;
        std::string label = s.label;
        for (char& ch : label) ch = char(std::tolower(ch));
        bool spins = s.firstOrder == 8 || s.firstOrder == 9 || s.firstOrder == 13;
        // Two orders share a world, by integer division: orders 4 and 5 give entry 0, orders 12
        // and 13 give entry 4.
        list.push_back({label, s.firstOrder, s.firstRow, s.lastRow, spins ? spinWindow : cameraWindow,
                        (s.firstOrder - 4) / 2, s.firstOrder == 8});
    }
    return list;
}

}  // namespace

const std::vector<framingwindow>& framingWindows() {
    // Built at the first call and unchanged after it, so indices from the lookups and references
    // to entries stay good.
    static const std::vector<framingwindow> list = buildWindows();
    return list;
}

framingtarget targetOf(framingkind kind) {
    switch (kind) {
    case previewWindow: return {0.10, 0};
    case cameraWindow: return {0.50, 0.20};
    case spinWindow: return {0.30, 0.08};
    }
    return {0, 0};
}

int windowPlayingAt(int order, int row) {
    const std::vector<framingwindow>& list = framingWindows();
    for (size_t i = 0; i < list.size(); i++)
        if (list[i].order == order && row >= list[i].firstRow && row <= list[i].lastRow) return int(i);
    return -1;
}

int measuredWindowAt(int order, int row) {
    int i = windowPlayingAt(order, row);
    if (i < 0) return -1;
    const framingwindow& w = framingWindows()[size_t(i)];
    // A window of rows 31-63 is measured on rows 33-61; one shorter than five rows is never
    // measured.
    if (row < w.firstRow + 2 || row > w.lastRow - 2) return -1;
    if ((order == 8 || order == 9) && row >= 26 && row <= 31) return -1;
    return i;
}

double differingShare(const uint8_t* shown, const uint8_t* bare, size_t pixels) {
    size_t differing = 0, hidden = 0;
    for (size_t i = 0; i < pixels; i++, shown += 4, bare += 4) {
        // Alpha is not compared: only red, green and blue decide.
        bool differs = shown[0] != bare[0] || shown[1] != bare[1] || shown[2] != bare[2];
        differing += differs;
        // Black in both: an opaque effect hides whatever lies under it, world or not.
        hidden += !differs && bare[0] <= blackest && bare[1] <= blackest && bare[2] <= blackest;
    }
    // Of 1000 pixels with 200 hidden and 400 differing the share is 400 / 800 = 0.5. A picture
    // hidden entirely gives 0 instead of dividing by zero.
    size_t seen = pixels - hidden;
    return seen ? double(differing) / double(seen) : 0;
}

point3 eyeOf(const viewmatrix& view) {
    point3 e{0, 0, 0};
    // Each coordinate is minus the dot product of a rotation column with the translation: an
    // unturned view translated by (0, 0, -5) has its eye at (0, 0, 5). A scale in the matrix would
    // make this wrong.
    for (int k = 0; k < 3; k++) {
        e.x -= at(view, k, 0) * at(view, k, 3);
        e.y -= at(view, k, 1) * at(view, k, 3);
        e.z -= at(view, k, 2) * at(view, k, 3);
    }
    return e;
}

int prismHolding(const world& w, point3 p, double margin) {
    for (int i = 0; i < w.bodyCount; i++) {
        const body& b = w.bodies[i];
        // The half depth is not multiplied by the world's scale, unlike the offset it is measured
        // from. Where prisms overlap, the lowest body index is returned.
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

double angleToUp(point3 eye, point3 target) {
    double dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0) return 0;  // no direction at all: as degenerate as looking along up
    // The absolute value treats looking up and looking down alike, and the cap keeps rounding from
    // handing acos more than 1. A look of (3, 0, 4) gives acos(0.8), about 37 degrees.
    return std::acos(std::min(1.0, std::fabs(dz) / length)) * 180 / pi;
}

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // An even count takes the mean of the middle two: 0.2, 0.4, 0.6, 0.8 gives 0.5. The vector is
    // a copy, so sorting leaves the caller's frame order alone.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double lowestOf(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

bool meetsTargets(const framingwindow& w, const windowframing& f) {
    if (f.shares.empty()) return false;
    framingtarget t = targetOf(w.kind);
    if (medianOf(f.shares) < t.median || lowestOf(f.shares) < t.lowest) return false;
    if (w.kind != cameraWindow) return true;
    // A windowframing starts with no eye inside and a steepest angle of 90, which would pass
    // unchecked; requiring a view keeps an unobserved camera from meeting its targets.
    return f.views > 0 && f.eyeInside == 0 && f.steepest >= leastAngleToUp;
}
