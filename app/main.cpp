// paperlantern: the show. Without arguments it plays over the whole desktop, from its title to its
// end by itself, and stops early on Escape, a mouse button or the window's close; --window plays it
// in a window, --help and --version print and end without a display. The only file it opens is its
// module, Contents/Resources/TUNDRAS.XM beside it.
#include "app/app.h"
#include "app/commandline.h"
#include "platform/live.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    endOnExhaustedMemory();
    showoptions options;
    int status = readShowArguments(argc - 1, argv + 1, options);
    if (status >= 0) return status;
    if (options.windowWidth > 0)
        setLiveWindowSize(options.windowWidth, options.windowHeight);
    else
        setLiveWindowed(options.window);
    return runShow(bundleModulePath().c_str());
}
