/*
 * Measures how far apart two RGB pictures are, and reads moments.txt, the list that ties moments
 * of the show to their reference pictures.
 */
#include "tests/web/frames.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

picturedifference compareRgb(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    picturedifference d;
    size_t pixels = a.size() / 3;
    // Empty or unequal buffers score as the worst possible match.
    if (pixels == 0 || a.size() != b.size()) return {255, 0};
    uint64_t sum = 0, within = 0;
    for (size_t i = 0; i < pixels; i++) {
        int most = 0;
        for (int c = 0; c < 3; c++) {
            int difference = std::abs(int(a[i * 3 + c]) - int(b[i * 3 + c]));
            sum += uint64_t(difference);
            if (difference > most) most = difference;
        }
        // Differences of 3, 16 and 0 add 19 to the sum and count as within; a single 17 would not.
        within += most <= 16;
    }
    d.meanLevels = double(sum) / double(pixels * 3);
    d.withinShare = double(within) / double(pixels);
    return d;
}

std::vector<showmoment> readStills(const std::string& folder, int& fps) {
    std::vector<showmoment> moments;
    std::ifstream file(folder + "/moments.txt");
    std::string word;
    if (!(file >> word >> fps) || word != "fps") return moments;
    showmoment m;
    while (file >> m.name >> m.seconds >> m.frame >> m.file) moments.push_back(m);
    return moments;
}
