// paperlantern: the show. Takes no arguments; runs from its title to its end by itself and stops
// early on Escape, a mouse button or the window's close.
#include "app/app.h"

int main(int, char**) { return runShow(); }
