// A deterministic run of the show on the headless backends: frame n is drawn at n / fps seconds of
// the virtual clock, with the music rendered in lockstep up to that moment, so the same run twice
// gives the same frames and the same audio.
//
//   if (int status = beginRun(command, given, path, 60)) return status;
//   runFrames(hooks);   // the frame sink and audio sink see every frame and sample of the show
//   endRun();
#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "music/offline.h"
#include "platform/offscreen.h"
#include "progress.h"

// Opens the offscreen display at the size's scale and starts the show on the module at path, as the
// program does, without its greeting; the frame sink then sees frames of the size. Returns 0, or
// the command's status after its one line on standard error (refuseModule's for a module that
// cannot be played; 1 when there is no offscreen GL, or none of that size).
int beginRun(const command& c, const char* givenModule, const std::string& path, int fps,
             const framesize& size = framesize());
// The show's end and the display closed, back at scale 1: the next beginRun starts afresh.
void endRun();

// What a run does around each frame; every hook may be null. Frames count from 0.
struct framehooks {
    // Before the frame is drawn; false ends the run there (a capture whose output failed).
    bool (*before)(int frame, void* user) = nullptr;
    // The frame drawn, when it is the show's, before it is presented (to the frame sink, if one is set).
    void (*shown)(int frame, void* user) = nullptr;
    // The frame presented.
    void (*presented)(int frame, void* user) = nullptr;
    void* user = nullptr;
};
// Draws the show frame by frame until a frame hears the end (order 15, or the module over). That
// frame is drawn, since it is what ends the show, but it is not the show's: it is neither handed to
// shown nor presented. Returns the frames presented.
int runFrames(const framehooks& hooks);

// The show's sound as a run at fps renders it, without its pictures: the music in lockstep with the
// virtual times of frames 0 to `frames` (the frame that hears the end, which renders up to its own
// time), handed to the audio sink in the same pieces. False when the module cannot be played.
bool renderShowAudio(const std::string& path, int fps, int frames);

// When the show ends, in seconds of playback: the first row of order 15, or the module's end.
double showEndSeconds(const std::vector<rowstart>& timeline);
// The frames of a run at fps before the one that hears the end: the show as a viewer sees it.
int showFrames(const std::vector<rowstart>& timeline, int fps);

// Runs the show (after beginRun) up to the last of the wanted frames, sorted, handing each of them
// to the sink; stops early at the show's end. Returns how many were handed over. With a bar, the
// frames run up to the last wanted one show on it (startProgress and endProgress are the caller's).
int runToFrames(const std::vector<int>& wanted, frameSink sink, void* user, progress* bar = nullptr);
