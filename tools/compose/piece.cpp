/*
 * Builds the tune as a list of full-length patterns, one per section, then packs the requested
 * part of it into an xmmodule. The section writers fill the cells first, and the echoes are
 * derived from the finished patterns afterwards. Shortening happens last, so a test copy holds the
 * same notes as the start of the whole piece. Part names and channel lists serve code that renders
 * or reports on the parts separately.
 */
#include "piece.h"

#include "score.h"
#include "synth.h"

namespace {

// Copies cell by cell into a new pattern, so `rows` may not exceed the rows of `p`; composePiece
// checks the range before it calls.
xmpattern firstRows(const xmpattern& p, int rows) {
    xmpattern out = makePattern(rows, p.channels);
    for (int r = 0; r < rows; ++r)
        for (int ch = 0; ch < p.channels; ++ch) cellAt(out, r, ch) = cellAt(p, r, ch);
    return out;
}

// Returns false so that a caller can set the message and leave in one statement.
bool refuse(std::string& error, const std::string& message) {
    error = message;
    return false;
}

}  // namespace

// The names stand in the order of piecepart; a value outside it, partCount included, gives an
// empty string.
const char* partName(piecepart part) {
    static const char* names[partCount] = {"kick", "drums", "perc", "bass", "pads", "lead", "pluck", "voice"};
    return part >= 0 && part < partCount ? names[part] : "";
}

std::vector<int> partChannels(piecepart part) {
    switch (part) {
    case kickPart: return {kickChannel};
    case drumsPart: return {snareChannel, hatChannel, crashChannel, fillChannel};
    case percPart: return {percChannel};
    case bassPart: return {bassChannel};
    case padsPart:
        return {padChannel, padChannel + 1, padChannel + 2, padChannel + 3, padChannel + 4, padChannel + 5};
    case leadPart: return {leadChannel, echoChannel, doubleChannel, doubleChannel + 1};
    case pluckPart: return {arpChannel, arpEchoChannel};
    case voicePart: return {colourChannel, colourChannel + 1, colourChannel + 2};
    default: return {};
    }
}

// Position decides the instrument number: synthKick() at index 0 is kickSound = 1, and
// synthRing(), the 21st, is ringSound. Insert here and in piecesound together.
std::vector<xminstrument> pieceInstruments() {
    return {synthKick(),   synthSnare(),   synthClap(),  synthClosedHat(), synthOpenHat(), synthCrash(),
            synthTom(),    synthBass(),    synthPad(),   synthLead(),      synthPluck(),   synthBell(),
            synthOrgan(),  synthCelesta(), synthGrowl(), synthBrass(),     synthRim(),     synthTambourine(),
            synthShaker(), synthRide(),    synthRing()};
}

bool composePiece(const pieceoptions& options, xmmodule& module, std::string& error) {
    if (options.orders < 1 || options.orders > pieceOrders)
        return refuse(error, "orders must be 1 to " + std::to_string(pieceOrders));
    if (options.rows < 1 || options.rows > pieceRows)
        return refuse(error, "rows must be 1 to " + std::to_string(pieceRows));

    std::vector<xmpattern> patterns;
    // Lives outside the loop so that one state is handed to writePads for section after section.
    padstate pads;
    for (const section& s : pieceSections()) {
        xmpattern p = makePattern(pieceRows, pieceChannels);
        writeDrums(p, s);
        writeBass(p, s);
        writePads(p, s, pads);
        writeArp(p, s);
        writeColour(p, s);
        // `module` is still untouched when this fails.
        if (!writeLead(p, s, error)) return false;
        patterns.push_back(p);
    }
    // The echoes take the whole list of patterns, so they wait until every section has its lead
    // and arpeggio.
    writeEcho(patterns, leadChannel, echoChannel, 3, 40, 200);
    writeEcho(patterns, arpChannel, arpEchoChannel, 3, 30, 208);

    module = xmmodule{};
    module.name = "tundras";
    module.channels = pieceChannels;
    module.speed = options.fast ? fastSpeed : pieceSpeed;
    module.bpm = options.fast ? fastBpm : pieceBpm;
    module.instruments = pieceInstruments();
    for (int order = 0; order < options.orders; ++order) {
        module.orders.push_back(uint8_t(order));
        module.patterns.push_back(firstRows(patterns[order], options.rows));
    }
    return true;
}
