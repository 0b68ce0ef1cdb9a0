// A WAV file writer for rendered audio: stereo at 44100 Hz, 16-bit PCM or 32-bit float.
#include "music/wav.h"

#include <cmath>
#include <cstring>

// Writes audio whose length is unknown until the end: openWav puts down a header for zero frames,
// writeWav appends and counts, and closeWav goes back and rewrites the header with the count.
// Closing clears the file pointer, so the destructor does not close it again.
static const int wavRate = 44100;
static const int wavChannels = 2;
static const int wavHeaderBytes = 44;

static void put32(unsigned char* p, uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 44100 (0xAC44) becomes 44 AC 00 00.
    for (int i = 0; i < 4; i++) p[i] = (v >> (8 * i)) & 0xff;
}

static void put16(unsigned char* p, uint16_t v) {
    p[0] = v & 0xff;
    p[1] = v >> 8;
}

// The canonical 44-byte header: RIFF, fmt chunk (format 1 PCM or 3 IEEE float), data chunk.
static void header(unsigned char* h, int64_t frames, wavSamples samples) {
    const int sampleBytes = samples == wavFloat32 ? 4 : 2;
    uint32_t dataBytes = uint32_t(frames * wavChannels * sampleBytes);
    const char* tags = "RIFF    WAVEfmt ";
    for (int i = 0; i < 16; i++) h[i] = tags[i];
    // The RIFF length leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    put32(h + 4, 36 + dataBytes);
    put32(h + 16, 16);
    put16(h + 20, samples == wavFloat32 ? 3 : 1);
    put16(h + 22, wavChannels);
    put32(h + 24, wavRate);
    // Bytes per second: 44100 * 2 * 2 = 176400 for PCM, twice that for float.
    put32(h + 28, wavRate * wavChannels * sampleBytes);
    put16(h + 32, wavChannels * sampleBytes);
    put16(h + 34, 8 * sampleBytes);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    put32(h + 40, dataBytes);
}

bool openWav(wavfile& wav, const char* path, wavSamples samples) {
    wav.file = fopen(path, "wb");
    wav.frames = 0;
    wav.samples = samples;
    if (!wav.file) return false;
    unsigned char h[wavHeaderBytes];
    header(h, 0, samples);
    return fwrite(h, 1, sizeof h, wav.file) == sizeof h;
}

void writeWav(wavfile& wav, const float* stereo, int frames) {
    if (!wav.file) return;
    unsigned char buffer[4096];
    int used = 0;
    for (int i = 0; i < frames * wavChannels; i++) {
        if (wav.samples == wavFloat32) {
            uint32_t bits;
            std::memcpy(&bits, &stereo[i], 4);
            put32(buffer + used, bits);
            used += 4;
        } else {
            // Without the clamp, 1.5 would scale to about 49150, past the 16-bit range; clamped,
            // the ends are 32767 and -32767.
            float s = stereo[i] > 1.0f ? 1.0f : stereo[i] < -1.0f ? -1.0f : stereo[i];
            put16(buffer + used, uint16_t(int16_t(std::lround(s * 32767.0f))));
            used += 2;
        }
        // Both sample sizes divide 4096, so the buffer fills exactly, after 2048 PCM or 1024 float
        // samples.
        if (used == sizeof buffer) {
            fwrite(buffer, 1, used, wav.file);
            used = 0;
        }
    }
    fwrite(buffer, 1, used, wav.file);
    wav.frames += frames;
}

bool closeWav(wavfile& wav) {
    if (!wav.file) return false;
    unsigned char h[wavHeaderBytes];
    header(h, wav.frames, wav.samples);
    bool ok = fseek(wav.file, 0, SEEK_SET) == 0 && fwrite(h, 1, sizeof h, wav.file) == sizeof h;
    // The stream's error flag stays set, so this also catches a failed write in writeWav, which
    // reports nothing itself.
    ok = !ferror(wav.file) && ok;
    // fclose stands first so that it runs even when ok is already false.
    ok = fclose(wav.file) == 0 && ok;
    wav.file = nullptr;
    return ok;
}

wavfile::~wavfile() {
    if (file) closeWav(*this);
}

void wavSink(const float* stereo, int frames, void* user) {
    writeWav(*static_cast<wavfile*>(user), stereo, frames);
}
