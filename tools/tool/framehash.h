// Hashes of a run: one per frame, one for the audio, and the comparison of two runs' listings.
//
// A listing is what `paperlantern-tool hashes` prints: the module played (its size and hash), the
// frame rate, the channels hashed, one line per frame of the show (the hash of its pixels as read
// back, and the order and row heard while it was drawn) and one line for all of the audio. Two runs
// whose listings agree drew every frame to the byte and rendered the same sound.
//
// The picture is the red, green and blue of each pixel. The drawable's alpha is never shown and
// never read back into the picture (no blend factor reads the destination's alpha, the feedback copy
// is shown without blending), so by default it is left out; --rgba hashes it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A 64-bit hash fed in pieces: the same bytes give the same hash however they are split. Two inputs
// of the same length that differ in one 8-byte word always hash apart (every step is a bijection of
// the state), so a changed pixel can never slip through; otherwise collisions are as rare as 2^-64.
class hasher {
public:
    virtual ~hasher() {}
    uint64_t state = 0x243f6a8885a308d3ull;  // the first digits of pi: any odd start will do
    uint64_t bytes = 0;                      // fed so far
    unsigned char pending[8] = {};           // the bytes of an unfinished word
    int pendingCount = 0;
};
void feed(hasher& h, const void* data, size_t bytes);
uint64_t digest(const hasher& h);  // the hash of everything fed (the hasher can go on)
uint64_t hashBytes(const void* data, size_t bytes);
// The hash of a frame of RGBA pixels: of their red, green and blue bytes, or of all four.
uint64_t hashPixels(const uint8_t* rgba, size_t pixels, bool alpha);

struct framehash {
    int frame;
    uint64_t hash;
    int order, row;  // heard while the frame was drawn
};

class listing {
public:
    virtual ~listing() {}
    uint64_t moduleHash = 0;
    int64_t moduleBytes = 0;
    int fps = 0;
    int width = 1024, height = 768;  // of the frames hashed (listings without a size line: 1024 x 768)
    bool alpha = false;              // the hashes include the alpha channel
    std::vector<framehash> frames;   // frame 0, 1, 2, … of the show
    uint64_t audioHash = 0;
    int64_t audioFrames = 0;  // stereo frames at 44100 Hz
};

// Prints the listing: a comment line, "module BYTES HASH", "fps N", "size WxH", "channels rgb" (or rgba),
// "FRAME HASH ORDER ROW" per frame, "audio FRAMES HASH". Hashes are 16 hexadecimal digits.
void printListing(FILE* out, const listing& l);
// Reads a listing printed by printListing; false with why set (the line and what is wrong in it).
bool readListing(const char* path, listing& l, std::string& why);

// How two listings of the same module and frame rate differ, or that they do not.
struct comparison {
    bool comparable = true;  // false: another module, frame rate, size or channels (why says which)
    std::string why;
    int framesCompared = 0;
    std::vector<int> differing;  // frames whose hashes differ, ascending
    bool lengthsDiffer = false;  // one run has more frames than the other
    bool positionsDiffer = false;
    bool audioDiffers = false;
};
comparison compareListings(const listing& before, const listing& after);
// Says the outcome on out: one line when identical, else the differing frames as ranges with their
// times and positions (at most `ranges` of them), the audio, the lengths. True when identical.
bool reportComparison(FILE* out, const comparison& c, const listing& before, const listing& after,
                      int ranges);
