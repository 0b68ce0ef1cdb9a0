// Test support: two pictures of one frame set side by side, and the moments of the show the web
// build is compared at (moments.txt, which the browser test reads too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How far two RGB pictures of one size are apart.
struct picturedifference {
    double meanLevels = 0;   // mean absolute difference per channel, in levels of 255
    double withinShare = 0;  // share of pixels whose channels all differ by 16 levels or less
};
// a and b: RGB, the same size and row order.
picturedifference compareRgb(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// A moment of the show by its music; its frame is the one 0.05 s into the row.
struct showmoment {
    std::string name;
    int order, row;
};
std::vector<showmoment> comparedMoments();  // from moments.txt
const double intoRow = 0.05;
