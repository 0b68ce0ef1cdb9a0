// The drums. Every overlay cue of the show lands on a hit: the snare channel carries the beat grid (the
// backbeat on rows 4, 12, …, 60 and the accents on 15, 47 and 57), crashes mark the rows where the rings
// unwind, and the fill channel answers the wipes and bar turns. Each world plays the grid with sounds and
// a groove of its own, and has its own break around the scene cut at row 30 and its own fill into the
// next order.
#include "score.h"

namespace {

const int backbeat[] = {4, 12, 20, 28, 36, 44, 52, 60};
const int accents[] = {15, 47, 57};

// Hits of one sound from a pattern with one character a row: 'X' an accent (8 louder), 'x' a hit,
// 'o' a ghost (half as loud), anything else a rest. A pattern shorter than 64 rows repeats. Only rows in
// [from, to) are written.
void hits(xmpattern& p, int channel, int sound, const char* rows, int volume, int from = 0, int to = 64,
          uint8_t note = drumNote) {
    int length = 0;
    while (rows[length]) ++length;
    for (int row = from; row < to && length > 0; ++row) {
        char c = rows[row % length];
        int v = c == 'X' ? volume + 8 : c == 'x' ? volume : c == 'o' ? volume / 2 : -1;
        if (v >= 0) play(p, row, channel, note, sound, v);
    }
}

void hit(xmpattern& p, int row, int channel, int sound, int volume) {
    play(p, row, channel, drumNote, sound, volume);
}
void tom(xmpattern& p, int row, const char* pitch, int volume) {
    play(p, row, fillChannel, noteOf(pitch), tomSound, volume);
}
void clear(xmpattern& p, int channel, int from, int to) {
    for (int row = from; row < to; ++row) cellAt(p, row, channel) = xmnote{};
}

bool in(int value, std::initializer_list<int> set) {
    for (int v : set)
        if (v == value) return true;
    return false;
}

// Orders that open with a crash: the rings unwind on their row 0.
bool crashesOnRowZero(int order) { return in(order, {4, 6, 8, 9, 10, 12, 14}); }

// The grid on the snare channel: the backbeat in one sound, the accents in another; in order 9 the first
// hit comes a row early, on row 3.
void beatGrid(xmpattern& p, int order, int beatSound, int beatVolume, int accentSound, int accentVolume) {
    for (int row : backbeat) hit(p, order == 9 && row == 4 ? 3 : row, snareChannel, beatSound, beatVolume);
    for (int row : accents) hit(p, row, snareChannel, accentSound, accentVolume);
}

// A roll on the fill channel over rows [from, to), growing from `soft` to `loud`, every `step` rows.
void roll(xmpattern& p, int sound, int from, int to, int step, int soft, int loud) {
    for (int row = from; row < to; row += step)
        hit(p, row, fillChannel, sound,
            soft + (loud - soft) * (row - from) / (to - from > 1 ? to - from - 1 : 1));
}

// One big hit: kick, crash and clap together.
void bigHit(xmpattern& p, int row) {
    hit(p, row, kickChannel, kickSound, 64);
    hit(p, row, crashChannel, crashSound, 56);
    hit(p, row, snareChannel, clapSound, 60);
    hit(p, row, fillChannel, snareSound, 44);
}

void title(xmpattern& p, const section& s) {
    switch (s.drums) {
    case drumsHit:
        bigHit(p, 4);
        hits(p, hatChannel, closedHatSound, "..x.", 16, 8, 64);
        break;
    case drumsIntroHats:  // the hats come in halfway, a soft kick on every other bar
        hits(p, kickChannel, kickSound, "x...............................", 40);
        for (int row = 16; row < 64; row += 2) hit(p, row, hatChannel, closedHatSound, 12 + (row - 16) / 3);
        break;
    case drumsIntroKick:
        hits(p, kickChannel, kickSound, "x.........x.....x.......x.x.....", 46);
        hits(p, hatChannel, closedHatSound, "..x...x...x...xo", 26);
        hits(p, snareChannel, clapSound, "....x.......x...", 28, 32, 64);
        break;
    case drumsIntroFull:  // the build into the first world: the grid, then a roll over the last bar
        hits(p, kickChannel, kickSound, "x...x...x...x...", 56, 0, 48);
        hits(p, hatChannel, closedHatSound, "..x...x...x...x.", 28, 0, 48);
        beatGrid(p, s.order, snareSound, 40, clapSound, 30);
        roll(p, snareSound, 48, 64, 1, 18, 60);
        hits(p, hatChannel, openHatSound, "x...............", 30, 48, 49);
        break;
    default: break;
    }
}

void lantern(xmpattern& p, const section& s) {
    const int order = s.order;
    hits(p, kickChannel, kickSound, "x...x...x...x...", 62);
    hits(p, hatChannel, closedHatSound, "..x...x...x...x.", 34);
    hits(p, hatChannel, openHatSound, "..............x.", 26, 48, 64);
    beatGrid(p, order, snareSound, 50, clapSound, 36);
    // rows 28–31: the kick lifts, an open hat rings over the cut, the fill answers the wipes
    clear(p, kickChannel, 28, 30);
    clear(p, hatChannel, 28, 32);
    hit(p, 28, hatChannel, openHatSound, 30);
    hit(p, 29, fillChannel, clapSound, 40);
    hit(p, 31, fillChannel, snareSound, 48);
    if (order == 5) {  // the long wipe from row 26, and a run of snares into the next world
        tom(p, 26, "C-5", 44);
        clear(p, kickChannel, 56, 64);
        clear(p, hatChannel, 56, 64);
        roll(p, snareSound, 56, 64, 1, 30, 60);
        hit(p, 56, kickChannel, kickSound, 56);
    } else {
        hit(p, 62, fillChannel, snareSound, 50);
        tom(p, 63, "G-4", 50);
    }
}

void fair(xmpattern& p, const section& s) {
    const int order = s.order;
    hits(p, kickChannel, kickSound, "x.....x.x.......", 64);
    hits(p, percChannel, tambourineSound, "o.x.o.x.o.x.o.xo", 44);
    beatGrid(p, order, clapSound, 48, snareSound, 44);
    // rows 28–31: the tambourine shakes out, claps on the wipes, a tom under the cut
    clear(p, percChannel, 28, 32);
    clear(p, kickChannel, 28, 32);
    hit(p, 28, percChannel, tambourineSound, 44);
    hit(p, 29, fillChannel, clapSound, 44);
    tom(p, 30, "C-4", 48);
    hit(p, 31, fillChannel, clapSound, 50);
    if (order == 7) {  // claps in threes and the toms into the snow
        clear(p, kickChannel, 56, 64);
        clear(p, percChannel, 56, 64);
        hits(p, fillChannel, clapSound, "x..x..x.", 46, 56, 64);
        tom(p, 57, "A-4", 44);
        tom(p, 60, "E-4", 48);
        tom(p, 63, "C-4", 52);
    } else {
        hit(p, 62, fillChannel, clapSound, 50);
        hit(p, 63, fillChannel, clapSound, 56);
    }
}

void snow(xmpattern& p, const section& s) {
    const int order = s.order;
    hits(p, kickChannel, kickSound, "x.........x.....x.........x...x.", 58, 0, 64, noteOf("A-3"));  // deeper
    hits(p, percChannel, rimSound, "......x.......xo", 40);
    beatGrid(p, order, snareSound, 32, clapSound, 30);
    // the bar turn of row 28: a clap and a tom under it
    hit(p, 28, fillChannel, clapSound, 46);
    tom(p, 29, "D-4", 44);
    if (order == 9) {  // the spin runs backwards from row 29 to row 39, then turns again on row 40
        clear(p, percChannel, 29, 40);
        hit(p, 40, fillChannel, clapSound, 52);
        hit(p, 40, crashChannel, crashSound, 34);
        // the four toms falling into the harbour
        clear(p, kickChannel, 56, 64);
        tom(p, 56, "D-5", 46);
        tom(p, 58, "A-4", 48);
        tom(p, 59, "F-4", 50);
        tom(p, 61, "C-4", 54);
        tom(p, 62, "G-3", 56);
    } else {
        tom(p, 62, "F-4", 48);
        tom(p, 63, "C-4", 52);
    }
}

void harbour(xmpattern& p, const section& s) {
    const int order = s.order, to = s.breakdownRow;
    hits(p, kickChannel, kickSound, "x...x...x...x...x...x...x...x.x.", 64, 0, to);
    hits(p, percChannel, shakerSound, "oxXxoxXxoxXxoxXx", 40, 0, to);
    hits(p, hatChannel, openHatSound, "..x...x...x...x.", 32, 0, to);
    beatGrid(p, order, snareSound, 64, clapSound, 50);
    for (int row : backbeat)
        if (row < to) hit(p, row, fillChannel, clapSound, 44);
    if (order == 11) {  // wipes on rows 18–20 and 38–40 around the cuts at rows 20 and 40
        for (int row : {18, 38}) hit(p, row, fillChannel, snareSound, 50);
        for (int row : {20, 40}) hit(p, row, fillChannel, clapSound, 54);
    }
    if (to < 64) {
        // the breakdown: the grid goes on as light claps, and a snare roll builds into the climax
        for (int row : backbeat)
            if (row >= to) hit(p, row, snareChannel, clapSound, 24);
        for (int row : accents)
            if (row >= to) hit(p, row, snareChannel, clapSound, 20);
        roll(p, snareSound, 48, 56, 2, 20, 38);
        roll(p, snareSound, 56, 64, 1, 38, 62);
    } else {
        hit(p, 62, fillChannel, snareSound, 52);
        hit(p, 63, fillChannel, clapSound, 56);
        tom(p, 63, "G-3", 50);
    }
}

void koi(xmpattern& p, const section& s) {
    const int order = s.order;
    hits(p, kickChannel, kickSound, "x...x...x...x..xx...x...x..xx.x.", 60, 0, 64, noteOf("A#3"));  // deeper
    hits(p, percChannel, rideSound, "X.x.X.x.X.x.X.x.", 30);
    hits(p, hatChannel, closedHatSound, ".x.x.x.x.x.x.x.x", 30);
    hits(p, hatChannel, openHatSound, "..x...x...x...x.", 30);
    beatGrid(p, order, snareSound, 56, clapSound, 50);
    for (int row : backbeat) hit(p, row, fillChannel, clapSound, 30);
    for (int row : {16, 32, 48}) hit(p, row, crashChannel, crashSound, row == 32 ? 46 : 38);
    // rows 28–31: a snare roll over the cut, the kick on it
    clear(p, kickChannel, 28, 32);
    clear(p, hatChannel, 28, 32);
    roll(p, snareSound, 28, 32, 1, 36, 56);
    hit(p, 30, kickChannel, kickSound, 60);
    if (order == 13) {  // the last fill: snares and toms together
        clear(p, kickChannel, 56, 64);
        clear(p, hatChannel, 56, 64);
        roll(p, snareSound, 56, 60, 1, 40, 54);
        tom(p, 60, "A-4", 46);
        tom(p, 61, "E-4", 50);
        hit(p, 62, fillChannel, snareSound, 60);
        hit(p, 63, fillChannel, snareSound, 62);
    } else {
        hit(p, 62, fillChannel, snareSound, 54);
        hit(p, 63, fillChannel, snareSound, 60);
    }
}

// The credits: the beat thins out and stops; a soft hit on row 32 under the dominant, and on row 40 the
// last chord's kick and crash, left to ring.
void outro(xmpattern& p) {
    hits(p, kickChannel, kickSound, "x...x...x...x...", 50, 0, 32);
    for (int row : {4, 12, 20, 28}) hit(p, row, snareChannel, clapSound, 40 - row / 2);
    for (int row = 2; row < 32; row += 4) hit(p, row, hatChannel, closedHatSound, 26 - row / 3);
    hit(p, 32, kickChannel, kickSound, 44);
    tom(p, 32, "C-4", 36);
    tom(p, 38, "G-3", 30);
    hit(p, 40, kickChannel, kickSound, 58);
    hit(p, 40, crashChannel, crashSound, 50);
}

}  // namespace

void writeDrums(xmpattern& p, const section& s) {
    switch (s.drums) {
    case drumsLantern: lantern(p, s); break;
    case drumsFair: fair(p, s); break;
    case drumsSnow: snow(p, s); break;
    case drumsHarbour: harbour(p, s); break;
    case drumsKoi: koi(p, s); break;
    case drumsOutro: outro(p); break;
    default: title(p, s); break;
    }
    if (s.order == 3) hit(p, 62, fillChannel, snareSound, 60);
    if (crashesOnRowZero(s.order)) hit(p, 0, crashChannel, crashSound, s.order == 14 ? 44 : 54);
}
