// Names of parameterised test cases, as gtest and ctest show them: letters, digits and '_' only.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

// Words run together, each after the first capitalised: "seven frames of one cue" is
// "sevenFramesOfOneCue".
inline std::string camelName(const char* words) {
    std::string name;
    bool capital = false;
    for (const char* c = words; *c; c++) {
        if (!std::isalnum((unsigned char)*c)) {
            capital = !name.empty();
            continue;
        }
        name += capital ? char(std::toupper((unsigned char)*c)) : *c;
        capital = false;
    }
    return name;
}

// A number to five significant digits, '_' for the point and "Minus" for the sign: -0.5 is
// "Minus0_5", 1.5707964 is "1_5708".
inline std::string numberName(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", v < 0 ? -v : v);
    std::string name = v < 0 ? "Minus" : "";
    for (const char* c = text; *c; c++) name += *c == '.' ? '_' : *c;
    return name;
}
