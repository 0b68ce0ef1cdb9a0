// The edges of a body's faces, each shared edge met once: a face's edge a-b is the edge b-a of the
// neighbour it shares it with (or a-b again, for a face stored in both windings).
#pragma once

#include <bitset>

// Bodies have at most 127 vertices: one bit per unordered pair of vertex indices.
class edgeset {
public:
    std::bitset<128 * 128> seen;
    virtual ~edgeset() {}
};

// True the first time the edge between vertices a and b is met, in either direction.
inline bool firstMeeting(edgeset& s, int a, int b) {
    size_t bit = a < b ? size_t(a) * 128 + size_t(b) : size_t(b) * 128 + size_t(a);
    if (s.seen.test(bit)) return false;
    s.seen.set(bit);
    return true;
}
