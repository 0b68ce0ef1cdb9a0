// piece: the show's music, composed note for note, as an xmmodule ready for the XM writer.
//
// The show cuts scenes and fires its overlay cues on the module's order and row, so the form is fixed:
// 16 orders of 64-row patterns at speed 6 and 128 BPM (4 rows a beat, 16 a bar, 4 bars a pattern).
#pragma once

#include "xm.h"

#include <string>
#include <vector>

// What to write: the whole piece, or a shortened or fast copy of it for tests.
class pieceoptions {
public:
    virtual ~pieceoptions() = default;
    int orders = 16;    // the first `orders` orders, 1–16
    int rows = 64;      // the first `rows` rows of every pattern, 1–64
    bool fast = false;  // speed 1 at 255 BPM instead of speed 6 at 128 BPM
};

const int pieceOrders = 16;
const int pieceRows = 64;
const int pieceSpeed = 6;
const int pieceBpm = 128;
const int fastSpeed = 1;
const int fastBpm = 255;

// Channels of the piece.
enum piecechannel {
    kickChannel = 0,
    snareChannel = 1,  // snare and claps: a hit on every cue of the beat grid
    hatChannel = 2,    // closed and open hats (a closed hat chokes an open one)
    crashChannel = 3,
    fillChannel = 4,  // breaks, fills, layered claps and toms
    bassChannel = 5,
    padChannel = 6,  // six channels: two sets of three pad voices
    leadChannel = 12,
    echoChannel = 13,  // the lead, three rows later
    arpChannel = 14,
    arpEchoChannel = 15,
    colourChannel = 16,  // three channels: each world's own voice (bells, organ, celesta, brass), and the
                         // last chord
    percChannel = 19,    // each world's own percussion (rim, tambourine, shaker, ride)
    doubleChannel = 20,  // two channels: the lead doubled, in the climax
    pieceChannels = 22,
};

// The parts of the piece as a listener names them, each on channels of its own: the stems that are
// rendered apart through the player's mute controls to measure the mix.
enum piecepart {
    kickPart,   // the kick
    drumsPart,  // snare, claps, hats, crashes, fills
    percPart,   // each world's own percussion
    bassPart,
    padsPart,
    leadPart,   // the lead, its echo and its doublings
    pluckPart,  // the plucked arpeggio and its echo
    voicePart,  // each world's own voice
    partCount,
};
const char* partName(piecepart part);
std::vector<int> partChannels(piecepart part);
// The part that carries each world's own voice, orders 4–5 to 12–13: the bells, the organ, the celesta,
// the harbour's growling bass, the brass.
const piecepart worldVoices[5] = {voicePart, voicePart, voicePart, bassPart, voicePart};

// Instrument numbers of the piece.
enum piecesound {
    kickSound = 1,
    snareSound,
    clapSound,
    closedHatSound,
    openHatSound,
    crashSound,
    tomSound,
    bassSound,
    padSound,
    leadSound,
    pluckSound,
    bellSound,        // the lantern night (orders 4–5) only
    organSound,       // the fair (orders 6–7) only
    celestaSound,     // the snowy fir (orders 8–9) only
    growlSound,       // the harbour (orders 10–11) only
    brassSound,       // the koi pond (orders 12–13) only
    rimSound,         // the snowy fir only
    tambourineSound,  // the fair only
    shakerSound,      // the harbour only
    rideSound,        // the koi pond only
    ringSound,        // the last chord only
    soundCount = ringSound,
};
// The tonal instruments: each sounds A-4 at 440 Hz.
const piecesound tonalSounds[] = {bassSound,  padSound,     leadSound,  pluckSound, bellSound,
                                  organSound, celestaSound, growlSound, brassSound};

// The instruments, numbered as above (the first is instrument 1).
std::vector<xminstrument> pieceInstruments();

// The piece as `options` asks; false with a message in `error` for options out of range.
bool composePiece(const pieceoptions& options, xmmodule& module, std::string& error);
