// pngprobe: what share of a rectangle of a PNG is one colour, for the packaging tests' shell scripts.
//
//   pngprobe FILE X0 Y0 X1 Y1 R G B TOLERANCE
//
// Prints "WIDTH HEIGHT SHARE": the picture's size and the share of the pixels x in [X0, X1),
// y in [Y0, Y1) (top row 0) whose channels are each within TOLERANCE of R, G, B.
#include "tools/png/pngfile.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr, "usage: pngprobe FILE X0 Y0 X1 Y1 R G B TOLERANCE\n");
        return 2;
    }
    int v[8];
    for (int i = 0; i < 8; i++) v[i] = std::atoi(argv[i + 2]);
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!readPng(argv[1], rgb, 3, width, height, false)) {
        std::fprintf(stderr, "pngprobe: %s is not a PNG that can be read\n", argv[1]);
        return 1;
    }
    int x0 = v[0], y0 = v[1], x1 = v[2], y1 = v[3];
    if (x0 < 0 || y0 < 0 || x1 > width || y1 > height || x0 >= x1 || y0 >= y1) {
        std::fprintf(stderr, "pngprobe: the rectangle lies outside the %d x %d picture\n", width, height);
        return 1;
    }
    long matching = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            bool near = true;
            for (int c = 0; c < 3; c++) near = near && std::abs(p[c] - v[4 + c]) <= v[7];
            matching += near;
        }
    std::printf("%d %d %.4f\n", width, height, double(matching) / (double(x1 - x0) * (y1 - y0)));
    return 0;
}
