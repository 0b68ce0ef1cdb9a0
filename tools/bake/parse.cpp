// Parsing of world and camera sources: whitespace-separated tokens, `#` comments, keywords
// followed by the numbers that belong to them.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "bake.h"

namespace {

// Turns source text into a sourceWorld or a flat camera table, stopping at the first fault. The
// text is split into tokens that remember their line, and a reader walks over them with one shared
// position. The two parse functions take a keyword, then hand over to helpers that consume what
// belongs to it, so line breaks carry no meaning beyond the messages. Checks that depend on a
// whole world, such as colours against the palette, wait until every token is read.
struct token {
    std::string text;
    int line;
};

// Neither a comment nor a token consumes the newline that ends it, so lines are counted in one
// place only. A '#' also ends a token without a space before it: "12#left" gives the token "12".
// Treating '\r' as a blank lets files with CRLF line ends through.
std::vector<token> tokenize(const std::string& text) {
    std::vector<token> out;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            line++;
            i++;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') i++;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else {
            size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
                   text[i] != '\n' && text[i] != '#')
                i++;
            out.push_back({text.substr(start, i - start), line});
        }
    }
    return out;
}

// The whole token has to be consumed, so "12a" is not a number, while "1e3" is. The isfinite test
// turns away "inf" and "nan", which strtod accepts, and errno catches values out of range such as
// "1e999". `value` may be overwritten even when the result is false.
bool asNumber(const std::string& s, double& value) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && errno == 0 && std::isfinite(value);
}

// Reads tokens and reports faults at their line.
struct reader {
    // `file` and `error` are references, so both strings must outlive the reader.
    const std::string& file;
    std::vector<token> tokens;
    // Index of the next unread token; the helpers move it forward only.
    size_t at = 0;
    std::string& error;

    bool done() const { return at >= tokens.size(); }
    // Gives the line of the next token, not of the one just taken. At the end of the text it falls
    // back to the last token's line, or to 1 if there are no tokens.
    int line() const { return done() ? (tokens.empty() ? 1 : tokens.back().line) : tokens[at].line; }
    // Returns false so that a caller can report a fault and leave in one statement.
    bool fail(int where, const std::string& message) {
        error = file + ":" + std::to_string(where) + ": " + message;
        return false;
    }
    bool nextIsNumber() const {
        double v;
        return !done() && asNumber(tokens[at].text, v);
    }
    // The run of numbers after a keyword.
    std::vector<double> numbers() {
        // The token that ends the run stays unread and becomes the next keyword. An empty run is
        // no fault here; callers check the count they need.
        std::vector<double> out;
        double v;
        while (!done() && asNumber(tokens[at].text, v)) {
            out.push_back(v);
            at++;
        }
        return out;
    }
    // The same run read straight to single precision (no rounding through double).
    std::vector<float> floats() {
        std::vector<float> out;
        double v;
        while (!done() && asNumber(tokens[at].text, v)) {
            out.push_back(std::strtof(tokens[at].text.c_str(), nullptr));
            at++;
        }
        return out;
    }
    // Takes any token, even one that is a keyword elsewhere, so "world palette" names the world
    // "palette". `where` is the line of the keyword being parsed, used when no token is left to
    // point at.
    bool word(std::string& out, const std::string& what, int where) {
        if (done()) return fail(where, "expected " + what + " at the end of the file");
        out = tokens[at++].text;
        return true;
    }
    // On a fault the offending token stays unread, and the message points to its line, which may
    // come after the keyword's.
    bool number(double& out, const std::string& what, int where) {
        if (done() || !asNumber(tokens[at].text, out))
            return fail(done() ? where : tokens[at].line,
                        "expected " + what +
                            (done() ? " at the end of the file" : ", found '" + tokens[at].text + "'"));
        at++;
        return true;
    }
    bool single(float& out, const std::string& what, int where) {
        double v;
        if (!number(v, what, where)) return false;
        // number() has already stepped past the token, hence at - 1. Converting the text again
        // avoids rounding twice, first to double and then to float.
        out = std::strtof(tokens[at - 1].text.c_str(), nullptr);
        return true;
    }
    bool keyword(const std::string& expected, int where) {
        if (done() || tokens[at].text != expected)
            return fail(done() ? where : tokens[at].line, "expected '" + expected + "'");
        at++;
        return true;
    }
};

bool whole(double v) { return v == std::floor(v); }

