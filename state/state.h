// The show's state: every global the show script reads or writes, declared in this one place.
//
// The names are the script's vocabulary. Each is a field of one struct of its owner, which starts
// at the values given here and is reset as a whole: the plain values (state/state.cpp), the worlds
// (world/worlds.cpp), the effects (effects/effects.cpp) and the show's tracks (show/start.cpp).
// startShow (show/show.h) fills them; endShow gives back what they hold in GL, then resets every
// struct, so a process can run the show any number of times.
#pragma once

#include <array>

#include "primitives/glname.h"

class circle;
class effects;
class keyframedfloat;
class world;

const int onceFlagCount = 100;
const int sceneWorldCount = 5;

// Plain values; each starts at the value in its comment.
extern int& exitRequested;            // 0; ends the main loop: set by Escape, a mouse button, order 15
extern float& musicStartMs;           // 0; the clock's reading right after playback started, moved by stalls
extern float& showTime;               // 0; seconds since the music started, set once a frame
extern texturename& feedbackTexture;  // none; the texture the feedback scene copies the frame into
// All 0: first-time flags, one slot per scene's one-time set-up (show/show.h names them), never
// cleared in a run.
extern std::array<int, onceFlagCount>& onceFlags;
extern float& spinRate;  // 0; degrees per second of the order 9 spin
// 1; drawable pixels per picture pixel. The picture is 1024 × 768 pixels of the show's numbers; the
// drawable is (1024 s) × (768 s). Every length the script gives GL in pixels (viewports, the feedback
// texture and its copy, line widths) is multiplied by it; lengths in GL units are not.
extern float& renderScale;
// Every plain value back to its start.
void resetValues();

extern const float pulseUnit;  // 0.1171875 s: one row at 128 BPM, speed 6

// n picture pixels in drawable pixels, n × renderScale to the nearest whole pixel: the rounding the
// platform uses for the drawable's own size, so scaledPixels(1024) is the drawable's width.
int scaledPixels(int n);

// The worlds (world/worlds.cpp), constructed empty before the program's entry, loaded at start-up.
extern world& glyphWorld;                                // one body per letter, 'a' + g
extern world& overlayWorld;                              // the black frame drawn over every frame
extern std::array<world, sceneWorldCount>& sceneWorlds;  // the five scene worlds, in load order
void resetWorlds();

// The effects (effects/effects.cpp).
extern effects& showEffects;  // the one effect list
extern circle& effectCircle;  // the ring every ring-shaped effect reshapes and draws
void resetEffects();

// The show's tracks (show/start.cpp).
extern keyframedfloat& backgroundTrack;   // grey of the clear colour; start-up gives it one key, 0.7
extern keyframedfloat& titleFadeTrack;    // fade of the first title word over showTime
extern keyframedfloat& titleScrollTrack;  // horizontal scroll of the title words
