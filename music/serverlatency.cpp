// The sound server's latency for this process's stream, asked through libpulse's threaded main loop.
#include "music/serverlatency.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <pulse/pulseaudio.h>
#include <unistd.h>

// Polls the sound server on libpulse's own thread and hands the newest figure to other threads
// through one atomic, so a reader never waits. The loop, the context and the timer are built in
// that order; each tick sends a request and sets the next tick, and the reply arrives in
// onSinkInput. Stopping ends the thread first, then frees the rest.
static pa_threaded_mainloop* loop = nullptr;
static pa_context* context = nullptr;
static pa_time_event* timer = nullptr;
static std::atomic<int64_t> latencyUs{-1};
static const pa_usec_t askEveryUs = 200000;

// One sink input of the server: ours when its process is this one.
static void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void*) {
    if (eol || !info) return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (!pid || atol(pid) != long(getpid())) return;
    // With several streams of this process, the last one listed wins.
    latencyUs.store(int64_t(info->buffer_usec + info->sink_usec), std::memory_order_relaxed);
}

static void ask(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void*) {
    // Until the connection is ready a tick asks nothing but still sets the next one, so asking
    // begins by itself.
    if (pa_context_get_state(context) == PA_CONTEXT_READY) {
        // Giving up the reference does not cancel the request.
        if (pa_operation* o = pa_context_get_sink_input_info_list(context, onSinkInput, nullptr))
            pa_operation_unref(o);
    }
    struct timeval next;
    pa_gettimeofday(&next);
    pa_timeval_add(&next, askEveryUs);
    api->time_restart(event, &next);
}

void startServerLatency() {
    if (loop) return;
    loop = pa_threaded_mainloop_new();
    if (!loop) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    context = pa_context_new(api, "paper lantern latency");
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // Also clears up a half-built start, since each step there tests its own pointer.
        stopServerLatency();
        return;
    }
    struct timeval first;
    pa_gettimeofday(&first);
    // The first tick comes after 200000 / 4 = 50000 microseconds.
    pa_timeval_add(&first, askEveryUs / 4);
    timer = api->time_new(api, &first, ask, nullptr);
    if (pa_threaded_mainloop_start(loop) < 0) stopServerLatency();
}

void stopServerLatency() {
    if (loop) pa_threaded_mainloop_stop(loop);  // joins libpulse's thread: nothing runs after this
    if (timer && loop) pa_threaded_mainloop_get_api(loop)->time_free(timer);
    timer = nullptr;
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    context = nullptr;
    if (loop) pa_threaded_mainloop_free(loop);
    loop = nullptr;
    latencyUs.store(-1, std::memory_order_relaxed);
}

int64_t serverLatencyUs() { return latencyUs.load(std::memory_order_relaxed); }