// Appends to `out` only after both counts pass. "0 0 4 0 4 3" is six numbers and gives three
// points, just enough for an outline; a seventh number would be refused as an odd count.
bool pairsOf(reader& r, int where, const std::string& what, std::vector<point>& out, size_t least) {
    std::vector<double> n = r.numbers();
    if (n.size() % 2) return r.fail(where, what + " needs x y pairs, found an odd count of numbers");
    if (n.size() / 2 < least)
        return r.fail(where, what + " needs at least " + std::to_string(least) + " points, found " +
                                 std::to_string(n.size() / 2));
    for (size_t i = 0; i < n.size(); i += 2) out.push_back({n[i], n[i + 1]});
    return true;
}

// -128 is refused although a signed byte could hold it, which keeps the range symmetric like that
// of the quantised coordinates. An empty run passes here; rawPart compares the lengths of the
// three axes later.
bool bytesOf(reader& r, int where, const std::string& what, std::vector<int>& out) {
    for (double v : r.numbers()) {
        if (!whole(v) || v < -127 || v > 127)
            return r.fail(where, what + " values must be whole numbers in -127..127");
        out.push_back((int)v);
    }
    return true;
}

bool rawPart(reader& r, sourceBody& b) {
    // raw  x ...  y ...  z ...  scales +x +y +z -x -y -z  faces a b c ...
    for (const char* part : {"x", "y", "z", "scales", "faces"}) {
        // The parts are required in exactly this order. Taking the line anew for each one lets a
        // message point at the part at fault rather than at the `raw` keyword.
        int where = r.line();
        if (!r.keyword(part, where)) return false;
        std::string name = part;
        if (name == "x" && !bytesOf(r, where, "raw x", b.rawData.x)) return false;
        if (name == "y" && !bytesOf(r, where, "raw y", b.rawData.y)) return false;
        if (name == "z" && !bytesOf(r, where, "raw z", b.rawData.z)) return false;
        if (name == "scales") {
            std::vector<float> s = r.floats();
            if (s.size() != 6) return r.fail(where, "raw scales needs six multipliers: +x +y +z -x -y -z");
            for (int k = 0; k < 6; k++) {
                // Indices 0 to 2 are the positive sides and 3 to 5 the negative ones. A multiplier
                // is the extreme coordinate divided by 127, so its sign follows its side; zero is
                // accepted on both.
                if ((k < 3 && s[k] < 0) || (k >= 3 && s[k] > 0))
                    return r.fail(where,
                                  "raw scales: positive-side multipliers must be >= 0, negative-side <= 0");
                b.rawData.scales.push_back(s[k]);
            }
        }
        if (name == "faces") {
            for (double v : r.numbers()) {
                // a body has at most 127 vertices; larger values would not even fit an int
                if (!whole(v) || v < 0 || v > 126)
                    return r.fail(where, "raw faces are corner indices, whole numbers from 0 to 126");
                b.rawData.faces.push_back((int)v);
            }
            if (b.rawData.faces.size() % 3) return r.fail(where, "raw faces needs a b c triples");
        }
    }
    // These checks wait until all five parts are read, because the vertex count is settled only
    // once the three axes agree. With 4 vertices the corners run from 0 to 3, so a face naming
    // corner 4 is refused.
    size_t v = b.rawData.x.size();
    if (b.rawData.y.size() != v || b.rawData.z.size() != v)
        return r.fail(b.line, "raw body: x, y and z need the same number of values");
    for (int c : b.rawData.faces)
        if (c >= (int)v)
            return r.fail(b.line, "raw body: corner " + std::to_string(c) + " is not below " +
                                      std::to_string(v) + " vertices");
    return true;
}

// palette  r g b  r g b ...: the world's colours, each value in 0..1.
bool paletteLine(reader& r, int where, sourceWorld& out) {
    // Six numbers make two entries, which bodies refer to as colours 0 and 1.
    std::vector<float> n = r.floats();
    if (n.empty() || n.size() % 3) return r.fail(where, "palette needs r g b triples");
    for (float v : n) {
        if (v < 0 || v > 1) return r.fail(where, "palette values lie in 0..1");
        out.palette.push_back(v);
    }
    return true;
}

