// piece: the show's music, composed note for note, as an xmmodule ready for the XM writer.
//
// The show cuts scenes and fires its overlay cues on the module's order and row, so the form is fixed:
// 16 orders of 64-row patterns at speed 6 and 128 BPM (4 rows a beat, 16 a bar, 4 bars a pattern).
#pragma once

#include "xm.h"

#include <string>

// What to write: the whole piece, or a shortened or fast copy of it for tests.
class pieceoptions {
public:
  virtual ~pieceoptions() = default;
  int orders = 16;     // the first `orders` orders, 1–16
  int rows = 64;       // the first `rows` rows of every pattern, 1–64
  bool fast = false;   // speed 1 at 255 BPM instead of speed 6 at 128 BPM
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
  pieceChannels = 2,
};

// The piece as `options` asks; false with a message in `error` for options out of range.
bool composePiece(const pieceoptions& options, xmmodule& module, std::string& error);
