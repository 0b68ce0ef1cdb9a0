// Where the commands write: files and folders, written whole or not at all.
//
// A file the tool writes (a video, a sheet, a still, a listing, marks) is written under a temporary
// name in the folder it goes to, ".NAME.part-XXXXXX", and renamed to NAME only once it is complete:
// its last write, flush and close succeeded. A frames folder likewise, as a temporary folder beside
// it. On a failure the temporary is removed, with the folders made for it, and the command says why
// in one line. On an end signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) the handler removes it, kills the
// child processes the tool started, says so in one line and ends the tool by that signal.
//
// A FIFO, a terminal or another character device named as an output file is written straight
// through, with no temporary: opened without waiting, so a FIFO nobody reads is refused, not waited
// on. A video (which ffmpeg goes back into at its end) is refused there.
//
// The handler runs on the main thread: the tool's other threads start with the end signals blocked
// (startQuietThread), and Mesa blocks them in its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <thread>

#include "commands.h"

class destination {
public:
    destination() {}
    destination(const destination&) = delete;
    destination& operator=(const destination&) = delete;
    virtual ~destination();  // discards it, if it is neither finished nor discarded yet

    std::string path;      // the name asked for
    std::string target;    // where it goes: path, or the file or folder path's links lead to
    std::string written;   // the name written until it is finished: the temporary, or path itself
    bool folder = false;   // a frames folder
    bool through = false;  // a device or FIFO written straight through
    FILE* file = nullptr;  // the stream of an output file opened by openOutputFile
    std::string replaced;  // a frames folder: the earlier capture moved aside, removed once replaced
    std::string madeIn;    // the deepest folder made for it: it and madeLevels - 1 above it are
    int madeLevels = 0;    // removed when it is discarded (those then empty)
    int slot = -1;         // its entry in the end signals' table; -1 once finished or discarded
};

// Installs the end signals' handler (paperlantern-tool's main, first); command names the lines it says.
void handleEndSignals(const char* commandName);

// Opens an output file at path for writing with o.file. Null, or why it cannot be written (one
// phrase: the line is "cannot write PATH (WHY)").
const char* openOutputFile(destination& o, const char* path);
// A temporary for a program of ours to write in its place (ffmpeg), made empty: the file at path
// once finished. Only a file will do (a new one, or one to replace).
const char* reserveOutputFile(destination& o, const char* path);
// A temporary folder to fill, the folder at path once finished, made with its missing parents. An
// existing folder is replaced only when it is empty or holds what a capture writes (NNNNNN.png and
// audio.wav) and nothing else.
const char* openOutputFolder(destination& o, const char* path);
// A folder of outputs of their own (still's), made with its missing parents unless it is one already.
// The folders made are removed again on discardOutput when nothing was written into them.
const char* makeOutputFolder(destination& o, const char* path);
// Done: the stream flushed, synced and closed, the temporary renamed to its name (an earlier frames
// folder then removed). Null, or why it failed; the temporary is then removed as by discardOutput.
const char* completeOutput(destination& o);
// The temporary removed, and the folders made for it (those now empty).
void discardOutput(destination& o);

// A PNG picture (tools/png/pngfile.h) written whole at path, or not at all: null, or why not.
const char* writePicture(const char* path, const uint8_t* pixels, int channels, int width, int height,
                         bool bottomUp, int level);
// The same into an output file opened earlier, which it then completes.
const char* writePicture(destination& o, const uint8_t* pixels, int channels, int width, int height,
                         bool bottomUp, int level);

// The process group of a child the tool started (ffmpeg, its leader): killed by the end signals'
// handler. 0: none any more.
void endWithTool(pid_t group);

// A thread that runs with the end signals blocked, so that they reach the main thread.
template <typename function, typename... arguments>
std::thread startQuietThread(function&& f, arguments&&... a);
// The end signals blocked on the calling thread, and back as they were.
void holdEndSignals();
void releaseEndSignals();

template <typename function, typename... arguments>
std::thread startQuietThread(function&& f, arguments&&... a) {
    holdEndSignals();
    std::thread t(std::forward<function>(f), std::forward<arguments>(a)...);
    releaseEndSignals();
    return t;
}