// body NAME colour INDEX at X Y: a new body, its shapes on the lines after it.
bool bodyLine(reader& r, int where, sourceWorld& out) {
    // The body is built locally and appended only once its whole header has passed; the shapes
    // that follow are added to it through bodies.back(). Whether the colour exists is left to
    // checkWorld, as the palette may come later in the file.
    sourceBody b;
    b.line = where;
    double colour;
    float x = 0, y = 0;
    if (!r.word(b.name, "a body name", where)) return false;
    if (!r.keyword("colour", where) || !r.number(colour, "a colour index", where)) return false;
    // The blob holds the index in one signed byte; larger values would not even fit an int.
    if (!whole(colour) || colour < -1 || colour > 127)
        return r.fail(where, "the colour index is -1 or a palette index, at most 127");
    if (!r.keyword("at", where) || !r.single(x, "the position x", where) ||
        !r.single(y, "the position y", where))
        return false;
    // Without this test a third number would be left over and reported by parseWorld as a
    // misplaced number, a less helpful message.
    if (r.nextIsNumber()) return r.fail(r.line(), "'at' takes x and y only (z is 0)");
    b.colour = (int)colour;
    b.atX = x;
    b.atY = y;
    out.bodies.push_back(b);
    return true;
}

// Keep this list in step with shapeLine: its last branch handles whatever is not named before it
// as `raw`, so a key added only here would be parsed as a raw body.
bool isShape(const std::string& key) {
    return key == "outline" || key == "hole" || key == "points" || key == "double" || key == "raw";
}

// outline, hole, points, double or raw: a shape of the last body.
bool shapeLine(reader& r, int where, const std::string& key, sourceWorld& out) {
    if (out.bodies.empty()) return r.fail(where, "'" + key + "' before any body");
    // The reference stays valid because no body is appended during this call.
    sourceBody& b = out.bodies.back();
    // Together with the test in the `raw` branch this keeps raw data and shapes from mixing,
    // whichever comes first.
    if (b.raw && key != "raw") return r.fail(where, "a raw body takes no '" + key + "'");
    if (key == "outline") {
        piece p;
        // Taken before the points are appended, so it is the index of the first of them. After an
        // outline of 4 points and a hole of 3, the next outline starts at 7.
        p.first = (int)b.vertices.size();
        if (!pairsOf(r, where, "outline", p.outline, 3)) return false;
        b.vertices.insert(b.vertices.end(), p.outline.begin(), p.outline.end());
        b.pieces.push_back(p);
    } else if (key == "hole") {
        if (b.pieces.empty()) return r.fail(where, "a hole needs an outline before it");
        std::vector<point> h;
        if (!pairsOf(r, where, "hole", h, 3)) return false;
        // The hole belongs to the latest outline, but its vertices need not follow that outline
        // directly: after an outline of 4 and a `points` line of 1, the hole starts at 5. That is
        // why each start is stored rather than worked out from the sizes.
        b.pieces.back().holeFirst.push_back((int)b.vertices.size());
        b.vertices.insert(b.vertices.end(), h.begin(), h.end());
        b.pieces.back().holes.push_back(h);
    } else if (key == "points") {
        std::vector<point> d;
        if (!pairsOf(r, where, "points", d, 1)) return false;
        // Loose points join the common vertex list too, so they take up indices and count towards
        // the limit of 127.
        b.vertices.insert(b.vertices.end(), d.begin(), d.end());
        b.points.insert(b.points.end(), d.begin(), d.end());
    } else if (key == "double") {
        // Applies to the whole body, including outlines that come after it; repeating it changes
        // nothing.
        b.twoSided = true;
    } else {
        if (b.raw) return r.fail(where, "a second 'raw' in one body");
        if (!b.vertices.empty() || b.twoSided)
            return r.fail(where, "a raw body takes no outlines, holes, points or 'double'");
        b.raw = true;
        if (!rawPart(r, b)) return false;
    }
    return true;
}

// What only the whole file shows: its name and palette, the bodies' count, colours and vertex counts.
bool checkWorld(reader& r, bool sawPalette, const sourceWorld& out) {
    if (out.name.empty()) return r.fail(1, "no 'world NAME' line");
    if (!sawPalette) return r.fail(1, "no palette");
    int entries = (int)out.palette.size() / 3;
    // Index 127 is the 128th body, the first one over the limit.
    if (out.bodies.size() > 127) return r.fail(out.bodies[127].line, "more than 127 bodies");
    for (const sourceBody& b : out.bodies) {
        // With 4 palette entries the colours 0 to 3 pass, and so does -1, which bodyLine allows.
        if (b.colour >= entries)
            return r.fail(b.line, "colour " + std::to_string(b.colour) + " is not in the palette of " +
                                      std::to_string(entries) + " entries");
        // A raw body leaves `vertices` empty, so its count comes from the x values, which rawPart
        // has matched against y and z.
        size_t v = b.raw ? b.rawData.x.size() : b.vertices.size();
        if (v > 127)
            return r.fail(b.line,
                          "body '" + b.name + "' has " + std::to_string(v) + " vertices, at most 127");
    }
    return true;
}

}  // namespace

