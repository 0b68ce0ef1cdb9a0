// The drums. Every overlay cue of the show lands on a hit: the snare channel carries the beat grid
// (the backbeat on rows 4, 12, …, 60 with claps on 15, 47 and 57), crashes mark the rows where the rings
// unwind, a break opens around the scene cut at row 30, and a fill drives the pie wipes of rows 62–63.
#include "score.h"

namespace {

const int backbeat[] = {4, 12, 20, 28, 36, 44, 52, 60};
const int accents[] = {15, 47, 57};

void kick(xmpattern& p, int row, int volume) { play(p, row, kickChannel, drumNote, kickSound, volume); }
void snare(xmpattern& p, int row, int volume) { play(p, row, snareChannel, drumNote, snareSound, volume); }
void gridClap(xmpattern& p, int row, int volume) { play(p, row, snareChannel, drumNote, clapSound, volume); }
void closedHat(xmpattern& p, int row, int volume) {
    play(p, row, hatChannel, drumNote, closedHatSound, volume);
}
void openHat(xmpattern& p, int row, int volume) { play(p, row, hatChannel, drumNote, openHatSound, volume); }
void crash(xmpattern& p, int row, int volume) { play(p, row, crashChannel, drumNote, crashSound, volume); }
void fillSnare(xmpattern& p, int row, int volume) { play(p, row, fillChannel, drumNote, snareSound, volume); }
void fillClap(xmpattern& p, int row, int volume) { play(p, row, fillChannel, drumNote, clapSound, volume); }
void tom(xmpattern& p, int row, const char* pitch, int volume) {
    play(p, row, fillChannel, noteOf(pitch), tomSound, volume);
}

bool in(int value, std::initializer_list<int> set) {
    for (int v : set)
        if (v == value) return true;
    return false;
}

// Orders whose scene cuts at row 30, with pie wipes on rows 29 and 31.
bool cutsAtRow30(int order) { return in(order, {4, 5, 6, 7, 12, 13}); }
// Orders that end a world (or the title): a long fill over their last bar.
bool endsAWorld(int order) { return in(order, {3, 5, 7, 9, 11, 13}); }
// Orders that open with a crash: the rings unwind on their row 0.
bool crashesOnRowZero(int order) { return in(order, {4, 6, 8, 9, 10, 12, 14}); }

// The backbeat and its accents; in order 9 the first hit comes a row early, on row 3.
void beatGrid(xmpattern& p, int order, int snareVolume, int clapVolume) {
    for (int row : backbeat) snare(p, order == 9 && row == 4 ? 3 : row, snareVolume);
    for (int row : accents) gridClap(p, row, clapVolume);
}

void kicks(xmpattern& p, const section& s) {
    for (int bar = 0; bar < 4; ++bar) {
        int b = bar * 16;
        switch (s.drums) {
        case drumsIntroKick:
            kick(p, b, 40);
            if (bar % 2 == 1) kick(p, b + 10, 28);
            break;
        case drumsBroken:  // downbeat, then syncopated: 0, 6, 10, and a pickup into the next bar in bars 2
                           // and 4
            kick(p, b, 62);
            kick(p, b + 6, 50);
            kick(p, b + 10, 56);
            if (bar % 2 == 1) kick(p, b + 14, 40);
            break;
        case drumsIntroFull:
        case drumsStraight:
        case drumsSixteenths:
        case drumsDriving:
        case drumsClimax:
            for (int beat = 0; beat < 4; ++beat) kick(p, b + 4 * beat, beat == 0 ? 64 : 58);
            if ((s.drums == drumsDriving || s.drums == drumsClimax) && bar % 2 == 1) kick(p, b + 14, 40);
            break;
        case drumsOutro:
            if (bar < 2)
                for (int beat = 0; beat < 4; ++beat) kick(p, b + 4 * beat, 54 - 6 * bar);
            else if (bar == 2)
                kick(p, b, 44);
            break;
        default: break;
        }
    }
}

void hats(xmpattern& p, const section& s) {
    for (int row = 0; row < 64; ++row) {
        bool offbeat = row % 4 == 2, sixteenth = row % 2 == 1;
        switch (s.drums) {
        case drumsIntroHats:
            if (row >= 32 && offbeat) closedHat(p, row, 14 + (row - 32) / 4);
            break;
        case drumsIntroKick:
            if (offbeat) closedHat(p, row, 22);
            break;
        case drumsIntroFull:
        case drumsStraight:
            if (offbeat) closedHat(p, row, s.drums == drumsIntroFull ? 28 : 34);
            break;
        case drumsSixteenths:
            if (offbeat && row % 16 == 14)
                openHat(p, row, 28);
            else if (offbeat)
                closedHat(p, row, 36);
            else
                closedHat(p, row, sixteenth ? 18 : 24);
            break;
        case drumsBroken:
            if (offbeat) openHat(p, row, 26);
            if (sixteenth) closedHat(p, row, 16);
            break;
        case drumsDriving:
        case drumsClimax:
            if (offbeat)
                openHat(p, row, s.drums == drumsClimax ? 32 : 28);
            else
                closedHat(p, row, row % 4 == 0 ? 26 : 20);
            break;
        case drumsOutro:
            if (offbeat && row < 32) closedHat(p, row, 26 - row / 4);
            break;
        default: break;
        }
    }
}

// Rows 28–31 open around the scene cut: no kick on the beat of row 28, the hats fall silent, and the
// fill channel answers the wipes of rows 29 and 31 with a low tom under the cut at row 30.
void breakAtRow30(xmpattern& p) {
    cellAt(p, 28, kickChannel) = xmnote{};
    for (int row = 28; row < 32; ++row) cellAt(p, row, hatChannel) = xmnote{};
    fillSnare(p, 29, 46);
    tom(p, 30, "G-3", 52);
    fillSnare(p, 31, 56);
}

// The pie wipes of rows 62–63; at the end of a world the fill starts at row 56, toms falling to the
// snare, and the kick makes room for it.
void fillToTheNextOrder(xmpattern& p, int order) {
    if (endsAWorld(order)) {
        for (int row : {56, 60}) cellAt(p, row, kickChannel) = xmnote{};
        tom(p, 56, "D-5", 46);
        tom(p, 58, "A-4", 48);
        tom(p, 59, "F-4", 50);
        tom(p, 61, "C-4", 54);
        for (int row = 56; row < 64; ++row) cellAt(p, row, hatChannel) = xmnote{};
    }
    fillSnare(p, 62, 56);
    fillSnare(p, 63, 62);
}

// Accents of single orders, under the overlays that only they have.
void orderAccents(xmpattern& p, int order) {
    switch (order) {
    case 5:  // the long wipe from row 26 to the cut
        tom(p, 26, "C-5", 44);
        break;
    case 8:  // bar turn and orbiting ring on row 28
    case 9:
        fillClap(p, 28, 50);
        tom(p, 29, "D-4", 46);
        if (order == 9) {  // the spin runs backwards from row 29 to row 39, then turns again on row 40
            for (int row = 29; row < 40; ++row) cellAt(p, row, hatChannel) = xmnote{};
            fillClap(p, 40, 54);
            crash(p, 40, 36);
        }
        break;
    case 11:  // wipes on rows 18–20 and 38–40 around the cuts at rows 20 and 40
        for (int row : {18, 38}) fillSnare(p, row, 50);
        for (int row : {20, 40}) fillClap(p, row, 54);
        break;
    default: break;
    }
}

// One big hit: kick, crash and clap together.
void bigHit(xmpattern& p, int row) {
    kick(p, row, 64);
    crash(p, row, 60);
    gridClap(p, row, 64);
    fillSnare(p, row, 48);
}

}  // namespace

