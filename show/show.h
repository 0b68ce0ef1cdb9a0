// The show director: one call per frame reads both clocks and runs the fixed show script.
//
// The script is keyed on the music heard: the title while orders 0–3 play, five scene worlds of
// two orders each (4–13), the credits in order 14, the end at order 15. Every test of the order
// or the row is its own musicOrder() / musicRow() call: the player runs on its own thread, so one
// frame may see two positions, and the script accepts that.
#pragma once

#include "anim/keyframedfloat.h"

// Draws one whole frame into the back buffer; raises exitRequested at order 15 or the module's end.
void directFrame();

// The blocks of the script, in the order directFrame tests them.
void titleBlock();       // orders 0–3
void worldZeroBlock();   // orders 4–5, sceneWorlds[0]
void worldOneBlock();    // orders 6–7, sceneWorlds[1]
void worldTwoBlock();    // orders 8–9, sceneWorlds[2]: feedback strips, spin
void worldThreeBlock();  // orders 10–11, sceneWorlds[3]
void worldFourBlock();   // orders 12–13, sceneWorlds[4]
void creditsBlock();     // order 14

// A scene's one-time set-up: true on the first call for a slot of onceFlags, which it then sets
// for the rest of the run. Slots 4–11 and 13–18 are the world scenes', 99 the title's.
bool firstTime(int slot);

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

extern float showTime;                   // seconds since the music started, this frame
extern keyframedfloat titleFadeTrack;    // fade of the first title word over showTime
extern keyframedfloat titleScrollTrack;  // horizontal scroll of the title words
extern float spinRate;                   // degrees per second of the order 9 spin
extern const float pulseUnit;            // 0.1171875 s, one row at 128 BPM speed 6
