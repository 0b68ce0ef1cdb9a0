// The floor's geometry: a frame's feedback records sorted into triangles and lines, and the lean
// floor's share of them.
#include "floor.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>

namespace {

std::vector<std::array<GLfloat, 14>> lineKeys;  // the lean lines so far, each with its ends in order

// Whether every one of the n vertices lies more than margin pixels beyond the same side of the
// drawable, width × height.
bool outside(const GLfloat* v, int n, int width, int height, float margin) {
    bool left = true, right = true, below = true, above = true;
    for (int k = 0; k < n; k++) {
        const GLfloat* p = v + k * vertexFloats;
        left = left && p[0] < -margin;
        right = right && p[0] > float(width) + margin;
        below = below && p[1] < -margin;
        above = above && p[1] > float(height) + margin;
    }
    return left || right || below || above;
}

// Wide lines reach beyond their ends' x and y by half their width: a line is off the drawable only
// this far out, wider than any line the show draws.
const float lineMargin = 16;

// Twice the signed area of the triangle in window coordinates; exactly 0 where two corners coincide
// or all three lie on one line.
double area2(const GLfloat* a, const GLfloat* b, const GLfloat* c) {
    return (double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(c[0]) - a[0]) * (double(b[1]) - a[1]);
}

// A line that draws something for the first time: of some length, partly on the drawable, and not
// a line met before in this frame (either way round).
bool newLine(const GLfloat* v, int width, int height) {
    const GLfloat *a = v, *b = v + vertexFloats;
    if (a[0] == b[0] && a[1] == b[1]) return false;
    if (outside(v, 2, width, height, lineMargin)) return false;
    std::array<GLfloat, 14> key;
    bool swap = std::lexicographical_compare(b, b + vertexFloats, a, a + vertexFloats);
    std::copy(swap ? b : a, (swap ? b : a) + vertexFloats, key.begin());
    std::copy(swap ? a : b, (swap ? a : b) + vertexFloats, key.begin() + vertexFloats);
    lineKeys.push_back(key);
    return true;
}

}  // namespace

void sortFeedback(const float* records, int count, int width, int height, floorgeometry& g) {
    std::vector<GLfloat>&triangles = g.triangles, &lines = g.lines, &leanTriangles = g.leanTriangles,
    &leanLines = g.leanLines;
    triangles.clear();
    lines.clear();
    leanTriangles.clear();
    leanLines.clear();
    lineKeys.clear();
    for (int i = 0; i < count;) {
        GLfloat token = records[size_t(i++)];
        const GLfloat* v = records + i;
        if (token == GL_POLYGON_TOKEN) {
            int n = int(records[size_t(i++)]);
            v = records + i;
            for (int k = 1; k + 1 < n; k++) {
                const GLfloat *a = v, *b = v + k * vertexFloats, *c = v + (k + 1) * vertexFloats;
                bool lean = area2(a, b, c) != 0 && !outside(v, n, width, height, 0);
                for (const GLfloat* corner : {a, b, c}) {
                    triangles.insert(triangles.end(), corner, corner + vertexFloats);
                    if (lean) leanTriangles.insert(leanTriangles.end(), corner, corner + vertexFloats);
                }
            }
            i += n * vertexFloats;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            lines.insert(lines.end(), v, v + 2 * vertexFloats);
            if (newLine(v, width, height)) leanLines.insert(leanLines.end(), v, v + 2 * vertexFloats);
            i += 2 * vertexFloats;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += vertexFloats;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            break;  // not a record: stop rather than misread
        }
    }
    // Repeats out: the first of each line stays, in the order drawn.
    std::vector<size_t> order(lineKeys.size());
    for (size_t k = 0; k < order.size(); k++) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [](size_t x, size_t y) { return lineKeys[x] < lineKeys[y]; });
    std::vector<bool> repeat(order.size(), false);
    for (size_t k = 1; k < order.size(); k++)
        if (lineKeys[order[k]] == lineKeys[order[k - 1]]) repeat[order[k]] = true;
    size_t kept = 0;
    for (size_t k = 0; k < repeat.size(); k++) {
        if (repeat[k]) continue;
        std::copy(leanLines.begin() + long(k * 2 * vertexFloats),
                  leanLines.begin() + long((k + 1) * 2 * vertexFloats),
                  leanLines.begin() + long(kept * 2 * vertexFloats));
        kept++;
    }
    leanLines.resize(kept * 2 * vertexFloats);
}
