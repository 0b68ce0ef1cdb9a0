// Live music backend: libopenmpt mixed on SDL's audio thread (44100 Hz stereo), and the position of
// the music being heard.
//
// The callback renders its buffer in sub-blocks of 256 frames and publishes the position at the start
// of each into the heard ring, then stamps the device clock: the frames handed so far, and how many
// of them wait ahead of the output (the buffer just rendered, of the size SDL obtained, and before
// it what the sound server holds plus its sink's latency, where the server can be asked, or one
// more buffer where it cannot). The main thread never calls the player:
// musicOrder and musicRow look up the frame now at the output. stopMusic closes the device, which
// waits for a callback under way to return, before the module is released.
//
// A sound device can take long to open, or never (a sound server that does not answer, a driver
// writing into a pipe nobody reads): it is opened on a helper thread, and startMusic waits for it at
// most deviceOpenDeadlineMs, asking the give-up test every 10 ms meanwhile. A helper left waiting
// closes whatever it opens late by itself.
#include "music/heard.h"
#include "music/live.h"
#include "music/module.h"
#include "music/music.h"
#include "music/rehearsal.h"
#include "music/serverlatency.h"

#include <SDL.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>
#include <time.h>

static const int subBlockFrames = 256;
// 2048 frames, about 46 ms per callback. Through a sound server the buffer SDL asks for is also the
// latency the server aims at, so with 512 (11.6 ms) a mixing thread kept waiting by a busy machine
// (software GL fills every core) missed its turn: the server played silence and the music fell
// behind, up to 2.4 s in 40 s of orders 5 to 8 here. With 2048 it keeps time. The picture follows the
// music heard, so the longer buffer only moves the heard position further behind the mixed one.
static const int deviceBufferFrames = 2048;

// What the program asked for before startMusic; kept from run to run.
static int startOrder = 0;
static int (*giveUp)() = nullptr;
static std::string failure;  // the line startMusic returns when the module cannot be played

// Everything a playing module holds: startMusic fills it, stopMusic gives back what it holds and
// resets it as a whole.
struct playback {
    openmpt_module* module = nullptr;  // touched by the callback only, once playing
    SDL_AudioDeviceID device = 0;
    int bufferFrames = deviceBufferFrames;  // of the device, as SDL obtained it
    int64_t framesRendered = 0;             // callback only
    int moduleStopped = 0;                  // callback only: the module has stopped
    int lastOrder = 0, lastRow = 0;         // callback only
};
static playback playing;
// What the callback hands the main thread, lock-free; each is emptied by its own reset (resetRing,
// resetClock), with the rest of the playback.
static heardring ring;
static heardclock deviceClock;

static const int deviceOpenDeadlineMs = 5000;  // a device that answers at all does within a second

// The device being opened, shared by startMusic and its helper thread under the lock.
struct deviceopening {
    std::mutex lock;
    std::condition_variable finished;
    bool running = false;    // a helper is at work (it may outlive a startMusic that left it)
    bool done = false;       // it has finished: device, or 0 for a device that would not open
    bool abandoned = false;  // startMusic stopped waiting: the helper gives back what it got
    SDL_AudioSpec want = {}, have = {};
    SDL_AudioDeviceID device = 0;
};
static deviceopening opening;

void setLiveStartOrder(int order) { startOrder = order; }
void setMusicGiveUp(int (*test)()) { giveUp = test; }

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
        if (!playing.moduleStopped) {
            playing.lastOrder = openmpt_module_get_current_order(playing.module);
            playing.lastRow = openmpt_module_get_current_row(playing.module);
            publishPosition(ring, playing.framesRendered, playing.lastOrder, playing.lastRow, 0);
            got =
                int(openmpt_module_read_interleaved_float_stereo(playing.module, musicSampleRate, n, block));
            if (got < n) {
                playing.moduleStopped = 1;
                publishPosition(ring, playing.framesRendered + got, playing.lastOrder, playing.lastRow, 1);
            }
        }
        for (int i = 2 * got; i < 2 * n; i++) block[i] = 0.0f;  // silence after the end
        playing.framesRendered += n;
        done += n;
    }
    // This block goes to the device once the callback returns. Ahead of it wait what the sound
    // server holds and its sink's latency, where the server says (a sound server buffers more than
    // SDL asked for); elsewhere one buffer, the one now playing.
    int64_t serverUs = serverLatencyUs();
    int64_t waiting = serverUs >= 0 ? serverUs * musicSampleRate / 1000000 : int64_t(playing.bufferFrames);
    stampDevice(deviceClock, playing.framesRendered, int64_t(playing.bufferFrames) + waiting, monotonicNs());
}

