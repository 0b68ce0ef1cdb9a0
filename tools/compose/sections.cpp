// The piece, order by order: chords, parts and the lead's phrases. Each world adds to the one before
// (more parts, a wider register, denser drums) and puts its own voice in front.
//
//   orders 0–3   title, A minor: a hit on row 4, pads, bass and an arpeggio that opens; the lead states
//                the motif in orders 1 and 2; order 3 builds to a snare roll
//   orders 4–5   the lantern night, A minor, i–VI–III–VII: the main theme, lantern bells swaying in
//                eighths, four on the floor with closed hats, the bass on the off-beats
//   orders 6–7   the fair, D minor, i–VI–iv–V: the motif in threes, an oom-pah under a calliope's chords,
//                tambourine and claps, no hats
//   orders 8–9   the snowy fir, F major and A minor: long lead notes an octave down, open pads, a celesta
//                on top, a deep bass, half time with rims
//   orders 10–11 the harbour, A minor, the descending i–VII–VI–V: the growling bass in sixteenths, shaker
//                and the fullest beat; from row 32 of order 11 the breakdown, a roll building into the
//                climax from row 48
//   orders 12–13 the koi pond, B minor, the climax: the main theme a tone higher, doubled by the brass,
//                brass stabs, the ride, everything playing; order 13 doubles the lead an octave up too
//   order 14     credits: F–G, the dominant, and on row 40 the last chord of A minor, struck with its
//                crash and ringing to the end of the show
//   order 15     silence: the show ends as it begins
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

// Title: the hit of row 4, then the motif over pads, bass and an arpeggio that opens.
void titleOrders(std::vector<section>& s) {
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
}

// First world, the lantern night: the main theme over a straight beat, and the lantern bells swaying
// in eighths around it. The fewest parts of the worlds: no arpeggio, quiet pads.
void lanternOrders(std::vector<section>& s) {
    section lantern = make(4, {Am(), F(), C(), G()}, drumsLantern, bassOffbeat, 26,
                           "E-5:6 D-5:2 C-5:4 D-5:4 | C-5:6 A-4:2 A-4:8 | "
                           "G-4:6 C-5:2 E-5:4 D-5:4 | D-5:10 ---:2 B-4:2 D-5:2",
                           42);
    lantern.colour = colourBells, lantern.colourVolume = 25;
    lantern.bassLevel = -12;
    s.push_back(lantern);
    lantern = make(5, {Am(), F(), G(), A()}, drumsLantern, bassOffbeat, 26,
                   "E-5:6 D-5:2 C-5:4 E-5:4 | F-5:6 E-5:2 C-5:8 | "
                   "D-5:6 B-4:2 G-4:4 B-4:4 | C#5:8 E-5:4 ---:4",
                   44);
    lantern.colour = colourBells, lantern.colourVolume = 25;
    lantern.bassLevel = -12;
    s.push_back(lantern);
}

// Second world, the fair: D minor, the motif in threes over an oom-pah, a calliope's chords on every
// "pah" and its pick-ups, tambourine; the arpeggio in threes joins in order 7.
void fairOrders(std::vector<section>& s) {
    section fair = make(6, {Dm(), Bb(), Gm(), A()}, drumsFair, bassOompah, 0,
                        "D-5:3 F-5:3 A-5:2 G-5:2 F-5:2 E-5:4 | D-5:3 F-5:3 D-5:2 C-5:8 | "
                        "A#4:3 D-5:3 G-5:2 F-5:2 D-5:2 A#4:4 | C#5:3 E-5:3 A-5:6 G-5:2 E-5:2",
                        49);
    fair.colour = colourOrgan, fair.colourVolume = 26;
    fair.bassLevel = -4;
    s.push_back(fair);
    fair = make(7, {Dm(), Bb(), Gm(), C()}, drumsFair, bassOompah, 0,
                "D-5:3 F-5:3 A-5:2 G-5:2 F-5:2 A-5:4 | A#5:6 A-5:2 F-5:8 | "
                "G-5:3 F-5:3 D-5:2 A#4:2 D-5:2 G-5:4 | E-5:8 G-5:4 ---:4",
                51);
    fair.colour = colourOrgan, fair.colourVolume = 26;
    fair.bassLevel = -4;
    fair.arp = arpDotted, fair.arpVolume = 18;
    s.push_back(fair);
}

// Third world, the snowy fir: wide and floating, half time, the widest register yet: a deep bass, the
// lead an octave lower, the pads open above it and a celesta falling through the chords on top.
void snowOrders(std::vector<section>& s) {
    section snow = make(8, {F(), G(), Am(), C()}, drumsSnow, bassSub, 30,
                        "A-3:8 C-4:4 F-4:4 | D-4:8 B-3:4 G-3:4 | E-4:12 D-4:2 C-4:2 | G-3:8 C-4:4 E-4:4", 52);
    snow.padShift = 0;
    snow.bassLevel = -4;
    snow.colour = colourCelesta, snow.colourVolume = 40;
    s.push_back(snow);
    snow = make(9, {F(), G(), Am(), E()}, drumsSnow, bassSub, 30,
                "F-4:8 E-4:4 C-4:4 | D-4:8 G-4:4 D-4:4 | E-4:6 ---:2 A-3:4 C-4:4 | B-3:8 G#3:4 E-3:4", 54);
    snow.padShift = 0;
    snow.bassLevel = -4;
    snow.colour = colourCelesta, snow.colourVolume = 40;
    s.push_back(snow);
}

