// Offline music backend: libopenmpt rendered in lockstep with the offscreen platform's virtual clock.
// No device and no threads; the same virtual times give the same positions and the same audio.
#include "app/offscreen.h"
#include "app/platform.h"
#include "music/module.h"
#include "music/music.h"
#include "music/offline.h"

#include <cmath>
#include <string>

static const int renderChunkFrames = 4096;

static openmpt_module* musicModule = nullptr;
static const char* modulePath = nullptr;
static audioSink sink = nullptr;
static void* sinkUser = nullptr;
static double startMs = 0;     // virtual time of startMusic
static int64_t rendered = 0;   // frames rendered (and handed to the sink) so far
static int64_t endFrame = -1;  // the frame the module stopped at; -1 while it plays
static int order = -1, row = -1;

void setOfflineModulePath(const char* path) { modulePath = path; }
void setAudioSink(audioSink s, void* user) {
    sink = s;
    sinkUser = user;
}
int64_t musicFramesRendered() { return rendered; }

void startMusic() {
    std::string path = modulePath ? modulePath : std::string(bundlePath()) + "/" + moduleFolder + moduleName;
    const char* why = "";
    if (musicModule)
        openmpt_module_destroy(musicModule);  // a second start (tools, fuzzing) replaces the first
    musicModule = loadModule(path.c_str(), &why);
    if (!musicModule) failMusicStart("::%s\n", why);
    startMs = virtualClockMs();
    rendered = 0;
    endFrame = -1;
    order = openmpt_module_get_current_order(musicModule);
    row = openmpt_module_get_current_row(musicModule);
}

void renderMusicToNow() {
    if (!musicModule) return;
    int64_t target = std::llround((virtualClockMs() - startMs) * musicSampleRate / 1000.0);
    static float buffer[2 * renderChunkFrames];
    while (rendered < target) {
        int n = target - rendered < renderChunkFrames ? int(target - rendered) : renderChunkFrames;
        int got = 0;
        if (endFrame < 0) {
            got = int(openmpt_module_read_interleaved_float_stereo(musicModule, musicSampleRate, n, buffer));
            if (got < n)
                endFrame = rendered + got;
            else {
                order = openmpt_module_get_current_order(musicModule);
                row = openmpt_module_get_current_row(musicModule);
            }
        }
        for (int i = 2 * got; i < 2 * n; i++) buffer[i] = 0.0f;  // silence after the end
        if (sink) sink(buffer, n, sinkUser);
        rendered += n;
    }
}

int musicOrder() {
    renderMusicToNow();
    return order;
}

int musicRow() {
    renderMusicToNow();
    return row;
}

int musicEnded() {
    renderMusicToNow();
    return endFrame >= 0 && rendered >= endFrame;
}

std::vector<rowstart> moduleTimeline(const char* path, const char** why) {
    std::vector<rowstart> rows;
    openmpt_module* module = loadModule(path, why);
    if (!module) return rows;
    // One frame at a time: the player moves to a new row when it renders that row's first frame, so
    // the position read after each frame is the row that frame belongs to.
    float scratch[2];
    int64_t frame = 0;
    int lastOrder = -1, lastRow = -1;
    while (openmpt_module_read_interleaved_float_stereo(module, musicSampleRate, 1, scratch) == 1) {
        int o = openmpt_module_get_current_order(module);
        int r = openmpt_module_get_current_row(module);
        if (o != lastOrder || r != lastRow) rows.push_back({double(frame) / musicSampleRate, o, r});
        lastOrder = o;
        lastRow = r;
        frame++;
    }
    rows.push_back({double(frame) / musicSampleRate, -1, -1});
    openmpt_module_destroy(module);
    return rows;
}
