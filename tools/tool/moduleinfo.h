// The module part of info: what the XM module holds and how long it plays.
#pragma once

#include <libopenmpt/libopenmpt.h>

// Prints the module's title, orders, rows per pattern, channels, instruments, initial speed and
// tempo and duration. Plays the module to its end on the way.
void printModuleInfo(openmpt_module* module, const char* path);
