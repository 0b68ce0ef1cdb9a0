// The show's state: every global the show script reads or writes, declared in this one place.
//
// The names are the script's vocabulary. The plain values are defined here; the objects are defined
// beside their classes (the worlds in world/, the effect list and its circle in effects/, the tracks in
// show/). All of them have one life: startShow (show/show.h) fills them and endShow gives every one
// its start value back, so a process can run the show any number of times.
#pragma once

class circle;
class effects;
class keyframedfloat;
class world;

// Plain values, defined in state/state.cpp; each starts at the value in its comment.
extern int exitRequested;         // 0; ends the main loop: set by Escape, a mouse button, order 15
extern float musicStartMs;        // 0; the clock's reading right after playback started, moved by stalls
extern float showTime;            // 0; seconds since the music started, set once a frame
extern unsigned feedbackTexture;  // 0; the texture the feedback scene copies the frame into
extern int* onceFlags;            // null; 100 first-time flags, zero at start-up, never cleared in a run
extern float spinRate;            // 0; degrees per second of the order 9 spin
// 1; drawable pixels per picture pixel. The picture is 1024 × 768 pixels of the show's numbers; the
// drawable is (1024 s) × (768 s). Every length the script gives GL in pixels (viewports, the feedback
// texture and its copy, line widths) is multiplied by it; lengths in GL units are not.
extern float renderScale;
extern const float pulseUnit;  // 0.1171875 s: one row at 128 BPM, speed 6
const int onceFlagCount = 100;

// n picture pixels in drawable pixels, n × renderScale to the nearest whole pixel: the rounding the
// platform uses for the drawable's own size, so scaledPixels(1024) is the drawable's width.
int scaledPixels(int n);

// The worlds (world/worlds.cpp).
extern world glyphWorld;    // one body per letter, 'a' + g
extern world overlayWorld;  // the black frame drawn over every frame
extern world* sceneWorlds;  // null; five, allocated at start-up

// The effects (effects/effects.cpp).
extern effects showEffects;  // the one effect list
extern circle effectCircle;  // the ring every ring-shaped effect reshapes and draws

// The show's tracks (show/start.cpp).
extern keyframedfloat backgroundTrack;   // grey of the clear colour; start-up gives it one key, 0.7
extern keyframedfloat titleFadeTrack;    // fade of the first title word over showTime
extern keyframedfloat titleScrollTrack;  // horizontal scroll of the title words
