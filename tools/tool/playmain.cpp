// paperlantern-play: the live show (real audio, real clock) with the options of
// paperlantern-tool play, which starts it: in a window, from an order, on another module.
// The show's one-time set-ups run as their scenes begin, wherever playback starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/commandline.h"
#include "music/live.h"
#include "platform/live.h"
#include "platform/platform.h"
#include "playoptions.h"

// The arguments of paperlantern-tool play, answered in this program's own name when it is run by hand.
static const command livePlay = {
    "play",
    nullptr,
    "usage: paperlantern-play [--window [WxH]] [--scale S | --scale fill] [--no-multisample]\n"
    "                         [--from ORDER] [--stats] [--module PATH]\n"
    "       paperlantern-play --help | --version\n",
    "The live show that paperlantern-tool play starts, with the same arguments. Plays the show as\n"
    "paperlantern does: real audio, real clock, Escape or a mouse button to stop. Needs a display\n"
    "and a sound device. The show draws at the screen's own resolution: at the scale whose 4:3\n"
    "picture fills its height (or width), on a software renderer at scale 1, scaled up to fit; a\n"
    "line on standard error says when it does not draw at the scale asked.\n",
    nullptr,
    nullptr,
    "paperlantern-play"};

int runPlay(int argc, char** argv) {
    for (int i = 0; i < argc; i++)
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("paperlantern-play %s\n", showVersion);
            return finishOutput("paperlantern-play");
        }
    playoptions options;
    int status = 0;
    if (!readPlayOptions(livePlay, argc, argv, options, status)) return status;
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