bool parseWorld(const std::string& file, const std::string& text, sourceWorld& out, std::string& error) {
    reader r{file, tokenize(text), 0, error};
    // Drops whatever the caller's object held. After a fault `out` keeps the part read so far, so
    // it is of use only when the result is true.
    out = sourceWorld();
    out.file = file;
    bool sawPalette = false;
    while (!r.done()) {
        // Taken before the keyword is consumed, since line() would then give the line of the token
        // after it.
        int where = r.line();
        std::string key = r.tokens[r.at++].text;
        if (key == "world") {
            // An empty name can stand for "not seen yet" because tokens are never empty.
            if (!out.name.empty()) return r.fail(where, "a second 'world' line");
            if (!r.word(out.name, "a world name", where)) return false;
        } else if (key == "palette") {
            if (sawPalette) return r.fail(where, "a second palette");
            sawPalette = true;
            if (!paletteLine(r, where, out)) return false;
        } else if (key == "body") {
            if (!bodyLine(r, where, out)) return false;
        } else if (isShape(key)) {
            if (!shapeLine(r, where, key, out)) return false;
        } else {
            double v;
            // Reached when a number follows something that takes none, as in "double 1" or "world
            // a 5".
            if (asNumber(key, v)) return r.fail(where, "a number '" + key + "' where a keyword belongs");
            return r.fail(where, "unknown keyword '" + key + "'");
        }
    }
    return checkWorld(r, sawPalette, out);
}

bool parseCameras(const std::string& file, const std::string& text, std::vector<float>& table,
                  std::string& error) {
    reader r{file, tokenize(text), 0, error};
    // A key's fields are written to the table in this order, four floats each.
    struct key {
        float raw, x, y, z;
    };
    struct cam {
        std::vector<key> eye, target;
    };
    std::vector<cam> cams;
    while (!r.done()) {
        int where = r.line();
        std::string word = r.tokens[r.at++].text;
        if (word == "camera") {
            double n;
            if (!r.number(n, "a camera number", where)) return false;
            // Compared as doubles, so a fractional number such as 0.5 is refused rather than cut
            // down to a whole one.
            if (n != (double)cams.size())
                return r.fail(where, "cameras are numbered 0, 1, ... in order; expected camera " +
                                         std::to_string(cams.size()));
            cams.push_back(cam());
        } else if (word == "eye" || word == "target") {
            if (cams.empty()) return r.fail(where, "'" + word + "' before any camera");
            key k;
            if (!r.single(k.raw, "the raw time", where) || !r.single(k.x, "x", where) ||
                !r.single(k.y, "y", where) || !r.single(k.z, "z", where))
                return false;
            if (r.nextIsNumber()) return r.fail(r.line(), "a key is raw time, x, y, z: four numbers");
            if (k.raw < 0) return r.fail(where, "raw times are not negative");
            // Eye and target keys are collected separately, so their lines may alternate within a
            // camera.
            std::vector<key>& group = word == "eye" ? cams.back().eye : cams.back().target;
            if (!group.empty()) {
                // key k's time is (k + raw) / 2000: times must not decrease
                float before = ((float)(group.size() - 1) + group.back().raw) / 2000.0f;
                // If key 0 has raw 10, its time is 10 / 2000. Key 1 with raw 9 gives the same time
                // and passes; with raw 8 it gives 9 / 2000 and is refused.
                float now = ((float)group.size() + k.raw) / 2000.0f;
                if (now < before) return r.fail(where, "key times must not decrease within a group");
            }
            // Tested before the key is added, so a group can reach 100 keys and the next one is
            // the fault.
            if (group.size() >= 100) return r.fail(where, "more than 100 keys in one group");
            group.push_back(k);
        } else {
            return r.fail(where, "unknown keyword '" + word + "'");
        }
    }
    if (cams.empty()) return r.fail(1, "no cameras");
    // The caller's table is changed only from here on, after every check, so a fault leaves it as
    // it was.
    table.clear();
    table.push_back((float)cams.size());
    for (const cam& c : cams)
        for (const std::vector<key>* g : {&c.eye, &c.target}) {
            // The stored count is one more than the number of keys that follow, so a group without
            // keys is written as a lone 1. One camera with 2 eye keys and 1 target key gives 1,
            // then 3 and 8 floats, then 2 and 4 floats: 15 in all.
            table.push_back((float)(g->size() + 1));
            for (const key& k : *g) {
                table.push_back(k.raw);
                table.push_back(k.x);
                table.push_back(k.y);
                table.push_back(k.z);
            }
        }
    return true;
}
