// A deterministic run of the show on the offscreen platform and the offline music.
#include "showrun.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "glcount.h"
#include "music/music.h"
#include "platform/platform.h"
#include "show/show.h"

// The offscreen backend's picture back at its defaults, for the next run.
static void defaultSize() {
    setDrawableScale(1);
    setMultisampling(1);
    setFrameSize(0, 0);
}

int beginRun(const command& c, const char* givenModule, const std::string& path, int fps,
             const framesize& size) {
    setFrameRate(fps);
    setDrawableScale(size.scale);
    setMultisampling(size.multisample);
    setFrameSize(size.width, size.height);
    if (const char* why = openDisplay()) {
        defaultSize();
        std::fprintf(stderr, "paperlantern-tool %s: %s\n", c.name, why);
        return 1;
    }
    if (const char* why = startShow(path.c_str())) {
        closeDisplay();
        defaultSize();
        // The module's lines start with "::"; the offline music has no device to fail.
        if (std::strncmp(why, "::", 2) == 0) return refuseModule(c, givenModule, path, why + 2);
        std::fprintf(stderr, "paperlantern-tool %s: %s\n", c.name, why);
        return 1;
    }
    return 0;
}

void endRun() {
    endShow();
    closeDisplay();
    defaultSize();
}

int runFrames(const framehooks& hooks) {
    int frame = 0;
    while (exitRequested == 0) {
        if (hooks.before && !hooks.before(frame, hooks.user)) break;
        directFrame();
        if (exitRequested) break;  // the frame that hears the end is not the show's: never presented
        if (hooks.shown) hooks.shown(frame, hooks.user);
        swapBuffers();
        if (hooks.presented) hooks.presented(frame, hooks.user);
        frame++;
    }
    return frame;
}

static double audioClockMs = 0;

bool renderShowAudio(const std::string& path, int fps, int frames) {
    audioClockMs = 0;
    if (startMusic(path.c_str(), [] { return audioClockMs; })) return false;
    for (int n = 0; n <= frames; n++) {
        audioClockMs = n * 1000.0 / fps;  // the offscreen clock's frame n
        renderMusicToNow();
    }
    stopMusic();
    return true;
}

double showEndSeconds(const std::vector<rowstart>& timeline) {
    for (const rowstart& r : timeline)
        if (r.order >= showEndOrder || r.order < 0) return r.seconds;  // the last row the walk took
    return 0;
}

int showFrames(const std::vector<rowstart>& timeline, int fps) {
    // The offline music answers with the position of the last audio frame rendered by then:
    // frame n hears the end once round(n / fps × 44100) frames take in the end's first one.
    int64_t endFrame = std::llround(showEndSeconds(timeline) * 44100);
    int n = 0;
    while (std::llround(n * 1000.0 / fps * 44100 / 1000.0) < endFrame + 1) n++;
    return n;
}

namespace {

struct grab {
    const std::vector<int>& wanted;
    frameSink sink;
    void* user;
    progress* bar;
    size_t next = 0;  // the first wanted frame not drawn yet
    int handed = 0;
};

void grabShown(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* g = static_cast<grab*>(user);
    g->sink(rgba, width, height, frame, g->user);
    g->handed++;
}

// The sink only for the wanted frames: no read-back for the frames in between.
bool sinkIfWanted(int frame, void* user) {
    auto* g = static_cast<grab*>(user);
    if (g->bar) showProgress(*g->bar, frame);
    while (g->next < g->wanted.size() && g->wanted[g->next] < frame) g->next++;
    if (g->next == g->wanted.size()) return false;  // past the last wanted frame
    bool wanted = g->wanted[g->next] == frame;
    setFrameSink(wanted ? grabShown : nullptr, g);
    skipDrawing(!wanted);  // the frames between go on in state only: the wanted ones come out the same
    return true;
}

}  // namespace

int runToFrames(const std::vector<int>& wanted, frameSink sink, void* user, progress* bar) {
    grab g = {wanted, sink, user, bar};
    framehooks hooks;
    hooks.before = sinkIfWanted;
    hooks.user = &g;
    runFrames(hooks);
    skipDrawing(false);
    setFrameSink(nullptr, nullptr);
    return g.handed;
}
