// Loading the module, shared by the live and offline backends and the tools.
#pragma once

#include <libopenmpt/libopenmpt.h>

const int musicSampleRate = 44100;

// Loads the module at path, set to stop at its end (not fade and restart at order 0), with the
// library's own logging silenced. On failure returns null and sets why to the reason:
// "File not found", "Unknown file format", "Error loading file", "Not enough memory ".
openmpt_module* loadModule(const char* path, const char** why);
