// The pitched parts: bass, pads, arpeggio, each world's own voice and the lead, written bar by bar from a
// section's chords.
#include "score.h"

#include <algorithm>
#include <array>

namespace {

const uint8_t setPanning = 0x08;               // effect 8xx: panning xx
const uint8_t vibrato = 0x04;                  // effect 4xy: vibrato of speed x, depth y; 400 goes on
const uint8_t leadVibrato = 0x41;              // speed 4 (about 2.7 Hz), depth 1: about ±12 cents
const uint8_t padPanning[3] = {56, 128, 200};  // the three pad voices across the field
const uint8_t colourPanning[3] = {88, 168, 128};
const int ringRow = 40;  // the last chord is struck here and rings out to the end of the order,
const int dampRow = 62;  // damped only in its last quarter second, when it is down at −50 dBFS

bool sameChord(const chord& a, const chord& b) {
    return a.root == b.root && a.voices[0] == b.voices[0] && a.voices[1] == b.voices[1] &&
           a.voices[2] == b.voices[2];
}

bool isEmpty(const chord& c) { return c.root == 0; }

void writeBassNote(xmpattern& p, int row, uint8_t note, int sound, int volume, int length) {
    play(p, row, bassChannel, note, sound, volume);
    if (length > 0) keyOff(p, row + length, bassChannel);
}

// The arpeggio's notes over a chord: the pad notes an octave down, then at their own pitch, below the
// lead's register.
uint8_t arpTone(const chord& c, int index) { return uint8_t(c.voices[index % 3] - 12 + 12 * (index / 3)); }

// The chord's three notes moved by octaves into C-6 to B-6 (1047–1976 Hz), lowest first: the worlds'
// voices ring there, above the lead's fundamentals and below the octave where the ear tires.
std::array<uint8_t, 3> sixthOctave(const chord& c) {
    const uint8_t lowest = noteOf("C-6"), highest = noteOf("B-6");
    std::array<uint8_t, 3> notes;
    for (int v = 0; v < 3; ++v) {
        int n = c.voices[v];
        while (n < lowest) n += 12;
        while (n > highest) n -= 12;
        notes[v] = uint8_t(n);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The chord struck on the three colour channels, at its written voicing moved by `shift`, or in the
// sixth octave when `high`.
void chordStab(xmpattern& p, int row, int length, const chord& c, int shift, int sound, int volume,
               bool high = false) {
    const std::array<uint8_t, 3> top = sixthOctave(c);
    for (int v = 0; v < 3; ++v) {
        play(p, row, colourChannel + v, high ? top[v] : uint8_t(c.voices[v] + shift), sound,
             volume - (v == 1 ? 4 : 0));
        setEffect(p, row, colourChannel + v, setPanning, colourPanning[v]);
        keyOff(p, row + length, colourChannel + v);
    }
}

}  // namespace

void writeBass(xmpattern& p, const section& s) {
    for (int bar = 0; bar < 4; ++bar) {
        const int b = bar * 16;
        if (b >= s.breakdownRow || b >= s.endRow || isEmpty(s.bars[bar])) continue;
        const uint8_t root = s.bars[bar].root, octave = uint8_t(root + 12), fifth = uint8_t(root + 7);
        auto bassNote = [&](int row, uint8_t note, int sound, int volume, int length) {
            writeBassNote(p, row, note, sound, volume + s.bassLevel, length);
        };
        switch (s.bass) {
        case bassHeld: bassNote(b, root, bassSound, 52, 15); break;
        case bassOffbeat:
            bassNote(b, root, bassSound, 60, 2);
            for (int beat = 0; beat < 4; ++beat) bassNote(b + 4 * beat + 2, octave, bassSound, 50, 2);
            break;
        case bassOompah:
            bassNote(b, root, bassSound, 62, 3);
            bassNote(b + 8, fifth, bassSound, 56, 3);
            bassNote(b + 14, octave, bassSound, 40, 1);
            break;
        case bassSub:  // with the half-time kick: 0 and 10
            bassNote(b, root, bassSound, 58, 9);
            bassNote(b + 10, fifth, bassSound, 50, 5);
            break;
        case bassGrowl:  // rolling sixteenths: the root, its octave on the "and" of every beat
            for (int row = 0; row < 16; ++row)
                bassNote(b + row, row % 4 == 2 ? octave : root, growlSound,
                         row % 4 == 0 ? 60
                         : row % 2    ? 44
                                      : 52,
                         0);
            break;
        case bassDrive:
            for (int row = 0; row < 16; row += 2)
                bassNote(b + row, row % 4 == 2 ? octave : root, bassSound, row % 4 ? 56 : 64, 0);
            break;
        case bassStab:
            if (bar == 0) bassNote(s.drums == drumsHit ? 4 : 0, root, bassSound, 60, 20);
            break;
        default: break;
        }
    }
    if (s.breakdownRow < 64) keyOff(p, s.breakdownRow, bassChannel);
    if (s.endRow < 64) keyOff(p, s.endRow, bassChannel);
}

void writePads(xmpattern& p, const section& s, padstate& state) {
    const int shift = s.padShift;
    auto release = [&](int row) {
        if (!isEmpty(state.sounding))
            for (int v = 0; v < 3; ++v) keyOff(p, row, padChannel + 3 * state.set + v);
        state.sounding = chord{};
    };
    for (int bar = 0; bar < 4; ++bar) {
        const int row = bar * 16;
        const chord& c = s.bars[bar];
        if (row >= s.endRow) break;
        if (s.padVolume == 0 || isEmpty(c)) {
            release(row);
            continue;
        }
        if (sameChord(c, state.sounding)) continue;
        release(row);
        state.set = 1 - state.set;
        const bool quiet = row >= s.breakdownRow && row < 48;  // the breakdown, until its build
        for (int v = 0; v < 3; ++v) {
            int channel = padChannel + 3 * state.set + v;
            play(p, row, channel, uint8_t(c.voices[v] + shift), padSound,
                 (quiet ? s.quietVolume : s.padVolume) - (v == 1 ? 4 : 0));
            setEffect(p, row, channel, setPanning, padPanning[v]);
        }
        state.sounding = c;
    }
    if (s.endRow < 64) release(s.endRow);
}

void writeArp(xmpattern& p, const section& s) {
    static const int quarters[] = {0, 2, 1, 2}, eighths[] = {0, 1, 2, 1}, wide[] = {0, 1, 2, 3, 4, 5, 4, 3};
    static const int dottedRows[] = {0, 3, 6, 8, 11, 14}, dotted[] = {0, 3, 4, 1, 5, 2};
    static const int ping[] = {0, 4, 1, 5, 2, 4, 1, 3};
    static const int climb[] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 3, 4, 5, 4, 3, 2, 1};
    static const int rising[] = {3, 4, 5, 3, 4, 5, 4, 5};
    const int to = s.breakdownRow < s.endRow ? s.breakdownRow : s.endRow;
    const bool build = s.breakdownRow < 48;  // the arpeggio comes back for the breakdown's build
    for (int row = 0; row < 64; ++row) {
        if (row >= to && !(build && row >= 48)) continue;
        const chord& c = s.bars[row / 16];
        if (isEmpty(c) || !(s.arpBars & (1 << (row / 16)) || (build && row >= 48))) continue;
        const int inBar = row % 16;
        int index = -1;
        switch (s.arp) {
        case arpQuarters:
            if (row >= 8 && row % 4 == 0) index = quarters[(row / 4) % 4];
            break;
        case arpEighths:
            if (row % 2 == 0) index = eighths[(row / 2) % 4];
            break;
        case arpWideEighths:
            if (row % 2 == 0) index = wide[(row / 2) % 8];
            break;
        case arpSixteenths: index = wide[row % 8]; break;
        case arpDotted:  // 3 + 3 + 2 in eighths and sixteenths
            for (int i = 0; i < 6; ++i)
                if (inBar == dottedRows[i]) index = dotted[i];
            break;
        case arpPing: index = ping[row % 8]; break;
        case arpClimb: index = climb[inBar]; break;
        default: break;
        }
        if (index < 0) continue;
        if (build && row >= 48) index = row < 56 ? wide[row % 8] : rising[row % 8];  // climbing to its top
        int volume = s.arpVolume + (row % 4 == 0 ? 6 : 0);
        if (build && row >= 48) volume = s.arpVolume - 8 + (row - 48);
        if (s.order <= 3) volume += row / 10;          // the title's arpeggio opens as it goes
        if (s.drums == drumsOutro) volume -= row / 3;  // and the outro's dies away
        play(p, row, arpChannel, arpTone(c, index), pluckSound, volume);
    }
    if (to < 64) keyOff(p, to, arpChannel);
}

void writeColour(xmpattern& p, const section& s) {
    if (s.colour == colourNone)  // nothing of the world before rings on
        for (int v = 0; v < 3; ++v) keyOff(p, 0, colourChannel + v);
    for (int bar = 0; bar < 4; ++bar) {
        const int b = bar * 16;
        const chord& c = s.bars[bar];
        if (isEmpty(c)) continue;
        const int v = s.colourVolume;
        const std::array<uint8_t, 3> top = sixthOctave(c);
        switch (s.colour) {
        case colourBells:  // lanterns swaying: a chime on every eighth, left and right in turn, up and down
                           // the chord
            for (int row = 0; row < 16; row += 2) {
                static const int tones[] = {0, 2, 1, 2, 0, 2, 1, 2};
                const int channel = colourChannel + (row / 2) % 2;
                play(p, b + row, channel, top[tones[row / 2]], bellSound, v - (row % 4 ? 8 : 0));
                setEffect(p, b + row, channel, setPanning, (row / 2) % 2 ? 184 : 72);
            }
            break;
        case colourOrgan:  // the "pah" of beats two and four, a push on row 10, pick-ups on rows 7 and 15
            chordStab(p, b + 4, 2, c, 0, organSound, v, true);
            chordStab(p, b + 7, 1, c, 0, organSound, v - 12, true);
            chordStab(p, b + 10, 1, c, 0, organSound, v - 8, true);
            chordStab(p, b + 12, 2, c, 0, organSound, v, true);
            if (bar < 3)
                chordStab(p, b + 15, 1, c, 0, organSound, v - 12,
                          true);  // its release would fall past the order
            break;
        case colourCelesta:
            for (int row = 0; row < 16; row += 2) {
                int r = b + row;
                // in order 9 the celesta climbs while the picture spins backwards, rows 29–39
                bool climbs = s.order == 9 && r >= 29 && r < 40;
                int index = climbs ? (r / 2) % 3 : 2 - (r / 2) % 3;
                play(p, r, colourChannel + (r / 2) % 2, top[index], celestaSound, v - (row % 4 ? 8 : 0));
            }
            break;
        case colourBrass:  // stabs in 3 + 3 + 4 + 2 + 4
            for (int row : {0, 3, 6, 10, 12})
                chordStab(p, b + row, 2, c, -12, brassSound, row ? v - 4 : v + 2);
            break;
        case colourRing:  // the last bar's chord, struck on row 40 over its root two octaves down
            if (bar != 3) break;
            for (int voice = 0; voice < 3; ++voice) {
                play(p, ringRow, colourChannel + voice, c.voices[voice], ringSound, v - (voice == 1 ? 4 : 0));
                setEffect(p, ringRow, colourChannel + voice, setPanning, colourPanning[voice]);
                keyOff(p, dampRow, colourChannel + voice);
            }
            play(p, ringRow, bassChannel, uint8_t(c.root + 12), ringSound, v);
            keyOff(p, dampRow, bassChannel);
            break;
        default: break;
        }
    }
}

bool writeLead(xmpattern& p, const section& s, std::string& error) {
    std::vector<phrasenote> notes;
    if (!parsePhrase(s.lead, notes, error)) return false;
    // the lead's own channel and its doublings': each a note `shift` away on its sound, at a volume
    struct voice {
        int channel, sound, shift, volume;
    };
    std::vector<voice> voices = {{leadChannel, leadSound, 0, s.leadVolume}};
    for (int d = 0; d < 2; ++d) {
        const doubling& double_ = s.doubles[d];
        if (double_.sound)
            voices.push_back({doubleChannel + d, double_.sound, double_.shift, double_.volume});
        else
            keyOff(p, 0, doubleChannel + d);  // nothing carries over from the order before
    }
    for (const voice& v : voices) {
        if (notes.empty()) keyOff(p, 0, v.channel);
        for (size_t i = 0; i < notes.size(); ++i) {
            const phrasenote& n = notes[i];
            if (n.row >= p.rows) break;
            if (n.note == 0) {
                keyOff(p, n.row, v.channel);
                continue;
            }
            const bool quiet = n.row >= s.breakdownRow && n.row < 48;  // the breakdown, until its build
            int volume =
                (quiet ? s.quietVolume * v.volume / s.leadVolume : v.volume) + (n.row % 16 == 0 ? 4 : 0);
            play(p, n.row, v.channel, uint8_t(n.note + v.shift), v.sound, volume);
            if (v.channel == leadChannel &&
                n.length >= 6)  // long notes sing: a gentle vibrato once they have
                for (int r = n.row + 2; r < n.row + n.length; ++r)  // sounded for two rows
                    setEffect(p, r, leadChannel, vibrato, r == n.row + 2 ? leadVibrato : 0);
            bool followed = i + 1 < notes.size() && notes[i + 1].note != 0;
            if (!followed && n.row + n.length < p.rows) keyOff(p, n.row + n.length, v.channel);
        }
    }
    return true;
}

void writeEcho(std::vector<xmpattern>& patterns, int from, int to, int delay, int volumePercent,
               uint8_t panning) {
    for (size_t i = 0; i < patterns.size(); ++i)
        for (int row = 0; row < patterns[i].rows; ++row) {
            const xmnote source = cellAt(patterns[i], row, from);
            if (source.note == 0 && source.effect == 0) continue;
            size_t target = i;
            int r = row + delay;
            if (r >= patterns[i].rows) {
                r -= patterns[i].rows;
                if (++target >= patterns.size()) continue;
            }
            xmnote& c = cellAt(patterns[target], r, to);
            if (source.note == 0) {  // the vibrato of a held note: the echo bends with the lead
                c.effect = source.effect;
                c.param = source.param;
                continue;
            }
            c.note = source.note;
            c.instrument = source.instrument;
            c.volume = source.volume ? uint8_t(0x10 + (source.volume - 0x10) * volumePercent / 100) : 0;
            c.effect = source.note == keyOffNote ? 0 : setPanning;
            c.param = source.note == keyOffNote ? 0 : panning;
        }
}
