#include "piece.h"

#include "synth.h"

namespace {

enum pieceinstrument { kick = 1, snare = 2 };

const uint8_t c4 = 49;  // note C-4: drums play at their synthesised rate

void hit(xmpattern& p, int row, int channel, int instrument, int volume) {
  xmnote& c = cellAt(p, row, channel);
  c.note = c4;
  c.instrument = uint8_t(instrument);
  c.volume = uint8_t(0x10 + volume);  // volume column 0x10–0x50: set volume 0–64
}

// Placeholder: a kick on every beat, a snare on the backbeat with accents on rows 15, 47 and 57;
// order 9 moves its first snare to row 3.
xmpattern drumPattern(int order) {
  xmpattern p = makePattern(pieceRows, pieceChannels);
  for (int row = 0; row < pieceRows; row += 4) hit(p, row, kickChannel, kick, 64);
  for (int row = 4; row < pieceRows; row += 8) hit(p, order == 9 && row == 4 ? 3 : row, snareChannel, snare, 56);
  for (int row : {15, 47, 57}) hit(p, row, snareChannel, snare, 40);
  return p;
}

xmpattern firstRows(const xmpattern& p, int rows) {
  xmpattern out = makePattern(rows, p.channels);
  for (int r = 0; r < rows; ++r)
    for (int ch = 0; ch < p.channels; ++ch) cellAt(out, r, ch) = cellAt(p, r, ch);
  return out;
}

}  // namespace

bool composePiece(const pieceoptions& options, xmmodule& module, std::string& error) {
  if (options.orders < 1 || options.orders > pieceOrders) {
    error = "orders must be 1 to " + std::to_string(pieceOrders);
    return false;
  }
  if (options.rows < 1 || options.rows > pieceRows) {
    error = "rows must be 1 to " + std::to_string(pieceRows);
    return false;
  }
  module = xmmodule{};
  module.name = "tundras";
  module.channels = pieceChannels;
  module.speed = options.fast ? fastSpeed : pieceSpeed;
  module.bpm = options.fast ? fastBpm : pieceBpm;
  module.instruments = {kickInstrument(), snareInstrument()};
  for (int order = 0; order < pieceOrders; ++order) {
    module.patterns.push_back(drumPattern(order));
  }
  for (int order = 0; order < options.orders; ++order) module.orders.push_back(uint8_t(order));
  module.patterns.resize(options.orders);
  for (xmpattern& p : module.patterns) p = firstRows(p, options.rows);
  return true;
}
