// paperlantern-play: the live show (real audio, real clock) with the options of
// paperlantern-tool play, which starts it: in a window, from an order, on another module.
// The show's one-time set-ups run as their scenes begin, wherever playback starts.
#include <cstdlib>

#include "app/app.h"
#include "music/live.h"
#include "platform/live.h"
#include "platform/platform.h"
#include "playoptions.h"

int main(int argc, char** argv) {
    endOnExhaustedMemory();
    playoptions options;
    if (int status = readPlayOptions(argc - 1, argv + 1, options)) return status;
    setLiveWindowed(options.window);
    if (options.stats) setenv("LANTERN_STATS", "1", 1);  // the show's own report, at its end
    setLiveStartOrder(options.fromOrder);
    return runShow(options.module ? options.module : bundleModulePath().c_str());
}
