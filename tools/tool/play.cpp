// play: the live show in a window or fullscreen, from any order. The live backends are another
// program's (a program links one platform and one music backend), so after checking the arguments
// this command becomes paperlantern-play, beside it in the bundle.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "music/module.h"
#include "platform/platform.h"
#include "playoptions.h"

namespace {

int run(int argc, char** argv) {
    playoptions options;
    if (int status = readPlayOptions(argc, argv, options)) return status;
    // The live program plays the module; it is refused here, before a window opens, when it cannot be.
    std::string path = modulePath(options.module);
    const char* why = "";
    openmpt_module* module = loadModule(path.c_str(), &why);
    if (!module) return refuseModule(playCommand, options.module, path, why);
    openmpt_module_destroy(module);
    std::string program = std::string(bundlePath()) + "/" + playProgram;
    std::vector<char*> args;
    args.push_back(const_cast<char*>(playProgram));
    for (int i = 0; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    fflush(stdout);
    execv(program.c_str(), args.data());
    std::fprintf(stderr, "paperlantern-tool play: cannot start %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return 1;
}

}  // namespace

const command playCommand = {
    "play", "the live show, with sound, in a window or fullscreen, from any order",
    "usage: paperlantern-tool play [--window [WxH]] [--scale S | --scale fill] [--no-multisample]\n"
    "                              [--from ORDER] [--stats] [--module PATH]\n"
    "\n"
    "Plays the show live, as paperlantern does: real audio, real clock, Escape or a mouse button\n"
    "to stop. Needs a display and a sound device. The show draws at the screen's own resolution:\n"
    "at the scale whose 4:3 picture fills its height (or width), on a software renderer at scale\n"
    "1, scaled up to fit; a line on standard error says when it does not draw at the scale asked.\n"
    "\n"
    "  --window [WxH] a resizable window instead of the whole desktop, 1024 x 768 or W x H; the\n"
    "                 show draws at the scale that fills it\n"
    "  --scale S      draw at S times 1024 x 768 (0.0625 to 16), the picture then fitted to the\n"
    "                 screen or window; fill: the scale that fills it, on a software renderer too\n"
    "  --no-multisample  no smoothing of edges (from scale 1.5 on the show has 4 samples per\n"
    "                 pixel where the GL offers them)\n"
    "  --from ORDER   start the music at row 0 of this order, 0 to 14 (default 0); the scenes'\n"
    "                 one-time set-ups run as they begin\n"
    "  --stats        at the end, on standard error: frames presented, the frame interval's\n"
    "                 median, p99 and worst, frames later than 1.5 refresh periods, and how far\n"
    "                 the music heard leads the picture (the show does the same when the\n"
    "                 environment has LANTERN_STATS=1)\n"
    "  --module PATH  play this XM module instead of the bundle's own\n",
    run};
