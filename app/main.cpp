// paperlantern: the show. Takes no arguments; runs from its title to its end by itself and stops
// early on Escape, a mouse button or the window's close. The only file it opens is its module,
// Contents/Resources/TUNDRAS.XM beside it.
#include "app/app.h"
#include "platform/platform.h"

int main(int, char**) {
    endOnExhaustedMemory();
    return runShow(bundleModulePath().c_str());
}
