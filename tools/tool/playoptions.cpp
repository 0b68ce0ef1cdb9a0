// The play command's options and help.
#include "playoptions.h"

#include <cstring>

// --window [WxH]: a window, of the size given or 1024 × 768.
static bool setWindow(const command& c, const option& o, const char* const* values) {
    // The target is untyped, so the option that names this handler must point it at a playoptions.
    auto* p = static_cast<playoptions*>(o.target);
    p->window = 1;
    // values is null when --window stands alone, so it is tested before values[0] is read; the
    // size then stays 0 × 0, which stands for the default.
    if (values && !readSize(values[0], p->windowWidth, p->windowHeight)) {
        badArgument(c, "--window takes WIDTHxHEIGHT, each 16 to 16384 (like 1920x1080), found", values[0]);
        return false;
    }
    return true;
}

// --scale S | fill.
static bool setScale(const command& c, const option& o, const char* const* values) {
    auto* p = static_cast<playoptions*>(o.target);
    if (!std::strcmp(values[0], "fill")) {
        // -1 cannot clash with a scale given as a number, as those start at 0.0625, and 0 is left
        // to mean that no scale was asked for.
        p->scale = -1;
        return true;
    }
    double s = 0;
    // The number is read into a local first, so a refused value leaves p->scale as it was.
    if (!readDecimal(values[0], 0.0625, 16, s)) {
        badArgument(c, "--scale takes fill or a number from 0.0625 to 16 (like 1.40625), found", values[0]);
        return false;
    }
    p->scale = float(s);
    return true;
}

// Builds the option table around p and lets readArguments work through it. The entries write
// straight into p, so a field whose option is absent keeps the value it came with. c only decides
// in whose name help and errors are given; the options accepted are the same for each command.
bool readPlayOptions(const command& c, int argc, char** argv, playoptions& p, int& status) {
    option window = {
        "--window", "WxH",
        "a resizable window instead of the whole desktop, 1024 x 768 or W x H; the show draws at "
        "the scale that fills it",
        setWindow, &p};
    // The size after --window may be left out. This has to be set before the option is copied into
    // the table below, since a later change to window would not reach the copy.
    window.words = optionalValue;
    option scale = {"--scale", "S|fill",
                    "draw at S times 1024 x 768 (0.0625 to 16), the picture then fitted to the screen or "
                    "window; fill: the scale that fills it, on a software renderer too",
                    setScale, &p};
    const option options[] = {
        window,
        scale,
        multisampleOption(p.multisample),
        wholeOption("--from", "ORDER",
                    "start the music at row 0 of this order, 0 to 14 (default 0); the scenes' one-time "
                    "set-ups run as they begin",
                    // Order 15 is the show's end: 14, the credits, is the last that shows anything.
                    p.fromOrder, 0, 14, "an order"),
        switchOption("--stats",
                     "at the end, on standard error: frames presented, the frame interval's median, p99 and "
                     "worst, frames later than 1.5 refresh periods, and how far the music heard leads the "
                     "picture (the show does the same when the environment has LANTERN_STATS=1)",
                     p.stats),
        moduleOption(p.module),
    };
    return readArguments(c, options, argc, argv, status);
}

// Reads as playCommand, for a caller with no command of its own to answer as.
bool readPlayOptions(int argc, char** argv, playoptions& p, int& status) {
    return readPlayOptions(playCommand, argc, argv, p, status);
}

const command playCommand = {
    "play",
    "the live show, with sound, in a window or fullscreen, from any order",
    "usage: paperlantern-tool play [--window [WxH]] [--scale S | --scale fill] [--no-multisample]\n"
    "                              [--from ORDER] [--stats] [--module PATH]\n",
    "Plays the show live, as paperlantern does: real audio, real clock, Escape or a mouse button\n"
    "to stop. Needs a display and a sound device. The show draws at the screen's own resolution:\n"
    "at the scale whose 4:3 picture fills its height (or width), on a software renderer at scale\n"
    "1, scaled up to fit; a line on standard error says when it does not draw at the scale asked.\n",
    nullptr,
    runPlay};
