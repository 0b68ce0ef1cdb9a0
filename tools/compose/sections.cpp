// The piece, order by order: chords, parts and the lead's phrases.
//
//   orders 0–3   title, A minor: pads and an arpeggio that opens, a hit on row 4, building to a fill
//   orders 4–5   first world, A minor, i–VI–III–VII: the main theme over a straight beat
//   orders 6–7   second world, D minor, i–VI–iv–V: a syncopated motif, sixteenth hats, octave bass
//   orders 8–9   third world, F major and A minor, IV–V–vi: long lead notes over a broken beat
//   orders 10–11 fourth world, A minor, the descending i–VII–VI–V: rolling bass, driving drums
//   orders 12–13 fifth world, B minor: the main theme a tone higher, everything playing
//   order 14     credits: F–G–E–Am, the drums thin out and the arpeggio dies away
//   order 15     the end: one last hit on row 0 that rings out
#include "score.h"

namespace {

// The chords, by name. Pads are voiced close around middle C so the changes move little.
chord Am() { return chordOf("A-1", "A-3 C-4 E-4"); }
chord A() { return chordOf("A-1", "A-3 C#4 E-4"); }
chord F() { return chordOf("F-1", "A-3 C-4 F-4"); }
chord C() { return chordOf("C-2", "G-3 C-4 E-4"); }
chord G() { return chordOf("G-1", "G-3 B-3 D-4"); }
chord E() { return chordOf("E-1", "G#3 B-3 E-4"); }
chord Esus4() { return chordOf("E-1", "A-3 B-3 E-4"); }
chord Dm() { return chordOf("D-2", "A-3 D-4 F-4"); }
chord Bb() { return chordOf("A#1", "A#3 D-4 F-4"); }
chord Gm() { return chordOf("G-1", "A#3 D-4 G-4"); }
chord Bm() { return chordOf("B-1", "B-3 D-4 F#4"); }
chord D() { return chordOf("D-2", "A-3 D-4 F#4"); }
chord Fsharp() { return chordOf("F#1", "A#3 C#4 F#4"); }

section make(int order, std::initializer_list<chord> bars, drumstyle drums, bassstyle bass, arpstyle arp,
             int arpVolume, int padVolume, const char* lead, int leadVolume) {
    section s;
    s.order = order;
    int i = 0;
    for (const chord& c : bars) s.bars[i++] = c;
    s.drums = drums;
    s.bass = bass;
    s.arp = arp;
    s.arpVolume = arpVolume;
    s.padVolume = padVolume;
    s.lead = lead;
    s.leadVolume = leadVolume;
    return s;
}

std::vector<section> compose() {
    std::vector<section> s;
    // Title.
    s.push_back(make(0, {Am(), Am(), F(), F()}, drumsHit, bassStab, arpQuarters, 16, 34, "", 0));
    s.push_back(make(1, {C(), C(), G(), G()}, drumsIntroHats, bassNone, arpEighths, 18, 36, "", 0));
    s.push_back(make(2, {Am(), Am(), F(), F()}, drumsIntroKick, bassHeld, arpWideEighths, 22, 38, "", 0));
    s.push_back(make(3, {C(), G(), Esus4(), E()}, drumsIntroFull, bassOffbeat, arpSixteenths, 22, 38, "", 0));

    // First world: the main theme.
    s.push_back(make(
        4, {Am(), F(), C(), G()}, drumsStraight, bassOffbeat, arpSixteenths, 24, 34,
        "E-5:6 D-5:2 C-5:4 D-5:4 | C-5:6 A-4:2 A-4:8 | G-4:6 C-5:2 E-5:4 D-5:4 | D-5:10 ---:2 B-4:2 D-5:2",
        36));
    s.push_back(make(
        5, {Am(), F(), G(), A()}, drumsStraight, bassOffbeat, arpSixteenths, 26, 34,
        "E-5:6 D-5:2 C-5:4 E-5:4 | F-5:6 E-5:2 C-5:8 | D-5:6 B-4:2 G-4:4 B-4:4 | C#5:8 E-5:4 ---:4", 38));

    // Second world: D minor, the motif in threes.
    s.push_back(make(6, {Dm(), Bb(), Gm(), A()}, drumsSixteenths, bassOctaves, arpDotted, 26, 34,
                     "D-5:3 F-5:3 A-5:2 G-5:2 F-5:2 E-5:4 | D-5:3 F-5:3 D-5:2 C-5:8 | "
                     "A#4:3 D-5:3 G-5:2 F-5:2 D-5:2 A#4:4 | C#5:3 E-5:3 A-5:6 G-5:2 E-5:2",
                     36));
    s.push_back(make(7, {Dm(), Bb(), Gm(), C()}, drumsSixteenths, bassOctaves, arpDotted, 28, 34,
                     "D-5:3 F-5:3 A-5:2 G-5:2 F-5:2 A-5:4 | A#5:6 A-5:2 F-5:8 | "
                     "G-5:3 F-5:3 D-5:2 A#4:2 D-5:2 G-5:4 | E-5:8 G-5:4 ---:4",
                     38));

    // Third world: wide and floating, the beat broken under it.
    s.push_back(make(8, {F(), G(), Am(), C()}, drumsBroken, bassSyncopated, arpFalling, 26, 36,
                     "A-4:8 C-5:4 F-5:4 | D-5:8 B-4:4 G-4:4 | E-5:12 D-5:2 C-5:2 | G-4:8 C-5:4 E-5:4", 38));
    s.push_back(make(9, {F(), G(), Am(), E()}, drumsBroken, bassSyncopated, arpFalling, 28, 36,
                     "F-5:8 E-5:4 C-5:4 | D-5:8 G-5:4 D-5:4 | E-5:6 ---:2 A-4:4 C-5:4 | B-4:8 G#4:4 E-4:4",
                     40));

    // Fourth world: the descent, driven.
    s.push_back(make(10, {Am(), G(), F(), E()}, drumsDriving, bassRolling, arpPing, 26, 34,
                     "A-4:2 C-5:2 E-5:4 A-5:4 G-5:2 E-5:2 | G-5:4 F-5:2 D-5:2 B-4:4 D-5:4 | "
                     "F-5:4 E-5:2 C-5:2 A-4:4 C-5:4 | G#4:4 B-4:4 E-5:4 G#5:4",
                     38));
    s.push_back(make(11, {Am(), G(), F(), Fsharp()}, drumsDriving, bassRolling, arpPing, 28, 34,
                     "A-5:4 G-5:2 E-5:2 A-4:4 C-5:2 E-5:2 | D-5:2 ---:2 D-5:2 G-5:2 B-5:4 A-5:2 G-5:2 | "
                     "A-5:4 F-5:2 C-5:2 F-5:4 E-5:2 C-5:2 | A#4:4 C#5:4 F#5:8",
                     40));

    // Fifth world: the main theme again, a tone higher, with everything.
    s.push_back(make(
        12, {Bm(), G(), D(), A()}, drumsClimax, bassDrive, arpClimb, 28, 36,
        "F#5:6 E-5:2 D-5:4 E-5:4 | D-5:6 B-4:2 B-4:8 | A-4:6 D-5:2 F#5:4 E-5:4 | E-5:10 ---:2 C#5:2 E-5:2",
        42));
    s.push_back(make(
        13, {Bm(), G(), D(), E()}, drumsClimax, bassDrive, arpClimb, 30, 36,
        "F#5:6 E-5:2 D-5:4 F#5:4 | G-5:6 F#5:2 D-5:8 | E-5:6 C#5:2 A-4:4 C#5:4 | B-4:4 E-5:4 G#5:8", 44));

    // Credits: home to A minor.
    s.push_back(make(14, {F(), G(), E(), Am()}, drumsOutro, bassHeld, arpEighths, 26, 36,
                     "A-4:8 C-5:8 | B-4:8 D-5:8 | E-5:8 G#4:8 | A-4:16", 36));
    // The end: one hit, and the chord it began with.
    s.push_back(make(15, {Am(), chord{}, chord{}, chord{}}, drumsFinalHit, bassStab, arpNone, 0, 40, "", 0));
    return s;
}

}  // namespace

const std::vector<section>& pieceSections() {
    static const std::vector<section> sections = compose();
    return sections;
}
