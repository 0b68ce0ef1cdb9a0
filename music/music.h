// The music: one XM module started once, and the position of the music being heard.
//
// Three implementations, chosen when linking: live (libopenmpt on SDL's audio thread, the
// position of what leaves the speakers), offline (rendered in lockstep with the virtual clock of
// the offscreen platform, for deterministic runs) and scripted (tests set the position).
#pragma once

// Loads Contents/Resources/TUNDRAS.XM below bundlePath() and starts playback at order 0 row 0.
// On failure prints "%s\n" (device) or "::%s\n" (module) on standard output and exits with 1.
void startMusic();
// Order and row of the music heard now; -1 before playback starts.
int musicOrder();
int musicRow();
// Nonzero once the heard position has passed the end of the module.
int musicEnded();
