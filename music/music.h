// The music: one XM module played from order 0 row 0, and the position of the music being heard.
//
// Three implementations, chosen when linking: live (libopenmpt on SDL's audio thread, the position
// of what leaves the speakers), offline (rendered in lockstep with the caller's clock, for
// deterministic runs) and scripted (tests set the position). The music takes what it needs from its
// caller, the module's path and a clock, and reports failure to it: nothing here prints or exits.
#pragma once

// Starts the module at modulePath playing. clockMs is the caller's clock in milliseconds with their
// fraction: the offline backend renders the music up to its time at every position query, the live
// one plays by the sound device's own clock. Returns null, or the line to print when the music
// cannot start: "Error initializing output device." for the device, "::" and the reason for the
// module ("::File not found", "::Unknown file format", "::Error loading file", "::Not enough memory ").
const char* startMusic(const char* modulePath, double (*clockMs)());
// The exact inverse: playback stopped, the device closed (the audio thread has left the player),
// the module released, the position back to -1. Does nothing when the music is not playing.
void stopMusic();
// Order and row of the music heard now; -1 before playback starts.
int musicOrder();
int musicRow();
// Nonzero once the heard position has passed the end of the module.
int musicEnded();
// Milliseconds of music heard since playback started, with their fraction; -1 while nothing is
// heard yet. The live backend's stops when the sound device starves or the process is stopped.
double musicHeardMs();
// Where the show ends: one rule for the show and every tool command. At the first row heard whose
// order is showEndOrder or more (a module may jump over 15 to a later order), or at the module's end;
// a module that gets to neither is ended once showMusicCapSeconds of it have been heard (the tools
// walk a module's timeline first, up to the same cap, and refuse one that plays that long).
const int showEndOrder = 15;
const double showMusicCapSeconds = 1200;  // 20 minutes of music: the show itself plays under two
inline bool showIsOver(int order, int ended, double heardMs) {
    return order >= showEndOrder || ended != 0 || heardMs >= showMusicCapSeconds * 1000;
}

// While held (set before startMusic), startMusic makes the music ready without starting it: the
// device open (where there is one) and the module loaded, every failure reported as ever; releasing
// it starts the music. The show holds it over its warm-up, so that a music that cannot start is
// known before anything is shown. The offline and scripted music, which play by their caller's
// clock, start as ever.
void holdMusic(int held);
// The show's warm-up draws a few frames at positions of its own before the music starts: while an
// order of 0 or more is set here, musicOrder and musicRow answer it and musicEnded 0, in every
// backend and whatever the music does; an order of -1 gives them back to the music.
void setRehearsalPosition(int order, int row);
// The live backend opens the sound device on a helper thread and waits for it a few seconds at
// most ("Error initializing output device." after that); meanwhile it calls test about every 10 ms
// on the calling thread, and once test answers nonzero startMusic leaves at once and returns ""
// (nothing to print: the caller was asked to end). Null for no test; the other backends ignore it.
void setMusicGiveUp(int (*test)());
