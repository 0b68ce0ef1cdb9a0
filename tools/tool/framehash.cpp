// Hashes of a run and the comparison of two listings.
#include "framehash.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "tools/files/files.h"
#include "windows.h"

namespace {

// Changing either factor, the rotation in mixWord or the constants in avalanche changes the hashes
// of unchanged input, so listings saved earlier would no longer match new runs.
const uint64_t wordFactor = 0x9e3779b97f4a7c15ull;   // odd: multiplying by it is a bijection
const uint64_t stateFactor = 0xbf58476d1ce4e5b9ull;  // odd, likewise

// by must lie between 1 and 63: at 0 the right shift would be by 64, which is undefined for a
// 64-bit value.
uint64_t rotateLeft(uint64_t x, int by) { return (x << by) | (x >> (64 - by)); }

// One word into the state: for a fixed state a bijection of the word, for a fixed word one of the state.
uint64_t mixWord(uint64_t state, uint64_t word) {
    // A multiplication carries differences only towards higher bits; the rotation brings the high
    // ones back down, so that the second factor can spread them again.
    return rotateLeft(state ^ (word * wordFactor), 29) * stateFactor;
}

uint64_t loadWord(const unsigned char* p) {
    uint64_t w = 0;
    // Copied rather than read through a cast pointer because feed may stand at any address,
    // aligned or not. The bytes are taken in the machine's own order, so hashes agree only between
    // machines of the same byte order.
    std::memcpy(&w, p, 8);
    return w;
}

// splitmix64's finaliser: every bit of the state reaches every bit of the hash.
uint64_t avalanche(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

}  // namespace

// Words are counted from the start of the whole stream, not of each piece. Feeding 5 bytes and
// then 11 leaves 5 pending, completes that word with the next 3 and mixes the remaining 8
// directly, just as 16 bytes at once would be two words. Between calls pendingCount stays within 0
// to 7.
void feed(hasher& h, const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    h.bytes += bytes;
    while (bytes > 0 && h.pendingCount > 0) {  // finish the word a previous piece began
        h.pending[h.pendingCount++] = *p++;
        bytes--;
        if (h.pendingCount == 8) {
            h.state = mixWord(h.state, loadWord(h.pending));
            h.pendingCount = 0;
        }
    }
    // Here either the input is used up or nothing is pending, so whole words can come straight
    // from the input without passing through pending.
    uint64_t state = h.state;
    for (; bytes >= 8; bytes -= 8, p += 8) state = mixWord(state, loadWord(p));
    h.state = state;
    // At most 7 bytes remain, so pending cannot fill up here and no mixing is needed.
    while (bytes > 0) {
        h.pending[h.pendingCount++] = *p++;
        bytes--;
    }
}

// Works on a copy of the state and leaves pending alone, which is what lets more bytes be fed
// afterwards.
uint64_t digest(const hasher& h) {
    uint64_t state = h.state;
    if (h.pendingCount > 0) {  // the last bytes as a word padded with zeros; the length tells them apart
        unsigned char last[8] = {};
        std::memcpy(last, h.pending, size_t(h.pendingCount));
        state = mixWord(state, loadWord(last));
    }
    // The bytes 61 and 61 00 pad to the same last word and reach the same state; the lengths 1 and
    // 2 then make the values given to avalanche differ, and being a bijection it keeps them apart.
    return avalanche(state ^ h.bytes);
}

uint64_t hashBytes(const void* data, size_t bytes) {
    hasher h;
    feed(h, data, bytes);
    return digest(h);
}

uint64_t hashPixels(const uint8_t* rgba, size_t pixels, bool alpha) {
    if (alpha) return hashBytes(rgba, pixels * 4);
    hasher h;
    unsigned char rgb[3 * 1024];
    for (size_t done = 0; done < pixels;) {
        // Packs the colours in blocks: 1500 pixels go as 1024 and then 476. The block size does
        // not affect the hash, since feed joins the pieces.
        size_t n = std::min(pixels - done, size_t(1024));
        for (size_t i = 0; i < n; i++)
            for (int k = 0; k < 3; k++) rgb[3 * i + size_t(k)] = rgba[4 * (done + i) + size_t(k)];
        feed(h, rgb, 3 * n);
        done += n;
    }
    return digest(h);
}

void printListing(FILE* out, const listing& l) {
    std::fprintf(out, "# paperlantern-tool hashes: frame, hash of its pixels, order and row heard\n");
    // Hashes are padded to 16 digits because hexWord refuses any other length.
    std::fprintf(out, "module %" PRId64 " %016" PRIx64 "\n", l.moduleBytes, l.moduleHash);
    std::fprintf(out, "fps %d\n", l.fps);
    std::fprintf(out, "size %dx%d\n", l.width, l.height);
    std::fprintf(out, "channels %s\n", l.alpha ? "rgba" : "rgb");
    for (const framehash& f : l.frames)
        std::fprintf(out, "%d %016" PRIx64 " %d %d\n", f.frame, f.hash, f.order, f.row);
    // Has to stay the last line: readListing rejects whatever follows it, other than blank lines
    // and comments.
    std::fprintf(out, "audio %" PRId64 " %016" PRIx64 "\n", l.audioFrames, l.audioHash);
}

namespace {

// A listing of 20 minutes at 240 frames a second is 9 MB.
const size_t listingLimit = size_t(64) << 20;

// At most the first n bytes of text as a line can show them: other bytes as \xNN.
std::string printable(const std::string& text, size_t n) {
    std::string shown;
    // n counts bytes of text, not characters shown: an escaped byte takes four, so 60 bytes can
    // become 240 characters before the dots.
    for (size_t i = 0; i < text.size() && i < n; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        shown += c >= 0x20 && c < 0x7f ? std::string(1, char(c)) : std::string(escaped);
    }
    return text.size() > n ? shown + "..." : shown;
}

bool hexWord(const std::string& text, uint64_t& value) {
    // Checking length and digits first means std::stoull can neither throw nor overflow: 16
    // hexadecimal digits are exactly 64 bits. Capital letters are refused, and value is untouched
    // on failure.
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    value = std::stoull(text, nullptr, 16);
    return true;
}

}  // namespace

bool readListing(const char* path, listing& l, std::string& why) {
    std::string text;
    if (const char* failed = readFileUpTo(path, listingLimit, text)) {
        why = std::string("cannot read ") + path + " (" + failed + ")";
        return false;
    }
    std::istringstream in(text);
    // Clears whatever the caller had in l. After a failure further down, l holds the lines read so
    // far and should not be used.
    l = listing();
    l.alpha = true;  // listings made before the channels line hashed all four
    bool haveModule = false, haveFps = false, haveAudio = false;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); lineNumber++) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first, hash, rest;
        bool ok = false;
        words >> first;
        if (haveAudio) {
            ok = false;  // nothing follows the audio line
        } else if (first == "module") {
            ok = bool(words >> l.moduleBytes >> hash) && hexWord(hash, l.moduleHash);
            haveModule = ok;
        } else if (first == "fps") {
            ok = bool(words >> l.fps) && l.fps > 0;
            haveFps = ok;
        } else if (first == "size") {
            std::string size;
            char x = 0, end = 0;
            // The final %c catches trailing characters: 1024x768 converts three items and passes,
            // while 1024x768a converts four and fails.
            ok = bool(words >> size) &&
                 std::sscanf(size.c_str(), "%d%c%d%c", &l.width, &x, &l.height, &end) == 3 && x == 'x' &&
                 l.width > 0 && l.height > 0;
        } else if (first == "channels") {
            std::string channels;
            ok = bool(words >> channels) && (channels == "rgb" || channels == "rgba");
            l.alpha = channels == "rgba";
        } else if (first == "audio") {
            ok = bool(words >> l.audioFrames >> hash) && hexWord(hash, l.audioHash);
            haveAudio = ok;
        } else {
            framehash f = {};
            std::istringstream number(first);
            // eof demands that the whole first word was the number, so 12a fails. The frame must
            // equal the count read so far, which rules out gaps and repeats and makes an index
            // into frames the frame number too.
            ok = bool(number >> f.frame) && number.eof() && bool(words >> hash >> f.order >> f.row) &&
                 hexWord(hash, f.hash) && f.frame == int(l.frames.size());
            if (ok) l.frames.push_back(f);
        }
        if (ok && words >> rest) ok = false;  // nothing more on a line
        if (!ok) {
            why = std::string(path) + " line " + std::to_string(lineNumber) +
                  " is not a line of a hash listing: " + printable(line, 60);
            return false;
        }
    }
    // Size and channels may be missing and then keep their defaults, and a listing without any
    // frame lines is accepted.
    if (!haveModule || !haveFps || !haveAudio) {
        why = std::string(path) + " is not a whole hash listing (no " +
              (!haveModule ? "module"
               : !haveFps  ? "fps"
                           : "audio") +
              " line)";
        return false;
    }
    return true;
}

