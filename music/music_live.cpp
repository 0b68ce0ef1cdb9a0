// Live music backend: libopenmpt mixed on SDL's audio thread (44100 Hz stereo), and the position of
// the music being heard.
//
// The callback renders its buffer in sub-blocks of 256 frames and publishes the position at the start
// of each into the heard ring, then stamps the device clock. The main thread never calls the player:
// musicOrder and musicRow look up the frame now at the output. Playback is never stopped; it ends
// with the process.
#include "app/platform.h"
#include "music/heard.h"
#include "music/live.h"
#include "music/module.h"
#include "music/music.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

static const int subBlockFrames = 256;
static const int deviceBufferFrames = 512;  // about 11.6 ms per callback

static openmpt_module* musicModule = nullptr;  // touched by the callback only, once playing
static SDL_AudioDeviceID device = 0;
static int bufferFrames = deviceBufferFrames;
static int64_t framesRendered = 0;  // callback only
static int moduleStopped = 0;       // callback only: the module has stopped
static int lastOrder = 0, lastRow = 0;
// Never destroyed: the audio thread plays on while the process exits.
static heardring& ring = *new heardring;
static heardclock& deviceClock = *new heardclock;
static const char* modulePath = nullptr;
static int startOrder = 0;

void setLiveModulePath(const char* path) { modulePath = path; }
void setLiveStartOrder(int order) { startOrder = order; }

static int64_t monotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

static void mix(void*, Uint8* stream, int bytes) {
    float* out = reinterpret_cast<float*>(stream);
    int frames = bytes / int(2 * sizeof(float));
    for (int done = 0; done < frames;) {
        int n = frames - done < subBlockFrames ? frames - done : subBlockFrames;
        float* block = out + 2 * done;
        int got = 0;
        if (!moduleStopped) {
            lastOrder = openmpt_module_get_current_order(musicModule);
            lastRow = openmpt_module_get_current_row(musicModule);
            publishPosition(ring, framesRendered, lastOrder, lastRow, 0);
            got = int(openmpt_module_read_interleaved_float_stereo(musicModule, musicSampleRate, n, block));
            if (got < n) {
                moduleStopped = 1;
                publishPosition(ring, framesRendered + got, lastOrder, lastRow, 1);
            }
        }
        for (int i = 2 * got; i < 2 * n; i++) block[i] = 0.0f;  // silence after the end
        framesRendered += n;
        done += n;
    }
    // The block just handed waits behind the one now playing.
    stampDevice(deviceClock, framesRendered, 2 * int64_t(bufferFrames), monotonicNs());
}

static heardposition heardNow() {
    if (!musicModule) return {0, -1, -1, 0};
    int64_t frame = frameAtOutput(deviceClock, monotonicNs(), musicSampleRate);
    return positionAtFrame(ring, frame);
}

void startMusic() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) failMusicStart("%s\n", "Error initializing output device.");
    SDL_AudioSpec want = {};
    want.freq = musicSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = deviceBufferFrames;
    want.callback = mix;
    SDL_AudioSpec have = {};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if the device differs
    if (device == 0) failMusicStart("%s\n", "Error initializing output device.");
    bufferFrames = have.samples;

    const char* why = "";
    openmpt_module* module = nullptr;
    if (modulePath) {
        module = loadModule(modulePath, &why);
    } else {
        // The working directory stays at the module's folder for the rest of the run. The results
        // are not examined: a folder that is not there shows as a module that is not found.
        if (chdir(bundlePath()) != 0) why = "";
        if (chdir(moduleFolder) != 0) why = "";
        module = loadModule(moduleName, &why);
    }
    if (!module) failMusicStart("::%s\n", why);
    if (startOrder > 0) openmpt_module_set_position_order_row(module, startOrder, 0);
    musicModule = module;  // set before the device runs the callback
    SDL_PauseAudioDevice(device, 0);
}

int musicOrder() { return heardNow().order; }
int musicRow() { return heardNow().row; }
int musicEnded() { return heardNow().ended; }