// Fourth world, the harbour: the descent, driven by the growling bass, an arpeggio pinging in
// sixteenths, shaker and the fullest beat yet. The second half of order 11 is the breakdown: no kick,
// no bass, the lead and the pads quiet over light claps, until a roll and the arpeggio build from
// row 48 into the climax.
void harbourOrders(std::vector<section>& s) {
    section harbour = make(10, {Am(), G(), F(), E()}, drumsHarbour, bassGrowl, 34,
                           "A-4:2 C-5:2 E-5:4 A-5:4 G-5:2 E-5:2 | G-5:4 F-5:2 D-5:2 B-4:4 D-5:4 | "
                           "F-5:4 E-5:2 C-5:2 A-4:4 C-5:4 | G#4:4 B-4:4 E-5:4 G#5:4",
                           64);
    harbour.arp = arpPing, harbour.arpVolume = 20, harbour.arpBars = 0xC;
    harbour.bassLevel = 4;
    s.push_back(harbour);
    harbour = make(11, {Am(), G(), F(), Fsharp()}, drumsHarbour, bassGrowl, 38,
                   "A-5:4 G-5:2 E-5:2 A-4:4 C-5:2 E-5:2 | D-5:2 ---:2 D-5:2 G-5:2 B-5:4 A-5:2 G-5:2 | "
                   "A-5:8 F-5:4 C-5:4 | A#4:8 C#5:4 F#5:4",
                   64);
    harbour.arp = arpPing, harbour.arpVolume = 20, harbour.arpBars = 0x3;
    harbour.bassLevel = 4;
    harbour.breakdownRow = 32, harbour.quietVolume = 26;
    s.push_back(harbour);
}

// Fifth world, the koi pond, the climax: the main theme a tone higher, doubled an octave down by the
// brass, brass stabs, the ride, everything playing; order 13 doubles the lead an octave up as well.
void koiOrders(std::vector<section>& s) {
    section koi = make(12, {Bm(), G(), D(), A()}, drumsKoi, bassDrive, 24,
                       "F#5:6 E-5:2 D-5:4 E-5:4 | D-5:6 B-4:2 B-4:8 | "
                       "A-4:6 D-5:2 F#5:4 E-5:4 | E-5:10 ---:2 C#5:2 E-5:2",
                       64);
    koi.arp = arpClimb, koi.arpVolume = 12;
    koi.colour = colourBrass, koi.colourVolume = 39;
    koi.bassLevel = -18;
    koi.doubles[0] = doubling{brassSound, -12, 34};
    s.push_back(koi);
    koi = make(13, {Bm(), G(), D(), E()}, drumsKoi, bassDrive, 28,
               "F#5:6 E-5:2 D-5:4 F#5:4 | G-5:6 F#5:2 D-5:8 | "
               "E-5:6 C#5:2 A-4:4 C#5:4 | B-4:4 E-5:4 G#5:8",
               64);
    koi.arp = arpClimb, koi.arpVolume = 12;
    koi.colour = colourBrass, koi.colourVolume = 46;
    koi.bassLevel = -16;
    koi.doubles[0] = doubling{brassSound, -12, 38};
    koi.doubles[1] = doubling{leadSound, 12, 30};
    s.push_back(koi);
}

// Credits: F and G, the dominant, and on row 40 home to A minor: the last chord, struck with its crash,
// rings to the end of the show; then order 15, where the show has ended.
void creditsOrders(std::vector<section>& s) {
    section credits = make(14, {F(), G(), E(), Am()}, drumsOutro, bassHeld, 42,
                           "A-4:8 C-5:8 | B-4:8 D-5:4 B-4:4 | G#4:8 A-4:8", 54);
    credits.arp = arpEighths, credits.arpVolume = 18, credits.arpBars = 0x3;
    credits.colour = colourRing, credits.colourVolume = 56;
    credits.endRow = 40;
    s.push_back(credits);
    // The show has ended: nothing plays, for players that play on.
    s.push_back(make(15, {chord{}, chord{}, chord{}, chord{}}, drumsNone, bassNone, 0, "", 0));
}

std::vector<section> compose() {
    std::vector<section> s;
    titleOrders(s);
    lanternOrders(s);
    fairOrders(s);
    snowOrders(s);
    harbourOrders(s);
    koiOrders(s);
    creditsOrders(s);
    return s;
}

}  // namespace

const std::vector<section>& pieceSections() {
    static const std::vector<section> sections = compose();
    return sections;
}
