// loadWorld: a scene blob and its float tables into a world, the shared camera table into its cameras.
#include <cmath>

#include "world/content.h"
#include "world/loader.h"
#include "world/world.h"

// A quantised coordinate times the multiplier of its side of zero; the negative side's
// multiplier is stored negative, so -(q × m) keeps the sign of q.
static float decode(signed char q, const float* scales, int axis) {
    if (q >= 0) return q * scales[axis];
    return -(q * scales[axis + 3]);
}

// Reads one group (stored count = keys + 1, then raw time, x, y, z per key) into three tracks.
static const float* readGroup(const float* table, keyframedfloat& x, keyframedfloat& y, keyframedfloat& z) {
    int keys = (int)(*table++ - 1.0f);
    for (int k = 0; k < keys; k++) {
        float time = ((float)k + *table++) / 2000.0f;
        addKey(x, *table++, time);
        addKey(y, *table++, time);
        addKey(z, *table++, time);
    }
    return table;
}

// An array of n, or none for n = 0: new T[0] of a class with a destructor allocates only its count
// word and hands back the address just past it, which leak checkers cannot trace back to the block.
template <typename T>
static T* arrayOf(int n) {
    return n > 0 ? new T[size_t(n)] : nullptr;
}

const signed char* loadBodies(world& w, const signed char* blob, const float* scales, const float* palette,
                              const float* positions) {
    w.bodyCount = *blob++;
    w.bodies.reset(arrayOf<body>(w.bodyCount));
    for (int i = 0; i < w.bodyCount; i++) {
        body& b = w.bodies[i];
        const float* s = scales + 6 * i;
        int colour = *blob++;
        if (colour == -1) colour = 0;
        b.vertexCount = *blob++;
        b.vertices.reset(arrayOf<vertex>(b.vertexCount));
        for (int v = 0; v < b.vertexCount; v++) b.vertices[v].x = decode(*blob++, s, 0);
        for (int v = 0; v < b.vertexCount; v++) b.vertices[v].y = decode(*blob++, s, 1);
        for (int v = 0; v < b.vertexCount; v++) b.vertices[v].z = decode(*blob++, s, 2);
        b.faceCount = *blob++;
        b.faces.reset(arrayOf<face>(b.faceCount));
        for (int f = 0; f < b.faceCount; f++) {
            b.faces[f].a = *blob++;
            b.faces[f].b = *blob++;
            b.faces[f].c = *blob++;
        }
        b.position.x = positions[3 * i];
        b.position.y = positions[3 * i + 1];
        b.position.z = positions[3 * i + 2];
        b.color.x = palette[3 * colour];
        b.color.y = palette[3 * colour + 1];
        b.color.z = palette[3 * colour + 2];
    }

    // width: the extent from the running max and min, both starting at 0
    for (int i = 0; i < w.bodyCount; i++) {
        body& b = w.bodies[i];
        float most = 0.0f, least = 0.0f;
        for (int v = 0; v < b.vertexCount; v++) {
            if (b.vertices[v].x > most) most = b.vertices[v].x;
            if (b.vertices[v].x < least) least = b.vertices[v].x;
        }
        b.width = most - least;
    }

    for (int i = 0; i < w.bodyCount; i++) w.bodies[i].depthBias = (float)(std::sin((double)i) / 100.0);
    return blob;
}

const float* loadCameras(world& w, const float* table) {
    w.cameraCount = (int)*table++;
    w.cameras.reset(arrayOf<camera>(w.cameraCount));
    for (int c = 0; c < w.cameraCount; c++) {
        camera& cam = w.cameras[c];
        table = readGroup(table, cam.eyeX, cam.eyeY, cam.eyeZ);
        table = readGroup(table, cam.targetX, cam.targetY, cam.targetZ);
    }
    return table;
}

void loadWorld(world& w, const signed char* blob, const float* scales, const float* palette,
               const float* positions) {
    loadBodies(w, blob, scales, palette, positions);
    loadCameras(w, cameraTable);
}
