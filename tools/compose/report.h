// report: the figures the show's music is tuned by, measured on a module of the piece's layout (the lead
// on channel 13 with its echo on 14, 64-row orders, one tempo throughout) as the show plays it:
// libopenmpt at 44100 Hz, first pass, orders 0–14 (the show ends as order 15 begins).
//
//   musicreport r;  std::string error;
//   if (!measureModule(bytes, r, error, nullptr)) ...
//   for (const reportline& line : reportLines(r)) ...
#pragma once

#include "piece.h"

#include <cstdint>
#include <string>
#include <vector>

const int reportOrders = 15;  // orders 0–14, what the show plays
const int reportWorlds = 5;   // orders 4–5, 6–7, 8–9, 10–11, 12–13

// The loudness of one order: the whole mix, its spectrum's ends, and every part alone.
class orderfigures {
public:
    virtual ~orderfigures() = default;
    double loudness = 0;           // LUFS, integrated over the order
    double below60 = 0;            // energy below 60 Hz relative to the order's total, dB
    double octave2k = 0;           // 2–4 kHz octave relative to the order's total, dB
    double parts[partCount] = {};  // each part alone, integrated LUFS; −70 when it is silent
};

class musicreport {
public:
    virtual ~musicreport() = default;
    double seconds = 0;         // length of orders 0–14 as libopenmpt plays them
    double orderSeconds = 0;    // length of one order
    double integrated = 0;      // LUFS, orders 0–14
    double truePeak = 0;        // dBTP, 4× oversampled
    double samplePeak = 0;      // dBFS
    double rangeOfWorlds = 0;   // loudness range of orders 4–13, LU
    double climaxLift = 0;      // short-term maximum of orders 12–13 above the median of orders 4–11, LU
    double spectralSpread = 0;  // third-octave spread between orders 4–13, dB
    double leadOverRest = 0;    // median of lead minus the rest in 350–1050 Hz, dB, over frames it sounds
    double leadBelowShare = 0;  // share of those frames in which the lead is below the rest, 0–1
    int leadFrames = 0;         // 100 ms frames in which the lead sounds
    double below60 = 0;         // energy below 60 Hz relative to the total, dB
    double octave125 = 0;       // 88–177 Hz
    double octave500 = 0;       // 354–707 Hz
    double octave8k = 0;        // 8–16 kHz
    double vibratoCents = 0;    // largest pitch swing of a held lead note, ± cents
    int heldLeadNotes = 0;      // lead notes long enough to measure it on
    double endRms = 0;          // last 0.5 s of order 14, dBFS RMS
    double quietestIntro = 0;   // quietest of orders 0–3, LUFS
    int quietestIntroOrder = 0;

    // The journey. A world's loudness spans its two orders, the harbour's only up to its breakdown.
    std::vector<orderfigures> orders;       // orders 0–14
    double worlds[reportWorlds] = {};       // LUFS
    double leadOfWorld[reportWorlds] = {};  // the lead part alone over each world, LUFS
    double breakdownBefore = 0;             // order 11 rows 0–31, LUFS
    double breakdownLow = 0;                // order 11 rows 32–47
    double breakdownBuild = 0;              // order 11 rows 56–63
    double climaxGrowth = 0;                // order 13 over order 12, LU
    double octave2k = 0;                    // 2–4 kHz octave relative to the total, orders 4–13, dB
    // The ending: the longest run of digital silence before order 15 and where it starts, s; the level
    // at row 60 of order 14 (50 ms RMS); when, in seconds before order 15, the sound from row 40 of
    // order 14 on first falls below −50 dBFS (50 ms RMS), −1 when it never does.
    double longestSilence = 0, longestSilenceAt = 0;
    double endingAtRow60 = 0;
    double endingFalls = 0;
};

// The world (0–4) of an order, −1 outside orders 4–13.
int worldOf(int order);

// Renders the module (the mix and its stems) and measures every figure; `progress`, when given, is told
// what is being done. False with a message when the module cannot be read or is not of the piece's layout.
bool measureModule(const std::vector<uint8_t>& bytes, musicreport& report, std::string& error,
                   void (*progress)(const char* step));

// One line of the table: what is measured, its value and the target it has to meet.
class reportline {
public:
    virtual ~reportline() = default;
    std::string figure, value, target;
    bool met = false;
};
std::vector<reportline> reportLines(const musicreport& report);

// Where `part` stands among the parts of an order, by loudness: 1 for the loudest.
int partRank(const orderfigures& order, piecepart part);
// The kick part's loudness over the bass part's, LU.
double kickOverBass(const orderfigures& order);
// The table of every order: its loudness, its spectrum's ends and each part's loudness, a heading and
// one line per order.
std::vector<std::string> partTable(const musicreport& report);
