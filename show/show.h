// The show director: one call per frame reads both clocks and runs the fixed show script.
//
// The script is keyed on the music heard: the title while orders 0–3 play, five scene worlds of
// two orders each (4–13), the credits in order 14, the end at order 15. Every test of the order
// or the row is its own musicOrder() / musicRow() call: the player runs on its own thread, so one
// frame may see two positions, and the script accepts that.
#pragma once

#include "state/state.h"

// Start-up, after the display is open: the projection (90° vertical, 4:3, near 0.01, far 100) and
// the GL state every scene relies on, the feedback texture, the seven worlds, the effects' window,
// the first-time flags, the background key, then the music from the module at modulePath and
// musicStartMs. Returns null, or the line to print when the music cannot start ("" when the start
// was left for an end signal or the window's close); everything else is given back by then, as by
// endShow.
const char* startShow(const char* modulePath);
// The exact inverse, before the display closes: the music stopped and its device closed, every GL
// object deleted and the GL state back to a fresh context's, every array freed, every global back to
// its start value. The next startShow runs the show afresh.
void endShow();

// Draws one whole frame into the back buffer; raises exitRequested where the show ends (showIsOver:
// order 15 or a later one heard, the module's end, 20 minutes of a module that reaches neither).
void directFrame();
// The live loop's word on its last frame: how long it took from the start of its drawing to the
// return of its present. directFrame then draws each frame for the moment it will be seen: the music
// heard plus the median of the last 9 of these, at most 50 ms, from the first of the music heard
// on. Runs that never say (the tool's, the tests') draw each frame at the music heard, as before.
void notePresented(double drawAndPresentMs);
double presentLeadMs();  // what directFrame adds now, in ms
void forgetPresented();  // endShow's: the next run starts with none
// What directFrame does once it has read the clocks: the frame of the position heard, at showTime
// (the clear colour as the previous frame's time left it).
void drawFrame();

// The warm-up, run by startShow between a first set-up of the state and its inverse: frames of every
// scene window and of every effect the cues start, drawn at positions of their own into the
// platform's small rehearsal drawable, so that the GL has made what they need (the programs behind
// its fixed function and the shaders it compiles for each state, the copy into the feedback
// texture) before the show's first frame. Each world draws only its first bodies: the states are
// theirs, and the frames cost little.
void rehearseShow();
// Where the viewer may see the show's first picture while the warm-up runs: startShow then draws the
// first frame (the title as it stands until the music is heard) before the warm-up and calls show to
// present it. Null (the default): nothing is shown until the show's own first frame.
void setFirstPicture(void (*show)());
// Whether startShow warms up (default yes; tests that start many shows may leave it out).
void setWarmUp(int on);
int warmUpWanted();

// The blocks of the script, in the order directFrame tests them.
void titleBlock();       // orders 0–3
void worldZeroBlock();   // orders 4–5, sceneWorlds[0]
void worldOneBlock();    // orders 6–7, sceneWorlds[1]
void worldTwoBlock();    // orders 8–9, sceneWorlds[2]: feedback strips, spin
void worldThreeBlock();  // orders 10–11, sceneWorlds[3]
void worldFourBlock();   // orders 12–13, sceneWorlds[4]
void creditsBlock();     // order 14

// The slots of onceFlags: one per scene with a one-time set-up (show/scenes.cpp's table, the
// title's), named for the window it runs in: Early is rows 0–29, Late rows 31 on (order 11: rows
// 0–19, 21–39 and 41 on).
enum onceslot {
    noSlot = -1,
    order4Early = 4,
    order4Late = 5,
    order5Early = 6,
    order5Late = 7,
    order6Early = 8,
    order6Late = 9,
    order7Early = 10,
    order7Late = 11,
    order10 = 13,
    order11Early = 14,
    order11Middle = 15,
    order11Late = 16,
    order12Early = 17,
    order12Late = 18,
    titleStart = 99,  // the title's first words and tracks
};
// A scene's one-time set-up: true on the first call for a slot of onceFlags, which it then sets
// for the rest of the run.
bool firstTime(onceslot slot);

// The beat cues. A cue fires on every frame its position is heard; the effect list keeps one event.
enum cueBlock { cueList, cueWorldZero, cueWorldOne, cueWorldTwo, cueWorldThree, cueWorldFour };
struct cue {
    int order;
    int row;
    int type;        // effect type
    float duration;  // seconds
    cueBlock block;  // who evaluates it: the list after the scene blocks, or a scene block
};
extern const cue cueTable[];
extern const int cueCount;  // 146
// Hands every cue of one block, in table order, whose position is heard now to triggerEffect.
void runCues(cueBlock block);
