// Fuzz target: bytes as a source file of the bake tool. The first byte picks the kind (even: a world,
// odd: the camera table); a world that parses is baked (triangulated, quantised) into its blob.
#include "bake.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    if (data[0] & 1) {
        std::vector<float> table;
        parseCameras("fuzz.cams", text, table, error);
        return 0;
    }
    sourceWorld source;
    bakedWorld baked;
    if (parseWorld("fuzz.world", text, source, error) && bakeWorld(source, baked, error)) blobOf(baked);
    return 0;
}
