// paperlantern-render: renders a module with libopenmpt to a 32-bit float stereo WAV at 44100 Hz,
// to measure and hear what the composer wrote.
#include <libopenmpt/libopenmpt.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int rate = 44100;

void put16(FILE* f, unsigned v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void put32(FILE* f, uint32_t v) {
    put16(f, v & 0xFFFF);
    put16(f, v >> 16);
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::puts(
            "usage: paperlantern-render MODULE.xm OUT.wav\n\nRenders the module with libopenmpt to a 32-bit "
            "float "
            "stereo WAV at 44100 Hz.");
        return 0;
    }
    if (argc != 3) {
        std::fputs("usage: paperlantern-render MODULE.xm OUT.wav\n", stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!readFile(argv[1], bytes)) {
        std::fprintf(stderr, "paperlantern-render: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    int error = 0;
    const char* message = nullptr;
    openmpt_module* mod =
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                           nullptr, nullptr, &error, &message, nullptr);
    if (!mod) {
        std::fprintf(stderr, "paperlantern-render: %s: %s\n", argv[1], message ? message : "not a module");
        openmpt_free_string(message);
        return 1;
    }
    std::vector<float> frames, block(2 * 4096);
    size_t n;
    while ((n = openmpt_module_read_interleaved_float_stereo(mod, rate, 4096, block.data())) > 0)
        frames.insert(frames.end(), block.begin(), block.begin() + 2 * n);
    openmpt_module_destroy(mod);

    FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::fprintf(stderr, "paperlantern-render: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    uint32_t dataBytes = uint32_t(frames.size() * 4);
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 3);  // IEEE float
    put16(f, 2);
    put32(f, rate);
    put32(f, rate * 8);
    put16(f, 8);
    put16(f, 32);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (float v : frames) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put32(f, bits);
    }
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "paperlantern-render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
