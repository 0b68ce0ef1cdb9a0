// Live music backend: libopenmpt mixed on SDL's audio thread (44100 Hz stereo), and the position of
// the music being heard.
//
// The callback renders its buffer in sub-blocks of 256 frames and publishes the position at the start
// of each into the heard ring, then stamps the device clock. The main thread never calls the player:
// musicOrder and musicRow look up the frame now at the output. stopMusic closes the device, which
// waits for a callback under way to return, before the module is released.
#include "music/heard.h"
#include "music/live.h"
#include "music/module.h"
#include "music/music.h"

#include <SDL.h>
#include <string>
#include <time.h>

static const int subBlockFrames = 256;
static const int deviceBufferFrames = 512;  // about 11.6 ms per callback

static openmpt_module* musicModule = nullptr;  // touched by the callback only, once playing
static SDL_AudioDeviceID device = 0;
static int bufferFrames = deviceBufferFrames;
static int64_t framesRendered = 0;  // callback only
static int moduleStopped = 0;       // callback only: the module has stopped
static int lastOrder = 0, lastRow = 0;
static heardring ring;
static heardclock deviceClock;
static int startOrder = 0;
static std::string failure;  // the line startMusic returns when the module cannot be played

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

const char* startMusic(const char* modulePath, double (*)()) {
    // The device's own clock paces the music; the caller's is not needed.
    static const char* const deviceFailure = "Error initializing output device.";
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return deviceFailure;
    SDL_AudioSpec want = {};
    want.freq = musicSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = deviceBufferFrames;
    want.callback = mix;
    SDL_AudioSpec have = {};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if the device differs
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return deviceFailure;
    }
    bufferFrames = have.samples;

    const char* why = "";
    openmpt_module* module = loadModule(modulePath, &why);
    if (!module) {
        stopMusic();
        failure = std::string("::") + why;
        return failure.c_str();
    }
    if (startOrder > 0) openmpt_module_set_position_order_row(module, startOrder, 0);
    musicModule = module;  // set before the device runs the callback
    SDL_PauseAudioDevice(device, 0);
    return nullptr;
}

void stopMusic() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);  // returns once no callback runs any more
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    device = 0;
    if (musicModule) openmpt_module_destroy(musicModule);
    musicModule = nullptr;
    bufferFrames = deviceBufferFrames;
    framesRendered = 0;
    moduleStopped = 0;
    lastOrder = lastRow = 0;
    resetRing(ring);
    resetClock(deviceClock);
}

int musicOrder() { return heardNow().order; }
int musicRow() { return heardNow().row; }
int musicEnded() { return heardNow().ended; }
