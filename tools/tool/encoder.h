// The ffmpeg program as a video encoder: raw frames streamed to it through a pipe, H.264 out, one
// segment of a capture at a time; and the segments joined with the sound into an MP4 file. No frame
// ever touches the disk unencoded. The frames go through a writer thread with a short queue, so that
// the show draws the next frame while ffmpeg takes the last one.
//
// ffmpeg runs in a process group of its own, which the tool ends with it: on an end signal (the
// outputs' handler, tools/tool/destination.h), on a failure (abandonEncoder), and, should the tool die
// without a word, by the parent-death signal the kernel sends it. What ffmpeg says on its standard
// error is read by the tool: anything said at all (it speaks only of errors) fails the capture, as
// a status other than 0 does. ffmpeg reports some failures with status 0, such as a trailer it
// could not write for want of space, which left an MP4 without its index.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class encoder {
public:
    encoder() {}
    encoder(const encoder&) = delete;
    encoder& operator=(const encoder&) = delete;
    virtual ~encoder();  // as abandonEncoder, if neither it nor finishEncoder has run
    pid_t process = -1;
    int video = -1;  // our end of the pipe ffmpeg reads as pipe:3: RGBA frames, bottom row first
    std::atomic<bool> broken{false};  // a write failed: ffmpeg is gone
    std::thread writer;               // writes the queued frames to the video pipe
    std::mutex lock;                  // guards queue and closing
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> queue;  // frames not yet written, oldest first
    bool closing = false;
    int messages = -1;     // our end of the pipe ffmpeg's standard error goes into
    std::thread listener;  // reads it into said
    std::string said;      // what ffmpeg said, its first 4 KB
};

// Starts ffmpeg encoding frames of width × height (even) at fps frames a second, with no sound, into
// an MPEG-TS file at path (which it overwrites): one segment of a capture. x264 at its medium preset
// and constant quality 18 (the encoder spends what the picture needs), 4:2:0, with a fixed number of
// the encoder's threads, so that a segment comes out the same wherever and beside whatever it runs.
// An encoder finished is started again for the next segment. False when ffmpeg cannot be started.
bool startSegmentEncoder(encoder& e, const char* path, int fps, int width, int height);
// Queues a frame; waits while the queue is full.
void encodeFrame(encoder& e, const uint8_t* rgba, int width, int height);
// Joins the segments the concat list at listPath names, in order, into the MP4 at path without
// encoding them again, with the sound of the raw file at audioPath (interleaved stereo 32-bit floats
// at 44100 Hz) encoded as AAC at 192 kbit/s; as finishEncoder, true when ffmpeg wrote it.
bool joinSegments(const char* listPath, const char* audioPath, const char* path, std::string& why);
// Writes what is queued, closes the pipe and waits for ffmpeg; true when it wrote the file: it
// ended with status 0 and said nothing. why says what went wrong (ffmpeg's first line). A second
// call does nothing and returns false.
bool finishEncoder(encoder& e, std::string& why);
// ffmpeg and its process group killed and waited for, the pipes closed: a capture that failed.
void abandonEncoder(encoder& e);
