// The application shell: the program's start-up, its main loop and its end.
#pragma once

// The whole program on the backends it is linked with: the display, the greeting, the show's
// start-up, the loop until an end is asked for, the end. Returns the exit status: 0 after a normal
// end; 1 after one line on why the display or the music could not start.
int runShow(const char* modulePath);

// From now on an allocation that fails prints "Not enough memory " on standard output (after the
// greeting, where the music's lines go) and ends the process with status 1. Programs call it first.
void endOnExhaustedMemory();
