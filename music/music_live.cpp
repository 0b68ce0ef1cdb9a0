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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static const int subBlockFrames = 256;
// 4096 frames, about 93 ms per callback. Through a sound server the buffer SDL asks for is also the
// latency the server aims at, and the most the mixing thread may be late by before the server runs
// dry and plays silence. With 512 (11.6 ms) the music fell up to 2.4 s behind in 40 s of orders 5 to
// 8 on a machine whose cores software GL keeps busy; with 2048 (46 ms) and four busy processes on the
// show's two cores the server still ran dry 2 to 13 times in 30 s, the mixing thread real-time or
// not (the server's own requests for more were late); with 4096 and the thread real-time, never in
// those runs (without it 3 or 4 times, of up to 170 ms). The picture follows the music heard, and is
// drawn ahead for its draw and present, so the longer buffer only moves the heard position further
// behind the mixed one.
static const int deviceBufferFrames = 4096;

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
    bool raised = false;                    // callback only: its thread's priority has been set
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

// The mixing thread, the first time it mixes: a real-time thread (round robin at priority 4, just
// below the 5 PulseAudio takes for its own), or where the system does not allow that, the best nice
// it allows. SDL asks for its time-critical priority itself, which on Linux only tries
// a nice of -20 or RealtimeKit. At the default priority four busy processes on the show's cores kept
// the thread waiting past its buffer, and the server played silence: 2 to 20 gaps of 11.6 to 35 ms
// in 30 s of orders 4 and 5.
static void raise(pid_t thread) {
    sched_param realtime = {};
    realtime.sched_priority = 4;
    if (sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &realtime) == 0) return;
    for (int nice = -11; nice < 0; nice++)  // PulseAudio's own nice, or as near as allowed
        if (setpriority(PRIO_PROCESS, id_t(thread), nice) == 0) return;
}

// With it the thread of SDL's PulseAudio driver that carries the stream to the server and the
// server's requests for more back ("threaded-ml", libpulse's threaded main loop): the mixing thread
// waits for those, and with it at the default priority the server still ran dry now and then.
static void raiseMixingThreads() {
    raise(pid_t(syscall(SYS_gettid)));
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (dirent* t = readdir(tasks)) {
        char path[300], name[32] = "";
        std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", t->d_name);
        if (FILE* comm = std::fopen(path, "re")) {
            if (std::fgets(name, sizeof name, comm) && std::strncmp(name, "threaded-ml", 11) == 0)
                raise(pid_t(std::atoi(t->d_name)));
            std::fclose(comm);
        }
    }
    closedir(tasks);
}

static void mix(void*, Uint8* stream, int bytes) {
    if (!playing.raised) {
        raiseMixingThreads();
        playing.raised = true;
    }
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
    // SDL's mixing thread asks for the time-critical priority: round robin, where RealtimeKit grants
    // it (the callback's raiseMixingThread makes sure where the system allows it directly).
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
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
    if (!musicHeld) SDL_PauseAudioDevice(playing.device, 0);
    return nullptr;
}

void releaseMusic() {
    if (playing.device != 0) SDL_PauseAudioDevice(playing.device, 0);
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
