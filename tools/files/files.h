// Whole files read into memory: modules, content sources, listings and the files tests look into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file at path; false (and nothing kept) when it cannot be opened or a read fails.
bool readFile(const char* path, std::vector<uint8_t>& bytes);
bool readFile(const char* path, std::string& text);
// Reads at most limit bytes of the file at path, for a file given on a command line: opened
// without waiting (a FIFO nobody writes to reads as empty), a folder refused. Null, or why not:
// the system's reason, or "over N MiB" for a longer one (/dev/zero is never read to its end).
const char* readFileUpTo(const char* path, size_t limit, std::string& text);
