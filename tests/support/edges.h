// Test support: smooth or stair-stepped edges in a picture.
//
// Along every row and every column, a step is a place where the colour goes from one flat run to
// another that differs by 48 levels or more in some channel: two equal pixels (within 3 levels),
// one pixel, two equal pixels. The step is smooth when that middle pixel has an in-between shade,
// at least 8 levels from either side in the channel that changes most. A stair-stepped edge has
// none: each pixel is wholly one side or the other (and each such step is counted twice, at the
// last pixel of one run and the first of the next). Measured on frames of the show at scale 2:
// 0.5 % of the steps are smooth without multisampling, 72 % with 4 samples a pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

struct edgecount {
    long steps = 0;
    long smooth = 0;
    double share() const { return steps ? double(smooth) / double(steps) : 0.0; }
};

// pixels: width × height, `channels` bytes a pixel (3 or 4; the first three are read), rows packed.
inline edgecount countEdges(const uint8_t* pixels, int width, int height, int channels) {
    edgecount e;
    auto at = [&](int x, int y) { return pixels + (size_t(y) * width + x) * channels; };
    auto most = [](const uint8_t* p, const uint8_t* q, int& channel) {
        int largest = 0;
        for (int k = 0; k < 3; k++) {
            int d = std::abs(int(p[k]) - int(q[k]));
            if (d > largest) largest = d, channel = k;
        }
        return largest;
    };
    // One run of five pixels: flat, flat, middle, flat, flat.
    auto look = [&](const uint8_t* a, const uint8_t* l, const uint8_t* b, const uint8_t* r,
                    const uint8_t* c) {
        int channel = 0, ignored = 0;
        if (most(l, r, channel) < 48 || most(a, l, ignored) > 3 || most(c, r, ignored) > 3) return;
        e.steps++;
        int low = std::min(l[channel], r[channel]), high = std::max(l[channel], r[channel]);
        e.smooth += b[channel] >= low + 8 && b[channel] <= high - 8;
    };
    for (int y = 0; y < height; y++)
        for (int x = 2; x + 2 < width; x++)
            look(at(x - 2, y), at(x - 1, y), at(x, y), at(x + 1, y), at(x + 2, y));
    for (int x = 0; x < width; x++)
        for (int y = 2; y + 2 < height; y++)
            look(at(x, y - 2), at(x, y - 1), at(x, y), at(x, y + 1), at(x, y + 2));
    return e;
}
