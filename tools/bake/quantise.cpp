// Triangulation and quantisation of a parsed world into blob-ready bodies.
#include <cmath>

#include "bake.h"

// Turns a parsed world into bodies of small integers plus per-axis scales, then flattens those
// into signed bytes. bakeWorld runs bakeBody on the bodies in order and stops at the first error;
// blobOf serialises the finished result. Within a body, coordinates are quantised first, because
// the pieces are triangulated from the points decoded out of them. Each axis has separate scales
// for its two signs: -2, 1, 4 gives 4/127 and -2/127, stored as -127, 32, 127. An axis with
// nothing on one side gets scale 0 there, and no value then divides by it.
void quantiseAxis(const std::vector<double>& values, float& positive, float& negative, std::vector<int>& q) {
    double most = 0, least = 0;
    for (double v : values) {
        if (v > most) most = v;
        if (v < least) least = v;
    }
    positive = (float)(most / 127);   // 0 where the axis has no positive extent
    negative = (float)(least / 127);  // a negative number, or 0
    q.clear();
    for (double v : values) {
        long r = 0;
        if (v > 0) r = std::lround(v / positive);
        if (v < 0) r = std::lround(v / negative) * -1;
        // Keeps the range symmetric, so -128 is not produced and the result fits a signed byte.
        if (r > 127) r = 127;
        if (r < -127) r = -127;
        q.push_back((int)r);
    }
}

// A quantised coordinate as the loader reads it back, in single precision.
static double decoded(int q, float positive, float negative) {
    // Both scales carry their own sign, so q * negative is positive for a negative q and has to be
    // negated.
    if (q >= 0) return q * positive;
    return -(q * negative);
}

static bool bakeBody(const sourceBody& s, bakedBody& b, std::string& error) {
    b.colour = s.colour;
    b.position[0] = s.atX;
    b.position[1] = s.atY;
    b.position[2] = 0;
    // Raw bodies bypass quantising and triangulation, but their faces still count towards the
    // limit below.
    if (s.raw) {
        b.qx = s.rawData.x;
        b.qy = s.rawData.y;
        b.qz = s.rawData.z;
        for (int k = 0; k < 6; k++) b.scales[k] = s.rawData.scales[k];
        b.faces = s.rawData.faces;
    } else {
        std::vector<double> xs, ys, zs;
        for (const point& p : s.vertices) {
            xs.push_back(p.x);
            ys.push_back(p.y);
            // Bodies are flat, yet qz needs one entry per vertex: blobOf writes a single count for
            // all three axes.
            zs.push_back(0);
        }
        quantiseAxis(xs, b.scales[0], b.scales[3], b.qx);
        quantiseAxis(ys, b.scales[1], b.scales[4], b.qy);
        quantiseAxis(zs, b.scales[2], b.scales[5], b.qz);
        // The piece is clipped where it will be drawn: at its decoded points, so that rounding
        // to the body's quanta cannot turn a thin triangle over.
        std::vector<point> at;
        for (size_t v = 0; v < s.vertices.size(); v++)
            at.push_back(
                {decoded(b.qx[v], b.scales[0], b.scales[3]), decoded(b.qy[v], b.scales[1], b.scales[4])});
        for (size_t k = 0; k < s.pieces.size(); k++) {
            const piece& p = s.pieces[k];
            std::vector<int> corners;
            std::string where = "body '" + s.name + "', piece " + std::to_string(k + 1) + ": ";
            // Run on the exact points only to report faults in the source shape; the second call
            // replaces these corners.
            if (!triangulate(p, corners, error)) {
                error = where + error;
                return false;
            }
            piece q = p;
            for (size_t i = 0; i < q.outline.size(); i++) q.outline[i] = at[p.first + i];
            for (size_t h = 0; h < q.holes.size(); h++)
                for (size_t i = 0; i < q.holes[h].size(); i++) q.holes[h][i] = at[p.holeFirst[h] + i];
            if (!triangulate(q, corners, error)) {
                error =
                    where + "once rounded to the body's quanta, " + error + " (points too close together?)";
                return false;
            }
            // local corner numbers (outline, then each hole) to the body's vertex indices
            std::vector<int> id;
            // With an outline of 4 from vertex 10 and a hole of 3 from vertex 20, id is 10 to 13,
            // then 20 to 22, so corner 5 is vertex 21.
            for (size_t i = 0; i < p.outline.size(); i++) id.push_back(p.first + (int)i);
            for (size_t h = 0; h < p.holes.size(); h++)
                for (size_t i = 0; i < p.holes[h].size(); i++) id.push_back(p.holeFirst[h] + (int)i);
            for (size_t t = 0; t < corners.size(); t += 3) {
                int a = id[corners[t]], c1 = id[corners[t + 1]], c2 = id[corners[t + 2]];
                b.faces.insert(b.faces.end(), {a, c1, c2});
                // Swapping two corners reverses the winding for the back side, which doubles the
                // faces: 64 triangles make 128 and are refused.
                if (s.twoSided) b.faces.insert(b.faces.end(), {a, c2, c1});
            }
        }
    }
    // blobOf stores the face count in one signed byte.
    if (b.faces.size() / 3 > 127) {
        error = "body '" + s.name + "' has " + std::to_string(b.faces.size() / 3) + " faces, at most 127";
        return false;
    }
    return true;
}

// On failure, out keeps the bodies baked before the bad one.
bool bakeWorld(const sourceWorld& source, bakedWorld& out, std::string& error) {
    out = bakedWorld();
    out.name = source.name;
    out.palette = source.palette;
    for (const sourceBody& s : source.bodies) {
        bakedBody b;
        if (!bakeBody(s, b, error)) {
            error = source.file + ":" + std::to_string(s.line) + ": " + error;
            return false;
        }
        out.bodies.push_back(b);
    }
    return true;
}

// Scales, positions, name and palette are not in the blob; one body with a single one-sided
// triangle takes 1 + 2 + 9 + 1 + 3 = 16 bytes.
std::vector<signed char> blobOf(const bakedWorld& w) {
    std::vector<signed char> blob;
    blob.push_back((signed char)w.bodies.size());
    for (const bakedBody& b : w.bodies) {
        blob.push_back((signed char)b.colour);
        blob.push_back((signed char)b.qx.size());
        for (int q : b.qx) blob.push_back((signed char)q);
        for (int q : b.qy) blob.push_back((signed char)q);
        for (int q : b.qz) blob.push_back((signed char)q);
        blob.push_back((signed char)(b.faces.size() / 3));
        for (int c : b.faces) blob.push_back((signed char)c);
    }
    return blob;
}
