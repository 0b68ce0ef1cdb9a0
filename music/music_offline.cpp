// Offline music backend: libopenmpt rendered in lockstep with the caller's clock.
// No device and no threads; the same virtual times give the same positions and the same audio.
#include "music/module.h"
#include "music/music.h"
#include "music/offline.h"

#include <cmath>
#include <string>

static const int renderChunkFrames = 4096;

static openmpt_module* musicModule = nullptr;
static double (*clock)() = nullptr;  // the caller's, in milliseconds
static std::string failure;          // the line startMusic returns when the module cannot be played
static audioSink sink = nullptr;
static void* sinkUser = nullptr;
static double startMs = 0;     // virtual time of startMusic
static int64_t rendered = 0;   // frames rendered (and handed to the sink) so far
static int64_t endFrame = -1;  // the frame the module stopped at; -1 while it plays
static int order = -1, row = -1;

void setAudioSink(audioSink s, void* user) {
    sink = s;
    sinkUser = user;
}
int64_t musicFramesRendered() { return rendered; }

const char* startMusic(const char* modulePath, double (*clockMs)()) {
    stopMusic();  // a second start (tools, fuzzing) replaces the first
    const char* why = "";
    musicModule = loadModule(modulePath, &why);
    if (!musicModule) {
        failure = std::string("::") + why;
        return failure.c_str();
    }
    clock = clockMs;
    startMs = clock();
    order = openmpt_module_get_current_order(musicModule);
    row = openmpt_module_get_current_row(musicModule);
    return nullptr;
}

void stopMusic() {
    if (musicModule) openmpt_module_destroy(musicModule);
    musicModule = nullptr;
    clock = nullptr;
    startMs = 0;
    rendered = 0;
    endFrame = -1;
    order = row = -1;
}

void renderMusicToNow() {
    if (!musicModule) return;
    int64_t target = std::llround((clock() - startMs) * musicSampleRate / 1000.0);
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
    openmpt_module* module = loadModule(path, why);
    if (!module) return {};
    std::vector<rowstart> rows = walkTimeline(module);
    openmpt_module_destroy(module);
    return rows;
}

std::vector<rowstart> walkTimeline(openmpt_module* module) {
    std::vector<rowstart> rows;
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
    return rows;
}