static heardposition heardNow() {
    if (!playing.module) return {0, -1, -1, 0};
    int64_t frame = frameAtOutput(deviceClock, monotonicNs(), musicSampleRate);
    return positionAtFrame(ring, frame);
}

// The helper thread: SDL's audio and the device, opened paused (the callback waits for the module).
static void* openDevice(void*) {
    SDL_AudioDeviceID d = 0;
    SDL_AudioSpec have = {};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        d = SDL_OpenAudioDevice(nullptr, 0, &opening.want, &have, 0);  // SDL converts if the device differs
        if (d == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::mutex> hold(opening.lock);
    if (opening.abandoned) {  // nobody waits for it any more
        if (d != 0) {
            SDL_CloseAudioDevice(d);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        opening.running = false;
        return nullptr;
    }
    opening.device = d;
    opening.have = have;
    opening.done = true;
    opening.finished.notify_all();
    return nullptr;
}

// Opens the device on the helper and waits for it; -1 when the caller gave up meanwhile.
static SDL_AudioDeviceID openDeviceInTime() {
    std::unique_lock<std::mutex> hold(opening.lock);
    if (opening.running) return 0;  // an earlier device is still opening: this one cannot
    opening.want = {};
    opening.want.freq = musicSampleRate;
    opening.want.format = AUDIO_F32SYS;
    opening.want.channels = 2;
    opening.want.samples = deviceBufferFrames;
    opening.want.callback = mix;
    opening.running = true;
    opening.done = opening.abandoned = false;
    opening.device = 0;
    pthread_t helper;
    if (pthread_create(&helper, nullptr, openDevice, nullptr) != 0) {
        opening.running = false;
        return 0;
    }
    pthread_detach(helper);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deviceOpenDeadlineMs);
    bool leave = false;
    while (!opening.done) {
        opening.finished.wait_for(hold, std::chrono::milliseconds(10));
        if (opening.done) break;
        hold.unlock();  // the give-up test polls the window: not under the lock
        leave = giveUp && giveUp();
        hold.lock();
        if (opening.done) break;
        if (leave || std::chrono::steady_clock::now() >= deadline) {
            opening.abandoned = true;  // the helper gives back what it gets, whenever it gets it
            return leave ? SDL_AudioDeviceID(-1) : 0;
        }
    }
    opening.running = false;
    playing.bufferFrames = opening.have.samples;
    return opening.device;
}

const char* startMusic(const char* modulePath, double (*)()) {
    // The device's own clock paces the music; the caller's is not needed.
    static const char* const deviceFailure = "Error initializing output device.";
    SDL_AudioDeviceID opened = openDeviceInTime();
    if (opened == SDL_AudioDeviceID(-1)) return "";  // asked to end: nothing to say
    if (opened == 0) return deviceFailure;
    playing.device = opened;

    const char* why = "";
    openmpt_module* module = loadModule(modulePath, &why);
    if (!module) {
        stopMusic();
        failure = std::string("::") + why;
        return failure.c_str();
    }
    if (startOrder > 0) openmpt_module_set_position_order_row(module, startOrder, 0);
    playing.module = module;  // set before the device runs the callback
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "pulseaudio") == 0) startServerLatency();
    SDL_PauseAudioDevice(playing.device, 0);
    return nullptr;
}

void stopMusic() {
    stopServerLatency();
    if (playing.device != 0) {
        SDL_CloseAudioDevice(playing.device);  // returns once no callback runs any more
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (playing.module) openmpt_module_destroy(playing.module);
    playing = playback();
    resetRing(ring);
    resetClock(deviceClock);
}

double musicHeardMs() {
    if (!playing.module) return -1;
    int64_t frame = frameAtOutput(deviceClock, monotonicNs(), musicSampleRate);
    return frame < 0 ? -1 : double(frame) * 1000.0 / musicSampleRate;
}

int musicOrder() { return rehearsing.order >= 0 ? rehearsing.order : heardNow().order; }
int musicRow() { return rehearsing.order >= 0 ? rehearsing.row : heardNow().row; }
int musicEnded() { return rehearsing.order >= 0 ? 0 : heardNow().ended; }
