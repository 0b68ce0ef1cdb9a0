// The piece, order by order: chords, parts and the lead's phrases.
//
//   orders 0–3   title, A minor: a hit on row 4, pads, bass and an arpeggio that opens; the lead states
//                the motif in orders 1 and 2; order 3 builds to a snare roll
//   orders 4–5   the lantern night, A minor, i–VI–III–VII: the main theme, lantern bells, four on the
//                floor with closed hats, the bass on the off-beats
//   orders 6–7   the fair, D minor, i–VI–iv–V: the motif in threes, an oom-pah bass under the organ's
//                chords, tambourine and claps, no hats
//   orders 8–9   the snowy fir, F major and A minor: long lead notes, a celesta, half time with rims
//   orders 10–11 the harbour, A minor, the descending i–VII–VI–V: the growling bass, shaker and driving
//                drums; from row 32 of order 11 the breakdown, a roll building into the climax
//   orders 12–13 the koi pond, B minor, the climax: the main theme a tone higher, brass stabs, the ride,
//                snare rolls, everything playing
//   order 14     credits: F–G–Am, the beat thins out and stops, the last chord dies away by row 48
//   order 15     the end: one last hit on row 0, for players that play on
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

// A section with its chords, drums, bass, pads and lead; the arpeggio and the world's voice are set on it
// afterwards.
section make(int order, std::initializer_list<chord> bars, drumstyle drums, bassstyle bass, int padVolume,
             const char* lead, int leadVolume) {
    section s;
    s.order = order;
    int i = 0;
    for (const chord& c : bars) s.bars[i++] = c;
    s.drums = drums;
    s.bass = bass;
    s.padVolume = padVolume;
    s.lead = lead;
    s.leadVolume = leadVolume;
    return s;
}

section withArp(section s, arpstyle arp, int volume, int bars = 0xF) {
    s.arp = arp;
    s.arpVolume = volume;
    s.arpBars = bars;
    return s;
}

// Pads at their written voicing, an octave above where the other worlds keep them: the snow's wide
// chords between a deep bass and the celesta.
section openPads(section s) {
    s.padShift = 0;
    return s;
}

section withColour(section s, colourstyle colour, int volume) {
    s.colour = colour;
    s.colourVolume = volume;
    return s;
}

