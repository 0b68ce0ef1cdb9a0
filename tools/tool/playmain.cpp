// paperlantern-play: the live show (real audio, real clock) with the options of
// paperlantern-tool play, which starts it: in a window, from an order, on another module.
// The show's one-time set-ups run as their scenes begin, wherever playback starts.
#include <cstdlib>

#include "app/app.h"
#include "music/live.h"
#include "platform/live.h"
#include "platform/platform.h"
#include "playoptions.h"

int runPlay(int argc, char** argv) {
    playoptions options;
    int status = 0;
    if (!readPlayOptions(argc, argv, options, status)) return status;
    setLiveWindowed(options.window);
    if (options.stats) setenv("LANTERN_STATS", "1", 1);  // the show's own report, at its end
    if (options.windowWidth > 0) setLiveWindowSize(options.windowWidth, options.windowHeight);
    // A window of a size asked for is filled, on a software renderer too; --scale says otherwise.
    bool sized = options.windowWidth > 0;
    setLiveScale(options.scale < 0 || (options.scale == 0 && sized) ? fillScale : options.scale);
    setLiveMultisampling(options.multisample);
    setLiveStartOrder(options.fromOrder);
    return runShow(options.module ? options.module : bundleModulePath().c_str());
}

int main(int argc, char** argv) {
    endOnExhaustedMemory();
    return runPlay(argc - 1, argv + 1);
}
