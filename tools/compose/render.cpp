// paperlantern-render: renders a module with libopenmpt to a 32-bit float stereo WAV at 44100 Hz,
// to measure and hear what the composer wrote.
#include "music/wav.h"
#include "tools/files/files.h"

#include <libopenmpt/libopenmpt.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

static const int rate = 44100;

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::puts(
            "usage: paperlantern-render MODULE.xm OUT.wav\n\nRenders the module with libopenmpt to a 32-bit "
            "float "
            "stereo WAV at 44100 Hz.");
        return 0;
    }
    // A wrong argument count exits with 2; failures to read, load or write exit with 1.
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
    // On failure the result is null and `message` may hold a string owned by libopenmpt, to be
    // released with openmpt_free_string rather than free.
    openmpt_module* mod =
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                           nullptr, nullptr, &error, &message, nullptr);
    if (!mod) {
        std::fprintf(stderr, "paperlantern-render: %s: %s\n", argv[1], message ? message : "not a module");
        openmpt_free_string(message);
        return 1;
    }
    wavfile wav;
    // Opened only once the module has loaded, so an unreadable module does not touch an existing
    // output file.
    if (!openWav(wav, argv[2], wavFloat32)) {
        std::fprintf(stderr, "paperlantern-render: cannot write %s: %s\n", argv[2], std::strerror(errno));
        openmpt_module_destroy(mod);
        return 1;
    }
    // Room for 4096 frames of two interleaved floats.
    std::vector<float> block(2 * 4096);
    size_t n;
    // The count returned is in frames, not floats, and 0 marks the end of the module.
    while ((n = openmpt_module_read_interleaved_float_stereo(mod, rate, 4096, block.data())) > 0)
        writeWav(wav, block.data(), int(n));
    openmpt_module_destroy(mod);
    // The exit status depends on this close: success is reported only after the file has been
    // completed.
    if (!closeWav(wav)) {
        std::fprintf(stderr, "paperlantern-render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
