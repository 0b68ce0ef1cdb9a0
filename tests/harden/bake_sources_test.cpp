// Bake sources that once crashed or misbehaved the parser, as fuzzing found them, cut down: each is
// refused with its line and a message, and nothing is undefined on the way.
#include "bake.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(bakeSources, outOfRangeNumbersAreRefusedAtTheirLine) {
    const std::string head = "world w\npalette 0 0 0  1 1 1\n";
    struct {
        std::string text, message;
    } cases[] = {
        // a colour index beyond any int: once converted to int unchecked
        {head + "body b colour 1e21 at 0 0\n  outline 0 0 1 0 1 1\n",
         "fuzz.world:3: the colour index is -1 or a palette index"},
        // beyond the blob's signed byte, where it would read back as another colour
        {head + "body b colour 200 at 0 0\n  outline 0 0 1 0 1 1\n",
         "fuzz.world:3: the colour index is -1 or a palette index"},
        // a corner index beyond any int: once converted to int unchecked
        {head + "body b colour 0 at 0 0\n  raw x 1 2 3 y 1 2 3 z 0 0 0 scales 1 1 0 -1 -1 0 faces 0 1 4e59\n",
         "fuzz.world:4: raw faces are corner indices, whole numbers from 0"},
    };
    for (auto& c : cases) {
        sourceWorld source;
        std::string error;
        EXPECT_FALSE(parseWorld("fuzz.world", c.text, source, error)) << c.text;
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.text << "\n" << error;
    }
    sourceWorld source;
    std::string error;
    EXPECT_TRUE(
        parseWorld("fuzz.world", head + "body b colour 1 at 0 0\n  outline 0 0 1 0 1 1\n", source, error))
        << error;
}

}  // namespace
