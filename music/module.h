// Loading the module, shared by the live and offline backends and the tools.
#pragma once

#include <libopenmpt/libopenmpt.h>
#include <vector>

const int musicSampleRate = 44100;

// No real XM comes near this (the format's samples and patterns top out at a few megabytes); a
// larger file is refused before it is read.
const long long moduleSizeLimit = 64ll << 20;  // 64 MiB
const char* const moduleTooLarge = "File too large (over 64 MiB)";

// Loads the module at path (of any length), set to stop at its end (not fade and restart at order
// 0), with the library's own logging silenced. On failure returns null and sets why to the reason:
// "File not found", "Unknown file format", "Error loading file", "Not enough memory ", or
// moduleTooLarge.
openmpt_module* loadModule(const char* path, const char** why);
// The bytes loadModule reads: the regular file at path, at most moduleSizeLimit of them, opened
// without waiting (a FIFO is refused). Null, or why it failed, in loadModule's words.
const char* readModuleFile(const char* path, std::vector<char>& data);
