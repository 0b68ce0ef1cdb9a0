// The sound server's own latency for this process's playback stream, where the server can be asked:
// PulseAudio, or PipeWire's PulseAudio service. SDL keeps its stream to itself, so a connection of
// ours asks the server every 200 ms for the sink inputs of this process and takes what the stream
// holds plus the sink's latency: how long a frame handed to the server waits before it leaves.
#pragma once

#include <cstdint>

// Starts asking (on a thread of libpulse's own); does nothing when no server answers.
void startServerLatency();
// Stops asking and closes the connection; the latency is unknown again.
void stopServerLatency();
// The latest answer in microseconds; -1 while none has come (or the server cannot be asked).
int64_t serverLatencyUs();