// The first mismatch found gives the reason and ends the comparison, leaving the other fields at
// their defaults.
comparison compareListings(const listing& before, const listing& after) {
    comparison c;
    if (before.moduleHash != after.moduleHash || before.moduleBytes != after.moduleBytes) {
        c.comparable = false;
        c.why = "the two runs played different modules";
        return c;
    }
    if (before.fps != after.fps) {
        c.comparable = false;
        c.why = "the two runs have different frame rates (" + std::to_string(before.fps) + " and " +
                std::to_string(after.fps) + " fps)";
        return c;
    }
    if (before.width != after.width || before.height != after.height) {
        c.comparable = false;
        c.why = "the two runs drew frames of different sizes (" + std::to_string(before.width) + "x" +
                std::to_string(before.height) + " and " + std::to_string(after.width) + "x" +
                std::to_string(after.height) + ")";
        return c;
    }
    if (before.alpha != after.alpha) {
        c.comparable = false;
        c.why = "one listing hashes the alpha channel and the other does not";
        return c;
    }
    // Only frames both runs have are compared; the surplus of the longer one shows in
    // lengthsDiffer, not in differing.
    size_t n = std::min(before.frames.size(), after.frames.size());
    c.framesCompared = int(n);
    for (size_t i = 0; i < n; i++) {
        const framehash &b = before.frames[i], &a = after.frames[i];
        if (b.hash != a.hash) c.differing.push_back(int(i));
        if (b.order != a.order || b.row != a.row) c.positionsDiffer = true;
    }
    c.lengthsDiffer = before.frames.size() != after.frames.size();
    c.audioDiffers = before.audioHash != after.audioHash || before.audioFrames != after.audioFrames;
    return c;
}

