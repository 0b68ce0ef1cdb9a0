// Test support: the reference frames of the web build's tests (stills.py writes them with
// paperlantern-tool still), and two pictures of one frame set side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A moment of the show and the tool's frame of it.
struct showmoment {
    std::string name;
    std::string seconds;  // three decimals, as the tool and the page's ?t= take them
    int frame;            // floor(seconds × fps)
    std::string file;     // the tool's PNG
};
// The stills in folder: their frame rate and moments, in time order; none when it cannot be read.
std::vector<showmoment> readStills(const std::string& folder, int& fps);

// How far two RGB pictures of one size are apart.
struct picturedifference {
    double meanLevels = 0;   // mean absolute difference per channel, in levels of 255
    double withinShare = 0;  // share of pixels whose channels all differ by 16 levels or less
};
// a and b: RGB, the same size and row order.
picturedifference compareRgb(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
