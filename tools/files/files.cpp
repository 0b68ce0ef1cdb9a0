// Whole files read into memory.
#include "tools/files/files.h"

#include <cstdio>

template <class container>
static bool readInto(const char* path, container& into) {
    into.clear();
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) into.insert(into.end(), chunk, chunk + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) into.clear();
    return ok;
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) { return readInto(path, bytes); }

bool readFile(const char* path, std::string& text) { return readInto(path, text); }
