// report: the figures the show's music is tuned by, measured on a module of the piece's layout (the lead
// on channel 13 with its echo on 14, 64-row orders, one tempo throughout) as the show plays it:
// libopenmpt at 44100 Hz, first pass, orders 0–14 (the show ends as order 15 begins).
//
//   musicreport r;  std::string error;
//   if (!measureModule(bytes, r, error, nullptr)) ...
//   for (const reportline& line : reportLines(r)) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const int reportOrders = 15;  // orders 0–14, what the show plays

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
    std::vector<double> orderLoudness;  // integrated loudness of each order 0–14, LUFS
};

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
