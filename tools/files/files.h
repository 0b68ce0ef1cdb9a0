// Whole files read into memory: modules, content sources, listings and the files tests look into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file at path; false (and nothing kept) when it cannot be opened or a read fails.
bool readFile(const char* path, std::vector<uint8_t>& bytes);
bool readFile(const char* path, std::string& text);
