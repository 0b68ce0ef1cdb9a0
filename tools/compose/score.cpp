/*
 * Writes single cells into patterns and turns note names into chords and phrases. The cell writers
 * ignore rows outside the pattern, so callers may run past its end. play and setEffect fill
 * different fields and can share a cell in either order, while keyOff gives way to a note already
 * there. Both text readers go through noteOf and take 0 as a failed name.
 */
#include "score.h"

#include <sstream>

uint8_t noteOf(const std::string& name) { return noteNumber(name.c_str()); }

void play(xmpattern& p, int row, int channel, uint8_t note, int instrument, int volume) {
    if (row < 0 || row >= p.rows) return;
    xmnote& c = cellAt(p, row, channel);
    c.note = note;
    c.instrument = uint8_t(instrument);
    c.volume = uint8_t(0x10 + (volume < 0 ? 0 : volume > 64 ? 64 : volume));  // 0x10–0x50: set volume 0–64
}

void keyOff(xmpattern& p, int row, int channel) {
    if (row < 0 || row >= p.rows) return;
    xmnote& c = cellAt(p, row, channel);
    // Replaces the whole cell, so an effect set on it earlier is lost; set it afterwards.
    if (c.note == 0) c = xmnote{keyOffNote, 0, 0, 0, 0};
}

void setEffect(xmpattern& p, int row, int channel, uint8_t effect, uint8_t param) {
    if (row < 0 || row >= p.rows) return;
    xmnote& c = cellAt(p, row, channel);
    c.effect = effect;
    c.param = param;
}

chord chordOf(const char* root, const char* voices) {
    chord c;
    c.root = noteOf(root);
    std::istringstream in(voices);
    std::string name;
    for (int i = 0; i < 3 && in >> name; ++i) c.voices[i] = noteOf(name);
    // Fewer than three voices leave a zero and also give the empty chord; a fourth name is
    // ignored.
    if (!c.root || !c.voices[0] || !c.voices[1] || !c.voices[2]) return chord{};
    return c;
}

bool parsePhrase(const std::string& text, std::vector<phrasenote>& notes, std::string& error) {
    notes.clear();
    std::istringstream in(text);
    std::string token;
    int row = 0;
    while (in >> token) {
        if (token == "|") {
            if (row % 16 != 0) {
                error = "bar line at row " + std::to_string(row) + " in \"" + text + "\"";
                return false;
            }
            continue;
        }
        size_t colon = token.find(':');
        // A missing colon counts as length 0 and is rejected below.
        int length = colon == std::string::npos ? 0 : std::atoi(token.c_str() + colon + 1);
        std::string name = token.substr(0, colon);
        uint8_t note = name == "---" ? 0 : noteOf(name);
        if (length <= 0 || (name != "---" && note == 0)) {
            error = "not a note: \"" + token + "\"";
            return false;
        }
        phrasenote n;
        n.row = row;
        n.length = length;
        n.note = note;
        notes.push_back(n);
        // Rests advance the row too: "E-5:6 D-5:2 C-5:4 D-5:4" starts notes on rows 0, 6, 8 and
        // 12, and a bar line fits at 16.
        row += length;
    }
    return true;
}
