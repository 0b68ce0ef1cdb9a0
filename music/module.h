// Loading the module and failing the music start, shared by the live and offline backends.
#pragma once

#include <libopenmpt/libopenmpt.h>

// The module file every backend plays by default, below bundlePath().
const char* const moduleFolder = "./Contents/Resources/";
const char* const moduleName = "TUNDRAS.XM";
const int musicSampleRate = 44100;

// Loads the module at path, set to stop at its end (not fade and restart at order 0), with the
// library's own logging silenced. On failure returns null and sets why to the text to print:
// "File not found", "Unknown file format", "Error loading file", "Not enough memory ".
openmpt_module* loadModule(const char* path, const char** why);
// Reports a music start-up failure: the line (format "%s\n" or "::%s\n") on standard output right
// after "jojojo!", the display handed back, exit status 1.
[[noreturn]] void failMusicStart(const char* format, const char* text);