void writeDrums(xmpattern& p, const section& s) {
    const int order = s.order;
    if (s.drums == drumsHit) bigHit(p, 4);
    if (s.drums == drumsFinalHit) bigHit(p, 0);
    kicks(p, s);
    hats(p, s);
    switch (s.drums) {
    case drumsIntroFull: beatGrid(p, order, 48, 32); break;
    case drumsStraight:
    case drumsSixteenths:
    case drumsBroken: beatGrid(p, order, 58, 40); break;
    case drumsDriving:
    case drumsClimax:
        beatGrid(p, order, 62, 46);
        for (int row : backbeat)
            fillClap(p, row == 4 && order == 9 ? 3 : row, s.drums == drumsClimax ? 38 : 34);
        break;
    case drumsOutro:
        for (int row : {4, 12, 20, 28}) gridClap(p, row, 40 - row / 2);
        break;
    default: break;
    }
    if (s.drums == drumsSixteenths) fillClap(p, 60, 30);
    if (crashesOnRowZero(order)) crash(p, 0, order == 14 ? 54 : 60);
    if (s.drums == drumsClimax) crash(p, 32, 46);
    if (cutsAtRow30(order)) breakAtRow30(p);
    orderAccents(p, order);
    if (order >= 3 && order <= 13) fillToTheNextOrder(p, order);
}
