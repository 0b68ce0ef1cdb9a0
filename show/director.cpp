// The frame skeleton: clear, time, dispatch on the order heard, cues, closing steps.
#include "effects/effects.h"
#include "music/music.h"
#include "platform/platform.h"
#include "show/show.h"
#include "world/world.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

// The show's clock is the wall clock since the music started, as long as the music heard keeps up
// with it. Until the first of the music is heard (a sound server may take a second to start
// sounding) it waits at 0. When the two part by more than a frame (the process was stopped, the sound
// device starved or ran ahead), musicStartMs moves so that showTime is the music heard again, never
// going back: the title words and the scenes stay with what is heard. A run without stalls never
// moves it.
static const double stallToleranceMs = 1000.0 / 60.0;  // one frame at 60 Hz

// A frame is seen once it is drawn and presented: the live loop tells how long its last frames took
// (notePresented), and each frame is drawn for the music heard that much later, so that a flash lands
// on its beat rather than a frame's drawing after it. The median of the last few, bounded: a frame
// that stalls for long is not waited for in the next.
struct presentlead {
    static const int kept = 9;
    double ms[kept] = {};
    int count = 0, next = 0;
    double leadMs = 0;  // of the frame being drawn
};
static presentlead recent;
static const double longestLeadMs = 50;

void notePresented(double drawAndPresentMs) {
    recent.ms[recent.next] = drawAndPresentMs;
    recent.next = (recent.next + 1) % presentlead::kept;
    if (recent.count < presentlead::kept) recent.count++;
}

double presentLeadMs() {
    if (recent.count == 0) return 0;
    double sorted[presentlead::kept];
    for (int i = 0; i < recent.count; i++) {  // insertion: nine at most
        int j = i;
        for (; j > 0 && sorted[j - 1] > recent.ms[i]; j--) sorted[j] = sorted[j - 1];
        sorted[j] = recent.ms[i];
    }
    return std::min(std::max(sorted[recent.count / 2], 0.0), longestLeadMs);
}

void forgetPresented() { recent = presentlead(); }

static void followHeardMusic() {
    double heard = musicHeardMs();
    double now = clockMs();
    if (heard < 0) {  // nothing heard yet
        musicStartMs = float(now);
        recent.leadMs = 0;
        return;
    }
    recent.leadMs = presentLeadMs();
    if (std::fabs(now - musicStartMs - heard) <= stallToleranceMs) return;
    double shown = double(showTime) * 1000.0 - recent.leadMs;  // the previous frame's time, heard
    musicStartMs = float(now - (heard > shown ? heard : shown));
}

void directFrame() {
    // The clear grey is taken at the previous frame's time (0 on the first frame).
    float grey = valueAt(backgroundTrack, showTime);
    glClearColor(grey, grey, grey, 1);

    followHeardMusic();
    // The music heard, and the time the frame will take to be seen; as the lead changes from frame
    // to frame, never before the last frame.
    float seen = (float(clockMs()) - musicStartMs + float(recent.leadMs)) / 1000.0f;
    showTime = recent.leadMs > 0 ? std::max(showTime, seen) : seen;
    drawFrame();
}

void drawFrame() {
    // The stencil (which only the world renderer uses, and clears itself) is cleared with depth: the
    // two share one buffer, and a depth clear that keeps the stencil costs a pass of its own.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glLoadIdentity();

    if (musicOrder() <= 3) titleBlock();  // also before playback, when the order is -1
    if (musicOrder() >= 4 && musicOrder() <= 5) worldZeroBlock();
    if (musicOrder() >= 6 && musicOrder() <= 7) worldOneBlock();
    if (musicOrder() >= 8 && musicOrder() <= 9) worldTwoBlock();
    if (musicOrder() >= 10 && musicOrder() <= 11) worldThreeBlock();
    if (musicOrder() >= 12 && musicOrder() <= 13) worldFourBlock();
    // Order 15 or any later one heard, the module's end, or 20 minutes of a module that reaches neither.
    if (showIsOver(musicOrder(), musicEnded(), musicHeardMs())) exitRequested = 1;
    if (musicOrder() == 14) creditsBlock();

    runCues(cueList);

    glDisable(GL_DEPTH_TEST);
    drawActiveEffects(showEffects, showTime);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glLoadIdentity();
    glColor3f(0, 0, 0);
    glTranslatef(-0.00124f, 0, -0.2372f);
    drawFlatOpaque(overlayWorld);  // drawFlat with each edge and triangle once: nothing blends here
}
