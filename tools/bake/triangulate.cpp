// Ear clipping of a polygon with holes.
//
// The outline is turned counter-clockwise and every hole clockwise; each hole is joined to the
// outline by a bridge, a pair of coincident edges from a hole corner to a corner it can see, which
// makes one polygon whose two bridge ends appear twice. Clipping its ears gives
// n - 2 + 2 × holes triangles, all counter-clockwise.
#include <algorithm>
#include <cmath>

#include "bake.h"

namespace {

struct corner {
    point p;
    int index;  // into the piece's points: outline first, then each hole
};

double cross(point o, point a, point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double signedArea(const std::vector<corner>& ring) {
    double a = 0;
    for (size_t i = 0; i < ring.size(); i++) {
        const point& p = ring[i].p;
        const point& q = ring[(i + 1) % ring.size()].p;
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

bool same(point a, point b) { return a.x == b.x && a.y == b.y; }

// Proper or touching intersection of segments ab and cd, ignoring shared end points.
bool segmentsMeet(point a, point b, point c, point d) {
    if (same(a, c) || same(a, d) || same(b, c) || same(b, d)) return false;
    double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto on = [](point p, point q, point r) {  // r on segment pq, given collinear
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    if (d1 == 0 && on(a, b, c)) return true;
    if (d2 == 0 && on(a, b, d)) return true;
    if (d3 == 0 && on(c, d, a)) return true;
    if (d4 == 0 && on(c, d, b)) return true;
    return false;
}

// Whether direction d from corner i of a ring (region on the left of its edges) points into the region.
bool inWedge(const std::vector<corner>& ring, size_t i, point d) {
    size_t n = ring.size();
    point c = ring[i].p, prev = ring[(i + n - 1) % n].p, next = ring[(i + 1) % n].p;
    point target{c.x + d.x, c.y + d.y};
    if (cross(prev, c, next) > 0)  // convex: strictly between the two edges
        return cross(c, next, target) > 0 && cross(c, target, prev) > 0;
    // reflex (or straight): anywhere but the outside wedge
    return !(cross(c, prev, target) >= 0 && cross(c, target, next) >= 0);
}

bool crossesAny(point a, point b, const std::vector<corner>& ring) {
    for (size_t i = 0; i < ring.size(); i++)
        if (segmentsMeet(a, b, ring[i].p, ring[(i + 1) % ring.size()].p)) return true;
    return false;
}

// Joins `hole` into `outer` by the shortest bridge that crosses nothing.
bool bridge(std::vector<corner>& outer, const std::vector<corner>& hole,
            const std::vector<std::vector<corner>>& others) {
    struct candidate {
        double length;
        size_t o, h;
    };
    std::vector<candidate> all;
    for (size_t o = 0; o < outer.size(); o++)
        for (size_t h = 0; h < hole.size(); h++) {
            double dx = hole[h].p.x - outer[o].p.x, dy = hole[h].p.y - outer[o].p.y;
            all.push_back({dx * dx + dy * dy, o, h});
        }
    std::stable_sort(all.begin(), all.end(),
                     [](const candidate& a, const candidate& b) { return a.length < b.length; });
    for (const candidate& c : all) {
        point a = outer[c.o].p, b = hole[c.h].p;
        if (same(a, b)) continue;
        if (!inWedge(outer, c.o, {b.x - a.x, b.y - a.y})) continue;
        if (!inWedge(hole, c.h, {a.x - b.x, a.y - b.y})) continue;
        if (crossesAny(a, b, outer) || crossesAny(a, b, hole)) continue;
        bool blocked = false;
        for (const std::vector<corner>& other : others)
            if (crossesAny(a, b, other)) blocked = true;
        if (blocked) continue;
        std::vector<corner> joined(outer.begin(), outer.begin() + c.o + 1);
        for (size_t k = 0; k <= hole.size(); k++) joined.push_back(hole[(c.h + k) % hole.size()]);
        joined.insert(joined.end(), outer.begin() + c.o, outer.end());
        outer = joined;
        return true;
    }
    return false;
}

// Whether p lies in triangle abc (counter-clockwise), its edges included.
bool inTriangle(point p, point a, point b, point c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

bool isEar(const std::vector<corner>& ring, size_t i, bool allowFlat) {
    size_t n = ring.size();
    point a = ring[(i + n - 1) % n].p, b = ring[i].p, c = ring[(i + 1) % n].p;
    double turn = cross(a, b, c);
    if (turn < 0 || (turn == 0 && !allowFlat)) return false;
    for (size_t k = 0; k < n; k++) {
        point p = ring[k].p;
        if (same(p, a) || same(p, b) || same(p, c)) continue;
        if (turn > 0 && inTriangle(p, a, b, c)) return false;
        if (turn == 0 && segmentsMeet(a, c, p, p)) return false;
    }
    // the diagonal a-c must not cut an edge of the ring
    for (size_t k = 0; k < n; k++) {
        point p = ring[k].p, q = ring[(k + 1) % n].p;
        if (segmentsMeet(a, c, p, q)) return false;
    }
    return true;
}

// Whether two edges of the rings meet anywhere but at a shared corner of neighbouring edges.
bool ringsCross(const std::vector<corner>& r, const std::vector<corner>& s, bool sameRing) {
    size_t n = r.size(), m = s.size();
    for (size_t i = 0; i < n; i++)
        for (size_t j = sameRing ? i + 1 : 0; j < m; j++) {
            if (sameRing && (j == i + 1 || (i == 0 && j == n - 1))) continue;  // neighbours share a corner
            point a = r[i].p, b = r[(i + 1) % n].p, c = s[j].p, d = s[(j + 1) % m].p;
            double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
            bool straddle =
                ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
            if (straddle || segmentsMeet(a, b, c, d) || same(a, c) || same(a, d) || same(b, c) || same(b, d))
                return true;
        }
    return false;
}

// Even-odd test of a point against a ring.
bool inside(point p, const std::vector<corner>& ring) {
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        point a = ring[i].p, b = ring[j].p;
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The piece's rings: the outline counter-clockwise, each hole clockwise, every corner numbered in
// the order the piece lists them. False, with the error, for a ring of no area.
bool orientedRings(const piece& p, std::vector<corner>& outer, std::vector<std::vector<corner>>& holes,
                   std::string& error) {
    int next = 0;
    for (const point& q : p.outline) outer.push_back({q, next++});
    if (signedArea(outer) == 0) {
        error = "the outline has no area";
        return false;
    }
    if (signedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
    for (const std::vector<point>& h : p.holes) {
        std::vector<corner> ring;
        for (const point& q : h) ring.push_back({q, next++});
        if (signedArea(ring) == 0) {
            error = "a hole has no area";
            return false;
        }
        if (signedArea(ring) > 0) std::reverse(ring.begin(), ring.end());
        holes.push_back(ring);
    }
    return true;
}

// Whether the rings are a shape: no ring crosses or touches itself or another, every hole lies inside
// the outline and outside every other hole.
bool ringsAreAShape(const std::vector<corner>& outer, const std::vector<std::vector<corner>>& holes,
                    std::string& error) {
    if (ringsCross(outer, outer, true)) {
        error = "the outline crosses or touches itself";
        return false;
    }
    for (size_t i = 0; i < holes.size(); i++) {
        if (ringsCross(holes[i], holes[i], true)) {
            error = "hole " + std::to_string(i + 1) + " crosses or touches itself";
            return false;
        }
        if (ringsCross(holes[i], outer, false)) {
            error = "hole " + std::to_string(i + 1) + " crosses or touches the outline";
            return false;
        }
        if (!inside(holes[i][0].p, outer)) {
            error = "hole " + std::to_string(i + 1) + " lies outside its outline";
            return false;
        }
        for (size_t j = 0; j < holes.size(); j++)
            if (j != i && inside(holes[i][0].p, holes[j])) {
                error = "hole " + std::to_string(i + 1) + " lies inside hole " + std::to_string(j + 1);
                return false;
            }
        for (size_t j = 0; j < i; j++)
            if (ringsCross(holes[i], holes[j], false)) {
                error =
                    "holes " + std::to_string(j + 1) + " and " + std::to_string(i + 1) + " cross or touch";
                return false;
            }
    }
    return true;
}

// Every hole joined into the outline by a bridge, the hole with the rightmost point first, as each
// bridge must see past the others.
bool bridgeHoles(std::vector<corner>& outer, const std::vector<std::vector<corner>>& holes,
                 std::string& error) {
    std::vector<size_t> order(holes.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    auto rightmost = [&](size_t i) {
        double m = -INFINITY;
        for (const corner& c : holes[i]) m = std::max(m, c.p.x);
        return m;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rightmost(a) > rightmost(b); });
    for (size_t k = 0; k < order.size(); k++) {
        std::vector<std::vector<corner>> others;
        for (size_t j = k + 1; j < order.size(); j++) others.push_back(holes[order[j]]);
        if (!bridge(outer, holes[order[k]], others)) {
            error = "hole " + std::to_string(order[k] + 1) +
                    " cannot be joined to its outline (is it inside, without crossing?)";
            return false;
        }
    }
    return true;
}

// The ear to clip next: the one whose triangle is least thin, a flat one only where there is no
// other. ring.size() when the ring has none.
size_t bestEar(const std::vector<corner>& ring) {
    size_t found = ring.size();
    for (int pass = 0; pass < 2 && found == ring.size(); pass++) {
        double best = -1;
        for (size_t i = 0; i < ring.size(); i++) {
            if (!isEar(ring, i, pass == 1)) continue;
            size_t n = ring.size();
            point a = ring[(i + n - 1) % n].p, b = ring[i].p, c = ring[(i + 1) % n].p;
            double ab = std::hypot(a.x - b.x, a.y - b.y), bc = std::hypot(b.x - c.x, b.y - c.y),
                   ca = std::hypot(c.x - a.x, c.y - a.y);
            double longest = std::max(ab, std::max(bc, ca));
            double quality = longest > 0 ? cross(a, b, c) / (longest * longest) : 0;
            if (quality > best) {
                best = quality;
                found = i;
            }
        }
    }
    return found;
}

// The ring's triangles, ear by ear, as corner numbers three at a time.
bool clipEars(std::vector<corner> ring, std::vector<int>& corners, std::string& error) {
    corners.clear();
    while (ring.size() > 3) {
        size_t found = bestEar(ring);
        if (found == ring.size()) {
            error = "the outline cannot be triangulated (does it cross itself, or a hole cross it?)";
            return false;
        }
        size_t n = ring.size();
        corners.push_back(ring[(found + n - 1) % n].index);
        corners.push_back(ring[found].index);
        corners.push_back(ring[(found + 1) % n].index);
        ring.erase(ring.begin() + found);
    }
    if (cross(ring[0].p, ring[1].p, ring[2].p) < 0) {
        error = "the outline cannot be triangulated (does it cross itself?)";
        return false;
    }
    corners.push_back(ring[0].index);
    corners.push_back(ring[1].index);
    corners.push_back(ring[2].index);
    return true;
}

}  // namespace

bool triangulate(const piece& p, std::vector<int>& corners, std::string& error) {
    std::vector<corner> outer;
    std::vector<std::vector<corner>> holes;
    return orientedRings(p, outer, holes, error) && ringsAreAShape(outer, holes, error) &&
           bridgeHoles(outer, holes, error) && clipEars(outer, corners, error);
}