namespace {

// The time is the frame number over the rate: frame 90 at 60 fps is 1.500 s. A negative window
// means that no scene window holds the position.
std::string placeOf(const framehash& f, int fps) {
    char text[96];
    int window = windowAt(f.order, f.row);
    std::snprintf(text, sizeof text, "%.3f s, order %d row %d, %s", double(f.frame) / fps, f.order, f.row,
                  window >= 0 ? sceneWindows[window].label : "between scenes");
    return text;
}

}  // namespace

// c must come from compareListings on these same two listings, because its entries are used as
// indexes into after.frames.
bool reportComparison(FILE* out, const comparison& c, const listing& before, const listing& after,
                      int ranges) {
    if (!c.comparable) {
        std::fprintf(out, "not comparable: %s\n", c.why.c_str());
        return false;
    }
    bool identical = c.differing.empty() && !c.lengthsDiffer && !c.positionsDiffer && !c.audioDiffers;
    if (identical) {
        std::fprintf(out, "identical: all %d frames and the audio (%" PRId64 " frames at 44100 Hz)\n",
                     c.framesCompared, before.audioFrames);
        return true;
    }
    std::fprintf(out, "different: %zu of %d frames", c.differing.size(), c.framesCompared);
    if (c.lengthsDiffer)
        std::fprintf(out, "; the runs have %zu and %zu frames", before.frames.size(), after.frames.size());
    if (c.positionsDiffer) std::fprintf(out, "; the music positions differ");
    std::fprintf(out, "; the audio %s\n", c.audioDiffers ? "differs" : "is identical");
    int shown = 0;
    // Each pass takes one run of consecutive frames: with 3, 4, 5 and 9 differing, i = 0 stretches
    // j to 2 and prints 3-5, then i = 3 prints 9 alone. The limit is tested once another range is
    // known to exist, so the closing line appears only when something is left out. A negative
    // ranges never equals shown and so sets no limit.
    for (size_t i = 0; i < c.differing.size();) {
        size_t j = i;
        while (j + 1 < c.differing.size() && c.differing[j + 1] == c.differing[j] + 1) j++;
        if (shown == ranges) {
            std::fprintf(out, "  ... and more\n");
            break;
        }
        // Times and positions are those of the after run, even where the before run heard another
        // row.
        const framehash& first = after.frames[size_t(c.differing[i])];
        const framehash& last = after.frames[size_t(c.differing[j])];
        if (i == j)
            std::fprintf(out, "  frame %d (%s)\n", first.frame, placeOf(first, after.fps).c_str());
        else
            std::fprintf(out, "  frames %d-%d (%s to %s)\n", first.frame, last.frame,
                         placeOf(first, after.fps).c_str(), placeOf(last, after.fps).c_str());
        shown++;
        i = j + 1;
    }
    return false;
}
