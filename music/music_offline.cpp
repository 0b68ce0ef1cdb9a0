// Offline music backend: libopenmpt rendered in lockstep with the caller's clock.
// No device and no threads; the same virtual times give the same positions and the same audio.
#include "music/module.h"
#include "music/music.h"
#include "music/offline.h"
#include "music/rehearsal.h"

#include <cmath>
#include <string>

static const int renderChunkFrames = 4096;

// What the caller set: kept from run to run.
static audioSink sink = nullptr;
static void* sinkUser = nullptr;
static std::string failure;  // the line startMusic returns when the module cannot be played

// Everything a playing module holds: startMusic fills it, stopMusic gives back the module and
// resets it as a whole.
struct playback {
    openmpt_module* module = nullptr;
    double (*clock)() = nullptr;  // the caller's, in milliseconds
    double startMs = 0;           // virtual time of startMusic
    int64_t rendered = 0;         // frames rendered (and handed to the sink) so far
    int64_t endFrame = -1;        // the frame the module stopped at; -1 while it plays
    int order = -1, row = -1;     // the position after the last frame rendered
};
static playback playing;

void setAudioSink(audioSink s, void* user) {
    sink = s;
    sinkUser = user;
}
int64_t musicFramesRendered() { return playing.rendered; }

const char* startMusic(const char* modulePath, double (*clockMs)()) {
    stopMusic();  // a second start (tools, fuzzing) replaces the first
    const char* why = "";
    playing.module = loadModule(modulePath, &why);
    if (!playing.module) {
        failure = std::string("::") + why;
        return failure.c_str();
    }
    playing.clock = clockMs;
    playing.startMs = playing.clock();
    playing.order = openmpt_module_get_current_order(playing.module);
    playing.row = openmpt_module_get_current_row(playing.module);
    return nullptr;
}

void stopMusic() {
    if (playing.module) openmpt_module_destroy(playing.module);
    playing = playback();
}

void renderMusicToNow() {
    if (!playing.module) return;
    int64_t target = std::llround((playing.clock() - playing.startMs) * musicSampleRate / 1000.0);
    static float buffer[2 * renderChunkFrames];
    while (playing.rendered < target) {
        int n = target - playing.rendered < renderChunkFrames ? int(target - playing.rendered)
                                                              : renderChunkFrames;
        int got = 0;
        if (playing.endFrame < 0) {
            got =
                int(openmpt_module_read_interleaved_float_stereo(playing.module, musicSampleRate, n, buffer));
            if (got < n)
                playing.endFrame = playing.rendered + got;
            else {
                playing.order = openmpt_module_get_current_order(playing.module);
                playing.row = openmpt_module_get_current_row(playing.module);
            }
        }
        for (int i = 2 * got; i < 2 * n; i++) buffer[i] = 0.0f;  // silence after the end
        if (sink) sink(buffer, n, sinkUser);
        playing.rendered += n;
    }
}

int musicOrder() {
    if (rehearsing.order >= 0) return rehearsing.order;
    renderMusicToNow();
    return playing.order;
}

int musicRow() {
    if (rehearsing.order >= 0) return rehearsing.row;
    renderMusicToNow();
    return playing.row;
}

int musicEnded() {
    if (rehearsing.order >= 0) return 0;
    renderMusicToNow();
    return playing.endFrame >= 0 && playing.rendered >= playing.endFrame;
}

double musicHeardMs() {
    if (!playing.module) return -1;
    renderMusicToNow();
    return double(playing.rendered) * 1000.0 / musicSampleRate;
}

void setMusicGiveUp(int (*)()) {}  // nothing here waits
void releaseMusic() {}             // it plays by its caller's clock, which the warm-up does not move

// The walk: a scout renders ahead in blocks and a follower, the same module loaded again, renders
// one frame at a time only across the blocks in which the scout saw the row change. The player moves
// to a new row when it renders that row's first frame, so the position read after each single frame
// is the row that frame belongs to: every row start is exact to the audio frame, at a fraction of the
// cost of walking every frame alone.
static std::vector<rowstart> walk(const char* path, const char** why, int stopOrder, double capSeconds) {
    openmpt_module* scout = loadModule(path, why);
    if (!scout) return {};
    openmpt_module* follower = loadModule(path, why);
    if (!follower) {
        openmpt_module_destroy(scout);
        return {};
    }
    const int blockFrames = 256;
    static float scratch[2 * blockFrames];
    const int64_t capFrames = int64_t(capSeconds * musicSampleRate);
    std::vector<rowstart> rows;
    int64_t scouted = 0, followed = 0;  // frames each has rendered
    int lastOrder = -1, lastRow = -1;   // the follower's position
    int scoutOrder = -1, scoutRow = -1;
    bool ended = false, reached = false;
    while (!ended && !reached) {
        if (scouted >= capFrames) {
            *why = timelineTooLong;
            rows.clear();
            break;
        }
        int got =
            int(openmpt_module_read_interleaved_float_stereo(scout, musicSampleRate, blockFrames, scratch));
        int o = openmpt_module_get_current_order(scout), r = openmpt_module_get_current_row(scout);
        bool moved = got < blockFrames || o != scoutOrder || r != scoutRow || scouted == 0;
        scouted += got;
        scoutOrder = o;
        scoutRow = r;
        if (!moved) continue;
        // The follower catches up to this block's start in one read, then goes frame by frame.
        int64_t blockStart = scouted - got;
        while (followed < blockStart) {
            int n = blockStart - followed < blockFrames ? int(blockStart - followed) : blockFrames;
            int caught =
                int(openmpt_module_read_interleaved_float_stereo(follower, musicSampleRate, n, scratch));
            followed += caught;
            if (caught < n) break;  // cannot happen: the follower plays what the scout played
        }
        while (followed < scouted) {
            if (openmpt_module_read_interleaved_float_stereo(follower, musicSampleRate, 1, scratch) != 1)
                break;
            int fo = openmpt_module_get_current_order(follower),
                fr = openmpt_module_get_current_row(follower);
            if (fo != lastOrder || fr != lastRow) {
                rows.push_back({double(followed) / musicSampleRate, fo, fr});
                if (fo >= stopOrder) {
                    reached = true;
                    break;
                }
            }
            lastOrder = fo;
            lastRow = fr;
            followed++;
        }
        if (got < blockFrames && !reached) {
            rows.push_back({double(scouted) / musicSampleRate, -1, -1});
            ended = true;
        }
    }
    openmpt_module_destroy(scout);
    openmpt_module_destroy(follower);
    return rows;
}

std::vector<rowstart> moduleTimeline(const char* path, const char** why) {
    return walk(path, why, 1 << 30, timelineCapSeconds);
}

std::vector<rowstart> showTimeline(const char* path, const char** why, double capSeconds) {
    return walk(path, why, showEndOrder, capSeconds);
}
