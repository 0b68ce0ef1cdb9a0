// Argument reading shared by the commands.
#include "arguments.h"
#include "playoptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/scale.h"

const char* optionValue(const command& c, int argc, char** argv, int& i) {
    if (i + 1 >= argc) {
        badArgument(c, "missing value after", argv[i]);
        return nullptr;
    }
    i = i + 1;
    return argv[i];
}

bool wholeNumber(const command& c, const char* option, const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (end == text || *end || errno || n < low || n > high) {
        std::string message = std::string(option) + " takes a whole number from " + std::to_string(low) +
                              " to " + std::to_string(high) + ", found";
        badArgument(c, message.c_str(), text);
        return false;
    }
    value = int(n);
    return true;
}

bool frameAtSeconds(const command& c, const char* option, const char* text, int fps, int& frame) {
    // The digits as one decimal number: whole part and fraction, no sign, no exponent.
    std::string whole, fraction;
    const char* p = text;
    while (*p >= '0' && *p <= '9') whole += *p++;
    if (*p == '.') {
        p++;
        while (*p >= '0' && *p <= '9') fraction += *p++;
    }
    bool plain = !*p && !(whole.empty() && fraction.empty());
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));  // leading zeros
    bool fractionZero = fraction.find_first_not_of('0') == std::string::npos;
    bool withinAnHour =
        whole.size() < 4 || (whole.size() == 4 && (whole < "3600" || (whole == "3600" && fractionZero)));
    if (!plain || !withinAnHour) {
        std::string message = std::string(option) + " takes seconds from 0 to 3600 (like 67.35), found";
        badArgument(c, message.c_str(), text);
        return false;
    }
    // floor(seconds × fps): every digit times fps, exactly, right to left with the carry; the point
    // stays where it was, so the product's whole part is what lies left of the fraction's digits.
    std::string digits = whole + fraction, product(digits.size(), '0');
    int carry = 0;
    for (size_t k = digits.size(); k-- > 0;) {
        int d = (digits[k] - '0') * fps + carry;
        product[k] = char('0' + d % 10);
        carry = d / 10;
    }
    std::string wholeProduct = std::to_string(carry) + product.substr(0, whole.size());
    frame = std::stoi(wholeProduct);  // at most 3600 × 240
    return true;
}

std::string modulePath(const char* given) { return given ? std::string(given) : bundleModulePath(); }

int refuseModule(const command& c, const char* given, const std::string& path, const char* why) {
    if (given) {
        std::string message = std::string("--module cannot be played (") + why + "):";
        return badArgument(c, message.c_str(), given);
    }
    std::fprintf(stderr, "paperlantern-tool %s: the bundle's module %s cannot be played (%s)\n", c.name,
                 path.c_str(), why);
    return 1;
}

int sizeOption(const command& c, int argc, char** argv, int& i, framesize& size) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--no-multisample")) {
        size.multisample = 0;
        return 1;
    }
    bool bySize = !std::strcmp(a, "--size");
    if (!bySize && std::strcmp(a, "--scale")) return 0;
    if (size.given) {
        std::string message = std::string(a) + " after " + size.given + ": give one of them, found";
        badArgument(c, message.c_str(), a);
        return -1;
    }
    const char* v = optionValue(c, argc, argv, i);
    if (!v) return -1;
    size.given = bySize ? "--size" : "--scale";
    if (bySize) {
        if (!readSize(v, size.width, size.height)) {
            badArgument(c, "--size takes WIDTHxHEIGHT, each 16 to 16384 (like 1440x1080), found", v);
            return -1;
        }
        // The scale that fills the frame; a hair less where rounding would overflow it.
        size.scale = fillingScale(size.width, size.height);
        while (scaledLength(displayWidth, size.scale) > size.width ||
               scaledLength(displayHeight, size.scale) > size.height)
            size.scale = std::nextafter(size.scale, 0.0f);
        return 1;
    }
    char* end = nullptr;
    errno = 0;
    double s = std::strtod(v, &end);
    if (end == v || *end || errno || !(s >= 0.0625 && s <= 16)) {
        badArgument(c, "--scale takes a number from 0.0625 to 16 (like 1.40625), found", v);
        return -1;
    }
    size.scale = float(s);
    size.width = scaledLength(displayWidth, size.scale);
    size.height = scaledLength(displayHeight, size.scale);
    return 1;
}
