// The pitched parts: bass, pads, arpeggio and lead, written bar by bar from a section's chords.
#include "score.h"

namespace {

const uint8_t setPanning = 0x08;               // effect 8xx: panning xx
const uint8_t vibrato = 0x04;                  // effect 4xy: vibrato of speed x, depth y
const uint8_t padPanning[3] = {56, 128, 200};  // the three pad voices across the field

bool sameChord(const chord& a, const chord& b) {
    return a.root == b.root && a.voices[0] == b.voices[0] && a.voices[1] == b.voices[1] &&
           a.voices[2] == b.voices[2];
}

bool isEmpty(const chord& c) { return c.root == 0; }

void bassNote(xmpattern& p, int row, uint8_t note, int volume, int length) {
    play(p, row, bassChannel, note, bassSound, volume);
    if (length > 0) keyOff(p, row + length, bassChannel);
}

// The arpeggio's notes over a chord: its three pad notes, then the same an octave and two octaves up.
uint8_t arpTone(const chord& c, int index) { return uint8_t(c.voices[index % 3] + 12 * (index / 3)); }

}  // namespace

void writeBass(xmpattern& p, const section& s) {
    for (int bar = 0; bar < 4; ++bar) {
        const int b = bar * 16;
        const uint8_t root = s.bars[bar].root, octave = uint8_t(root + 12), fifth = uint8_t(root + 7);
        switch (s.bass) {
        case bassHeld: bassNote(p, b, root, 44, 15); break;
        case bassOffbeat:
            for (int beat = 0; beat < 4; ++beat) bassNote(p, b + 4 * beat + 2, root, 52, 2);
            break;
        case bassOctaves:
            for (int beat = 0; beat < 4; ++beat) {
                bassNote(p, b + 4 * beat, root, 54, 0);
                bassNote(p, b + 4 * beat + 2, octave, 44, 0);
                bassNote(p, b + 4 * beat + 3, root, 40, 1);
            }
            break;
        case bassSyncopated:  // with the broken kick: 0, 6, 10, and the octave as a pickup
            bassNote(p, b, root, 56, 5);
            bassNote(p, b + 6, root, 50, 3);
            bassNote(p, b + 10, fifth, 52, 4);
            bassNote(p, b + 14, octave, 44, 2);
            break;
        case bassRolling:
            for (int row = 0; row < 16; ++row) {
                static const int volumes[4] = {56, 34, 46, 34};
                bassNote(p, b + row, row % 4 == 2 ? octave : root, volumes[row % 4], 0);
            }
            break;
        case bassDrive:
            for (int row = 0; row < 16; row += 2)
                bassNote(p, b + row, row % 4 == 2 ? octave : root, row % 4 ? 44 : 50, 0);
            break;
        case bassStab:
            if (bar == 0) bassNote(p, s.drums == drumsHit ? 4 : 0, root, 60, 20);
            break;
        default: break;
        }
    }
}

void writePads(xmpattern& p, const section& s, padstate& state) {
    for (int bar = 0; bar < 4; ++bar) {
        const int row = bar * 16;
        const chord& c = s.bars[bar];
        if (s.padVolume == 0 || isEmpty(c)) {
            if (!isEmpty(state.sounding))
                for (int v = 0; v < 3; ++v) keyOff(p, row, padChannel + 3 * state.set + v);
            state.sounding = chord{};
            continue;
        }
        bool finalHit =
            s.drums == drumsFinalHit && bar == 0;  // strikes its chord even when it is already sounding
        if (sameChord(c, state.sounding) && !finalHit) continue;
        if (!isEmpty(state.sounding))
            for (int v = 0; v < 3; ++v) keyOff(p, row, padChannel + 3 * state.set + v);
        state.set = 1 - state.set;
        for (int v = 0; v < 3; ++v) {
            int channel = padChannel + 3 * state.set + v;
            play(p, row, channel, c.voices[v], padSound, s.padVolume - (v == 1 ? 4 : 0));
            setEffect(p, row, channel, setPanning, padPanning[v]);
        }
        state.sounding = c;
    }
    if (s.drums == drumsFinalHit) {  // the last chord is a stab that rings out
        for (int v = 0; v < 3; ++v) keyOff(p, 12, padChannel + 3 * state.set + v);
        state.sounding = chord{};
    }
}

void writeArp(xmpattern& p, const section& s) {
    static const int quarters[] = {0, 2, 1, 2}, eighths[] = {0, 1, 2, 1}, wide[] = {0, 1, 2, 3, 4, 5, 4, 3};
    static const int dottedRows[] = {0, 3, 6, 8, 11, 14}, dotted[] = {0, 3, 4, 1, 5, 2};
    static const int ping[] = {0, 4, 1, 5, 2, 4, 1, 3};
    static const int climb[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};
    for (int row = 0; row < 64; ++row) {
        const chord& c = s.bars[row / 16];
        if (isEmpty(c)) continue;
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
        case arpFalling:
            // in order 9 the arpeggio climbs while the picture spins backwards, rows 29–39
            index = s.order == 9 && row >= 29 && row < 40 ? row % 6 : 5 - row % 6;
            break;
        case arpPing: index = ping[row % 8]; break;
        case arpClimb: index = climb[inBar]; break;
        default: break;
        }
        if (index < 0) continue;
        int volume = s.arpVolume + (row % 4 == 0 ? 6 : 0);
        if (s.order <= 3) volume += row / 10;          // the title's arpeggio opens as it goes
        if (s.drums == drumsOutro) volume -= row / 3;  // and the outro's dies away
        play(p, row, arpChannel, arpTone(c, index), pluckSound, volume);
    }
}

bool writeLead(xmpattern& p, const section& s, std::string& error) {
    std::vector<phrasenote> notes;
    if (!parsePhrase(s.lead, notes, error)) return false;
    if (notes.empty()) keyOff(p, 0, leadChannel);
    for (size_t i = 0; i < notes.size(); ++i) {
        const phrasenote& n = notes[i];
        if (n.row >= p.rows) break;
        if (n.note == 0) {
            keyOff(p, n.row, leadChannel);
            continue;
        }
        play(p, n.row, leadChannel, n.note, leadSound, s.leadVolume + (n.row % 16 == 0 ? 4 : 0));
        if (n.length >= 8)  // long notes sing: a vibrato from their fourth row on
            for (int r = n.row + 4; r < n.row + n.length; ++r)
                setEffect(p, r, leadChannel, vibrato, r == n.row + 4 ? 0x34 : 0);
        bool followed = i + 1 < notes.size() && notes[i + 1].note != 0;
        if (!followed && n.row + n.length < p.rows) keyOff(p, n.row + n.length, leadChannel);
    }
    return true;
}

void writeEcho(std::vector<xmpattern>& patterns, int from, int to, int delay, int volumePercent,
               uint8_t panning) {
    for (size_t i = 0; i < patterns.size(); ++i)
        for (int row = 0; row < patterns[i].rows; ++row) {
            const xmnote source = cellAt(patterns[i], row, from);
            if (source.note == 0) continue;
            size_t target = i;
            int r = row + delay;
            if (r >= patterns[i].rows) {
                r -= patterns[i].rows;
                if (++target >= patterns.size()) continue;
            }
            xmnote& c = cellAt(patterns[target], r, to);
            c.note = source.note;
            c.instrument = source.instrument;
            c.volume = source.volume ? uint8_t(0x10 + (source.volume - 0x10) * volumePercent / 100) : 0;
            c.effect = source.note == keyOffNote ? 0 : setPanning;
            c.param = source.note == keyOffNote ? 0 : panning;
        }
}
