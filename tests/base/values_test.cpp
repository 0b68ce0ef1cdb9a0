// Numbers and sizes read from text, by the one rule every program's options keep.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/values.h"

namespace {

// What a reader made of a text: "refused", or the value it read.
std::string readAs(const std::string& reader, const char* text) {
    if (reader == "whole") {
        // Starts outside the range 1 to 240, so a reader that returned true without storing a
        // value would show as "-1", which no row expects.
        int v = -1;
        return readWhole(text, 1, 240, v) ? std::to_string(v) : "refused";
    }
    if (reader == "decimal") {
        double v = -1;
        if (!readDecimal(text, 0.0625, 16, v)) return "refused";
        char shown[32];
        // Seventeen significant digits tell any two doubles apart. The double nearest 1.3 prints
        // as "1.3", while its upper neighbour prints as 1.3000000000000003, so a result one step
        // off fails.
        std::snprintf(shown, sizeof shown, "%.17g", v);
        return shown;
    }
    // Any reader name other than the two above ends up here, so a misspelt name in the table would
    // test the size reader.
    int w = -1, h = -1;  // "size"
    // The text is rebuilt from the two numbers, which is why "01440x01080" is expected back as
    // "1440x1080".
    return readSize(text, w, h) ? std::to_string(w) + "x" + std::to_string(h) : "refused";
}

TEST(values, everyReaderTakesPlainDigitsWithNothingAroundThem) {
    struct readCase {
        const char* reader;
        const char* text;
        const char* read;  // the value, or "refused"
    };
    // Both ends of each range are taken and a value just outside is refused: 1 and 240 against 0
    // and 241, 16 and 16384 against 15 and 16385. Texts such as "6e1", "0x3c" and "0x1p2" stand
    // for 60, 60 and 4, which are in range, so only their form can get them refused. The row of
    // twenty nines is too large for an int.
    const readCase cases[] = {
        {"whole", "60", "60"},
        {"whole", "060", "60"},
        {"whole", "240", "240"},
        {"whole", "1", "1"},
        {"whole", "0", "refused"},  // below the range
        {"whole", "241", "refused"},
        {"whole", "99999999999999999999", "refused"},
        {"whole", " 60", "refused"},
        {"whole", "60 ", "refused"},
        {"whole", "+60", "refused"},
        {"whole", "-1", "refused"},
        {"whole", "6e1", "refused"},
        {"whole", "0x3c", "refused"},
        {"whole", "60.0", "refused"},
        {"whole", "", "refused"},
        {"decimal", "1.40625", "1.40625"},
        {"decimal", "2", "2"},
        {"decimal", "2.", "2"},
        {"decimal", ".5", "0.5"},
        {"decimal", "0.0625", "0.0625"},
        {"decimal", "16", "16"},
        {"decimal", "1.3", "1.3"},
        {"decimal", "0.06", "refused"},
        {"decimal", "16.0001", "refused"},
        {"decimal", " 2", "refused"},
        {"decimal", "2 ", "refused"},
        {"decimal", "+2", "refused"},
        {"decimal", "0x1p2", "refused"},
        {"decimal", "4e0", "refused"},
        {"decimal", "nan", "refused"},
        {"decimal", "inf", "refused"},
        {"decimal", ".", "refused"},
        {"decimal", "1.2.3", "refused"},
        {"decimal", "1,5", "refused"},
        {"decimal", "", "refused"},
        {"size", "1440x1080", "1440x1080"},
        {"size", "16x16384", "16x16384"},
        {"size", "01440x01080", "1440x1080"},
        {"size", " 100x100", "refused"},
        {"size", "100x100 ", "refused"},
        {"size", "100 x100", "refused"},
        {"size", "100x 100", "refused"},
        {"size", "100X100", "refused"},  // the lower-case x only, as every help and page writes it
        {"size", "+100x100", "refused"},
        {"size", "-100x100", "refused"},
        {"size", "1e3x100", "refused"},
        {"size", "100x100x100", "refused"},
        {"size", "15x100", "refused"},
        {"size", "100x16385", "refused"},
        {"size", "100x", "refused"},
        {"size", "x100", "refused"},
        {"size", "1440", "refused"},
    };
    // A failed row does not stop the others, and the quotes in the message make a leading or
    // trailing blank visible.
    for (const readCase& c : cases)
        EXPECT_EQ(readAs(c.reader, c.text), c.read) << c.reader << " '" << c.text << "'";
}

}  // namespace
