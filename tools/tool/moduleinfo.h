// The module part of info: what the XM module holds and how long it plays.
#pragma once

#include <libopenmpt/libopenmpt.h>

// Prints the module's title, orders, rows per pattern, channels, instruments, initial speed and
// tempo, duration and where the show would end (walking it again from the file at path, at most
// timelineCapSeconds of music).
void printModuleInfo(openmpt_module* module, const char* path);
