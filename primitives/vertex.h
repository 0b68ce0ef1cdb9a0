// vertex: a point in blob units, or an r, g, b colour. Shared by the worlds and the circle.
#pragma once

class vertex {
public:
    float x = 0.3f;  // x in blob units, or red 0..1
    float y = 0.3f;  // y in blob units, or green 0..1
    float z = 0.3f;  // z in blob units, or blue 0..1
    virtual ~vertex() {}
};
