// The module part of info: what the XM module holds and how long it plays.
#pragma once

// Prints the module's title, orders, rows per pattern, channels, instruments, initial speed and
// tempo and duration; false (after one line on standard error) when it cannot be loaded.
bool printModuleInfo(const char* path);
