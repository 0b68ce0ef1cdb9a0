// web_compare A.png B.png: how far two pictures of one size are apart, for the page's browser test
// (which takes the page's screenshots): "MEAN WITHIN", the mean absolute difference per channel in
// levels and the share of pixels within 16 levels on every channel. Status 1 when either cannot be
// read or their sizes differ.
#include <cstdio>
#include <vector>

#include "tests/web/frames.h"
#include "tools/png/pngfile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: web_compare A.png B.png\n");
        return 2;
    }
    std::vector<uint8_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    if (!readPng(argv[1], a, 3, aw, ah, false) || !readPng(argv[2], b, 3, bw, bh, false)) {
        std::fprintf(stderr, "web_compare: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    if (aw != bw || ah != bh) {
        std::fprintf(stderr, "web_compare: %d x %d against %d x %d\n", aw, ah, bw, bh);
        return 1;
    }
    picturedifference d = compareRgb(a, b);
    std::printf("%.4f %.6f\n", d.meanLevels, d.withinShare);
    return 0;
}
