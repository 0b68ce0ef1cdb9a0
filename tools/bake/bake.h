// bake: readable world and camera sources into the built-in content arrays.
//
// A world source lists bodies as outline polygons with holes (or, for the overlay frame, as raw
// quantised bytes); the bake triangulates them, quantises each body and writes the scene blobs,
// their float tables and the camera table as C++ arrays. Errors are "file:line: message".
#pragma once

#include <string>
#include <vector>

struct point {
    double x = 0, y = 0;
};

// One piece of a body: a simple polygon and the holes cut into it, in blob units relative to `at`.
struct piece {
    int first = 0;  // index of the outline's first point among the body's vertices
    std::vector<point> outline;
    std::vector<std::vector<point>> holes;
    std::vector<int> holeFirst;  // index of each hole's first point among the body's vertices
};

// A body given as its quantised bytes, multipliers and faces verbatim.
struct rawBody {
    std::vector<int> x, y, z;
    std::vector<float> scales;  // +x, +y, +z, -x, -y, -z
    std::vector<int> faces;     // a, b, c per face
};

struct sourceBody {
    std::string name;
    int line = 0;            // where the body starts, for messages
    int colour = 0;          // -1 allowed
    float atX = 0, atY = 0;  // position, blob units
    std::vector<piece> pieces;
    std::vector<point> points;    // vertices without faces
    std::vector<point> vertices;  // every point of outlines, holes and points, in file order
    bool twoSided = false;        // `double`: every triangle again in the other winding
    bool raw = false;
    rawBody rawData;
};

struct sourceWorld {
    std::string file;
    std::string name;
    std::vector<float> palette;  // r, g, b per colour index
    std::vector<sourceBody> bodies;
};

// One body ready for the blob.
struct bakedBody {
    int colour = 0;
    std::vector<int> qx, qy, qz;  // quantised coordinates, -127..127
    float scales[6] = {0, 0, 0, 0, 0, 0};
    std::vector<int> faces;  // a, b, c per face
    float position[3] = {0, 0, 0};
};

struct bakedWorld {
    std::string name;
    std::vector<bakedBody> bodies;
    std::vector<float> palette;
};

// Parsing: false and a message in `error` on a fault.
bool parseWorld(const std::string& file, const std::string& text, sourceWorld& out, std::string& error);
bool parseCameras(const std::string& file, const std::string& text, std::vector<float>& table,
                  std::string& error);

// Ear clipping of one piece with its holes. Corner indices count the outline's points first, then
// each hole's in turn. Every triangle is counter-clockwise seen from +z; there are
// n - 2 + 2 × holes of them, n counting the hole points too.
bool triangulate(const piece& p, std::vector<int>& corners, std::string& error);

// Triangulates and quantises every body of a parsed world.
bool bakeWorld(const sourceWorld& source, bakedWorld& out, std::string& error);

// Quantisation of one axis of a body: multipliers (largest positive / 127, most negative / 127)
// and the rounded bytes.
void quantiseAxis(const std::vector<double>& values, float& positive, float& negative, std::vector<int>& q);

// Blob bytes of a baked world: 1 + Σ(3 + 3V + 3F).
std::vector<signed char> blobOf(const bakedWorld& w);
