// Numbers and sizes read from text.
#include "base/values.h"

#include <cstdlib>
#include <cstring>
#include <string>

// The length of the run of digits at text.
static size_t digitsAt(const char* text) {
    size_t n = 0;
    while (text[n] >= '0' && text[n] <= '9') n++;
    return n;
}

bool readWhole(const char* text, int low, int high, int& value) {
    size_t n = digitsAt(text);
    // Any character after the digits, even a space, refuses the text.
    if (n == 0 || text[n]) return false;
    while (n > 1 && *text == '0') text++, n--;  // leading zeros
    // Zeros are dropped first, so "0000000016" still reads as 16; at most nine digits remain,
    // which strtol can't overflow.
    if (n > 9) return false;                    // past any range an int holds
    long v = std::strtol(text, nullptr, 10);
    if (v < low || v > high) return false;
    value = int(v);
    return true;
}

bool plainDecimal(const char* text) {
    size_t whole = digitsAt(text);
    const char* rest = text + whole;
    size_t fraction = 0;
    if (*rest == '.') fraction = digitsAt(++rest), rest += fraction;
    // "2." and ".5" pass with one digit on either side; "." alone and the empty text have none and
    // fail.
    return !*rest && whole + fraction > 0;
}

bool readDecimal(const char* text, double low, double high, double& value) {
    if (!plainDecimal(text)) return false;
    double v = std::strtod(text, nullptr);
    if (!(v >= low && v <= high)) return false;
    value = v;
    return true;
}

bool readSize(const char* text, int& width, int& height) {
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    std::string first(text, x);
    int w = 0, h = 0;
    // The split is at the first x, so in "20x30x40" the height text "30x40" fails. Reading into
    // locals keeps the caller's width untouched when only the height is wrong.
    if (!readWhole(first.c_str(), 16, 16384, w) || !readWhole(x + 1, 16, 16384, h)) return false;
    width = w;
    height = h;
    return true;
}
