// Test support for the show script: a fresh show state and frames at a scripted position and time.
#pragma once

#include "effects/effects.h"
#include "music/music.h"
#include "music/scripted.h"
#include "platform/offscreen.h"
#include "show/show.h"
#include "tests/support/offscreen_gl.h"
#include "world/world.h"

#include <GL/gl.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The show started afresh on the scripted music, in the offscreen GL: the previous test's show, if
// any, is ended first, so nothing an earlier frame left carries over. The display is opened anew
// where the render scale or the multisampling asked for differs from the open one's.
inline void freshShow(float scale = 1, int multisampling = 0) {
    static bool started = false;
    static float openScale = 1;
    static int openMultisampling = 0;
    if (started) endShow();
    useOffscreenGl();
    if (scale != openScale || multisampling != openMultisampling) {
        closeDisplay();
        setDrawableScale(scale);
        setMultisampling(multisampling);
        openDisplay();
        openScale = scale;
        openMultisampling = multisampling;
    }
    setWarmUp(0);   // hundreds of starts; the warm-up has tests of its own
    startShow("");  // the scripted music plays no file
    setMusicEnded(0);
    started = true;
}

// One frame at a music position, showTime seconds after the music started.
inline void frameAt(int order, int row, float seconds) {
    setMusicPosition(order, row);
    setClockMs(double(musicStartMs) + double(seconds) * 1000.0);
    directFrame();
}

// The finished frame, RGBA, bottom row first.
struct picture {
    std::vector<uint8_t> rgba;
    int at(int x, int y, int channel) const { return rgba[(size_t(y) * displayWidth + x) * 4 + channel]; }
};
inline picture readFrame() {
    picture p;
    p.rgba.resize(size_t(displayWidth) * displayHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}
// Pixels whose colour differs by more than `tolerance` in some channel.
inline int differingPixels(const picture& a, const picture& b, int tolerance = 2) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; c++)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                n++;
                break;
            }
    return n;
}