std::vector<section> compose() {
    std::vector<section> s;
    // Title: the hit of row 4, then the motif over pads, bass and an arpeggio that opens.
    s.push_back(withArp(make(0, {Am(), Am(), F(), F()}, drumsHit, bassStab, 48, "", 0), arpQuarters, 22));
    s.push_back(withArp(make(1, {C(), C(), G(), G()}, drumsIntroHats, bassHeld, 40,
                             "E-5:6 D-5:2 C-5:4 D-5:4 | C-5:16 | D-5:6 C-5:2 B-4:4 D-5:4 | D-5:16", 42),
                        arpEighths, 22));
    s.push_back(withArp(make(2, {Am(), Am(), F(), F()}, drumsIntroKick, bassHeld, 42,
                             "E-5:6 D-5:2 C-5:4 D-5:4 | C-5:6 A-4:2 A-4:8 | "
                             "E-5:6 D-5:2 C-5:4 D-5:4 | C-5:6 A-4:2 A-4:4 ---:4",
                             46),
                        arpWideEighths, 22));
    s.push_back(withArp(
        make(3, {C(), G(), Esus4(), E()}, drumsIntroFull, bassOffbeat, 44, "---:48 B-4:8 D-5:4 ---:4", 48),
        arpSixteenths, 20));

    // First world, the lantern night: the main theme, lantern bells, a straight beat; the arpeggio
    // only in the second half of each order.
    s.push_back(withColour(withArp(make(4, {Am(), F(), C(), G()}, drumsLantern, bassOffbeat, 38,
                                        "E-5:6 D-5:2 C-5:4 D-5:4 | C-5:6 A-4:2 A-4:8 | "
                                        "G-4:6 C-5:2 E-5:4 D-5:4 | D-5:10 ---:2 B-4:2 D-5:2",
                                        58),
                                   arpSixteenths, 16, 0xC),
                           colourBells, 26));
    s.push_back(withColour(withArp(make(5, {Am(), F(), G(), A()}, drumsLantern, bassOffbeat, 38,
                                        "E-5:6 D-5:2 C-5:4 E-5:4 | F-5:6 E-5:2 C-5:8 | "
                                        "D-5:6 B-4:2 G-4:4 B-4:4 | C#5:8 E-5:4 ---:4",
                                        60),
                                   arpSixteenths, 16, 0xC),
                           colourBells, 26));

    // Second world, the fair: D minor, the motif in threes over an oom-pah and the organ's chords.
    s.push_back(withColour(make(6, {Dm(), Bb(), Gm(), A()}, drumsFair, bassOompah, 0,
                                "D-5:3 F-5:3 A-5:2 G-5:2 F-5:2 E-5:4 | D-5:3 F-5:3 D-5:2 C-5:8 | "
                                "A#4:3 D-5:3 G-5:2 F-5:2 D-5:2 A#4:4 | C#5:3 E-5:3 A-5:6 G-5:2 E-5:2",
                                60),
                           colourOrgan, 22));
    s.push_back(withColour(withArp(make(7, {Dm(), Bb(), Gm(), C()}, drumsFair, bassOompah, 0,
                                        "D-5:3 F-5:3 A-5:2 G-5:2 F-5:2 A-5:4 | A#5:6 A-5:2 F-5:8 | "
                                        "G-5:3 F-5:3 D-5:2 A#4:2 D-5:2 G-5:4 | E-5:8 G-5:4 ---:4",
                                        62),
                                   arpDotted, 18),
                           colourOrgan, 22));

    // Third world, the snowy fir: wide and floating, half time, a celesta falling through the chords.
    // The lead sings an octave lower here, the pads open above it.
    s.push_back(openPads(withColour(make(8, {F(), G(), Am(), C()}, drumsSnow, bassSub, 34,
                                         "A-3:8 C-4:4 F-4:4 | D-4:8 B-3:4 G-3:4 | E-4:12 D-4:2 C-4:2 | "
                                         "G-3:8 C-4:4 E-4:4",
                                         60),
                                    colourCelesta, 22)));
    s.push_back(openPads(withColour(make(9, {F(), G(), Am(), E()}, drumsSnow, bassSub, 34,
                                         "F-4:8 E-4:4 C-4:4 | D-4:8 G-4:4 D-4:4 | E-4:6 ---:2 A-3:4 C-4:4 | "
                                         "B-3:8 G#3:4 E-3:4",
                                         62),
                                    colourCelesta, 22)));

    // Fourth world, the harbour: the descent, driven by the growling bass; the second half of order 11
    // is the breakdown (no kick, no bass, the lead over the pads and a roll building).
    s.push_back(withArp(make(10, {Am(), G(), F(), E()}, drumsHarbour, bassGrowl, 32,
                             "A-4:2 C-5:2 E-5:4 A-5:4 G-5:2 E-5:2 | G-5:4 F-5:2 D-5:2 B-4:4 D-5:4 | "
                             "F-5:4 E-5:2 C-5:2 A-4:4 C-5:4 | G#4:4 B-4:4 E-5:4 G#5:4",
                             62),
                        arpPing, 14));
    section breakdown =
        withArp(make(11, {Am(), G(), F(), Fsharp()}, drumsHarbour, bassGrowl, 42,
                     "A-5:4 G-5:2 E-5:2 A-4:4 C-5:2 E-5:2 | D-5:2 ---:2 D-5:2 G-5:2 B-5:4 A-5:2 G-5:2 | "
                     "A-5:8 F-5:4 C-5:4 | A#4:8 C#5:4 F#5:4",
                     58),
                arpPing, 14, 0x3);
    breakdown.breakdownRow = 32;
    s.push_back(breakdown);

    // Fifth world, the koi pond: the main theme a tone higher, brass and ride, everything playing.
    s.push_back(withColour(withArp(make(12, {Bm(), G(), D(), A()}, drumsKoi, bassDrive, 34,
                                        "F#5:6 E-5:2 D-5:4 E-5:4 | D-5:6 B-4:2 B-4:8 | "
                                        "A-4:6 D-5:2 F#5:4 E-5:4 | E-5:10 ---:2 C#5:2 E-5:2",
                                        64),
                                   arpClimb, 18),
                           colourBrass, 30));
    s.push_back(withColour(withArp(make(13, {Bm(), G(), D(), E()}, drumsKoi, bassDrive, 34,
                                        "F#5:6 E-5:2 D-5:4 F#5:4 | G-5:6 F#5:2 D-5:8 | "
                                        "E-5:6 C#5:2 A-4:4 C#5:4 | B-4:4 E-5:4 G#5:8",
                                        64),
                                   arpClimb, 18),
                           colourBrass, 30));

    // Credits: home to A minor, and everything has died away before the order ends.
    section credits = withArp(make(14, {F(), G(), Am(), chord{}}, drumsOutro, bassHeld, 42,
                                   "A-4:8 C-5:8 | B-4:8 D-5:4 B-4:4 | A-4:8", 54),
                              arpEighths, 18, 0x3);
    credits.endRow = 44;
    s.push_back(credits);
    // The end: one hit, and the chord it began with, for players that play on.
    s.push_back(make(15, {Am(), chord{}, chord{}, chord{}}, drumsFinalHit, bassStab, 42, "", 0));
    return s;
}

}  // namespace

const std::vector<section>& pieceSections() {
    static const std::vector<section> sections = compose();
    return sections;
}
