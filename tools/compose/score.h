// score: how the composer writes music into patterns — cells, phrases, chords — and the parts
// (drums, bass, pads, arpeggio, lead) that the sections of the piece are made of.
#pragma once

#include "piece.h"
#include "xm.h"

#include <string>
#include <vector>

const uint8_t keyOffNote = 97;
const uint8_t drumNote = 49;  // C-4: drums play at their synthesised rate

// A note number from a name such as "A-4" or "C#5"; 0 when the name is not a note.
uint8_t noteOf(const std::string& name);

void play(xmpattern& p, int row, int channel, uint8_t note, int instrument, int volume);
void keyOff(xmpattern& p, int row, int channel);
void setEffect(xmpattern& p, int row, int channel, uint8_t effect, uint8_t param);

// A chord of a bar: its bass root and the three notes of the pads, lowest first.
class chord {
public:
    virtual ~chord() = default;
    uint8_t root = 0;
    uint8_t voices[3] = {};
};
// A chord from names: chordOf("A-1", "A-3 C-4 E-4"); an empty chord when a name is not a note.
chord chordOf(const char* root, const char* voices);

// A melody as text: notes with their length in rows ("E-5:6"), rests ("---:2"), and bar lines ("|")
// that must fall on a multiple of 16 rows.
class phrasenote {
public:
    virtual ~phrasenote() = default;
    int row = 0;
    int length = 0;
    uint8_t note = 0;  // 0 for a rest
};
// The notes of `text`; false with a message when a token is not a note or a bar line is misplaced.
bool parsePhrase(const std::string& text, std::vector<phrasenote>& notes, std::string& error);

// How a section plays: one value per part, chosen from the styles each part knows. Each world has a
// drum style of its own, and a voice and a percussion sound that no other world uses.
enum drumstyle {
    drumsNone,
    drumsHit,
    drumsIntroHats,
    drumsIntroKick,
    drumsIntroFull,
    drumsLantern,  // orders 4–5: four on the floor, closed hats, snare backbeat
    drumsFair,     // orders 6–7: oom-pah kick, tambourine, claps on the backbeat
    drumsSnow,     // orders 8–9: half time, rims, soft snare, no hats
    drumsHarbour,  // orders 10–11: driving kick, shaker sixteenths, snare and clap
    drumsKoi,      // orders 12–13: kick with sixteenth pickups, ride, snare rolls
    drumsOutro
};
enum bassstyle {
    bassNone,
    bassHeld,
    bassOffbeat,  // the root on the bar, its octave on the off-beats
    bassOompah,   // root and fifth on beats one and three
    bassSub,      // long low notes with the half-time kick
    bassGrowl,    // the harbour's rolling sixteenths on its own sound, from the root up
    bassDrive,    // eighths in octaves
    bassStab
};
enum arpstyle {
    arpNone,
    arpQuarters,
    arpEighths,
    arpWideEighths,
    arpSixteenths,
    arpDotted,
    arpPing,
    arpClimb
};
enum colourstyle {
    colourNone,
    colourBells,    // lantern bells chiming the chord
    colourOrgan,    // the fair organ's chords on the "pah"
    colourCelesta,  // a celesta falling through the chord
    colourBrass,    // brass stabs, the climax
    colourRing      // the last chord, struck on row 40 and ringing to the end
};

// The lead doubled on a channel of its own: every note `shift` semitones away on `sound`.
class doubling {
public:
    int sound = 0;  // 0 for none
    int shift = 0;
    int volume = 0;
};

// One order of the piece.
class section {
public:
    virtual ~section() = default;
    int order = 0;
    chord bars[4];
    drumstyle drums = drumsNone;
    bassstyle bass = bassNone;
    arpstyle arp = arpNone;
    int arpVolume = 0;
    int arpBars = 0xF;  // bit b set: the arpeggio plays in bar b
    colourstyle colour = colourNone;
    int colourVolume = 0;
    int padVolume = 0;
    int padShift = -12;     // semitones from the written voicing: most worlds keep the pads under the lead
    int bassLevel = 0;      // added to the volume of every bass note
    const char* lead = "";  // phrase of the lead, empty for none
    int leadVolume = 0;
    doubling doubles[2];    // on doubleChannel and the one after it
    int breakdownRow = 64;  // from this row on kick, bass, hats and percussion rest: the breakdown
    int quietVolume = 0;    // the lead's and the pads' volume in the breakdown, until the build of row 48
    int endRow = 64;        // every part but the last chord is let go by this row
};

// The sections of orders 0–15, in order.
const std::vector<section>& pieceSections();

void writeDrums(xmpattern& p, const section& s);
void writeBass(xmpattern& p, const section& s);
// Pads alternate between two sets of three channels so that each chord rings out while the next
// swells. The state carries from one order to the next.
class padstate {
public:
    virtual ~padstate() = default;
    chord sounding;  // empty when the pads are silent
    int set = 1;     // the set of channels that holds `sounding`
};
void writePads(xmpattern& p, const section& s, padstate& state);
void writeArp(xmpattern& p, const section& s);
void writeColour(xmpattern& p, const section& s);
bool writeLead(xmpattern& p, const section& s, std::string& error);
// Every note of `from` again on `to`, `delay` rows later (carried into the next pattern), at
// `volumePercent` of its volume and at `panning`, with the effects (vibrato) that follow it.
void writeEcho(std::vector<xmpattern>& patterns, int from, int to, int delay, int volumePercent,
               uint8_t panning);
