// bake: world/content sources into the generated content source, or counts of a source.
//
//   bake --content DIR --out FILE   bake every built-in world and the camera table into FILE
//   bake --stats FILE...            print per body and in total: colour, V, F and blob bytes
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "emit.h"
#include "tools/files/files.h"

// Turns a directory of world and camera sources into one generated C++ file, or prints size counts
// for given world files. Both modes go through loadWorldSource, which reads, parses and bakes one
// file and prints its own error. The baking mode keeps loading after a fault, so one run reports
// faults from several files, and it writes output only when nothing has failed. The exit status is
// 0 on success, 1 when a source or the output fails, and 2 for unusable arguments.
static const char* usage =
    "usage: bake --content DIR --out FILE   bake DIR's worlds and cameras.cams into FILE\n"
    "       bake --stats FILE.world...      print each body's colour, vertices, faces and blob bytes\n";

static bool loadWorldSource(const std::string& path, bakedWorld& out) {
    std::string text, error;
    if (!readFile(path.c_str(), text)) {
        std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
        return false;
    }
    sourceWorld source;
    // The || stops at the first step that fails, so bakeWorld only sees a world that parsed, and
    // `error` holds the failing step's message.
    if (!parseWorld(path, text, source, error) || !bakeWorld(source, out, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// A file that fails to load turns the final status to 1, but the files after it are still listed.
static int stats(int count, char** files) {
    int status = 0;
    for (int i = 0; i < count; i++) {
        bakedWorld w;
        if (!loadWorldSource(files[i], w)) {
            status = 1;
            continue;
        }
        std::string text, error;
        readFile(files[i], text);
        // Parsed a second time because bakedBody carries no name. The names are looked up by index
        // below, which relies on bakeWorld giving one baked body per source body in the same
        // order.
        sourceWorld source;
        parseWorld(files[i], text, source, error);
        std::printf("%s: world %s\n", files[i], w.name.c_str());
        std::printf("  %-4s %-20s %6s %4s %4s %6s\n", "#", "body", "colour", "V", "F", "bytes");
        int vertices = 0, faces = 0;
        // The set drops repeats and sorts: bodies coloured 2, 0, 2 are listed as "0,2", and -1
        // comes first where it is used.
        std::set<int> colours;
        for (size_t b = 0; b < w.bodies.size(); b++) {
            const bakedBody& body = w.bodies[b];
            int v = (int)body.qx.size(), f = (int)body.faces.size() / 3;
            // A body with 4 vertices and 2 faces counts 3 + 12 + 6 = 21 bytes. The total below
            // also includes the blob's one leading byte.
            std::printf("  %-4zu %-20s %6d %4d %4d %6d\n", b, source.bodies[b].name.c_str(), body.colour, v,
                        f, 3 + 3 * v + 3 * f);
            vertices += v;
            faces += f;
            colours.insert(body.colour);
        }
        std::string used;
        for (int c : colours) used += (used.empty() ? "" : ",") + std::to_string(c);
        std::printf("  total: %zu bodies, %d vertices, %d faces, %zu bytes, colours %s\n", w.bodies.size(),
                    vertices, faces, blobOf(w).size(), used.empty() ? "none" : used.c_str());
    }
    return status;
}

// A scene not authored yet: no bodies, zero palette entries in the number the scene uses.
static bakedWorld emptyScene(int index) {
    // Indexed by scene number; each entry becomes three floats, so scene 1 gets 15 zeros.
    static const int entries[5] = {4, 5, 4, 4, 3};
    bakedWorld w;
    w.name = "scene" + std::to_string(index);
    w.palette.assign(3 * entries[index], 0.0f);
    return w;
}

static int bake(const std::string& dir, const std::string& outPath) {
    bakedWorld overlay, glyph, scenes[5];
    bool ok = loadWorldSource(dir + "/overlay.world", overlay);
    // The load stands left of && so that it runs, and reports its faults, even when an earlier
    // file has failed.
    ok = loadWorldSource(dir + "/glyph.world", glyph) && ok;
    for (int i = 0; i < 5; i++) {
        std::string path = dir + "/scene" + std::to_string(i) + ".world";
        std::ifstream probe(path);
        if (!probe) {
            std::fprintf(stderr, "bake: warning: %s is missing; scene%d is baked empty\n", path.c_str(), i);
            scenes[i] = emptyScene(i);
        } else {
            ok = loadWorldSource(path, scenes[i]) && ok;
        }
    }
    std::vector<float> cameras;
    std::string text, error, camPath = dir + "/cameras.cams";
    if (!readFile(camPath.c_str(), text)) {
        std::fprintf(stderr, "%s: cannot read the file\n", camPath.c_str());
        ok = false;
    } else if (!parseCameras(camPath, text, cameras, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        ok = false;
    } else if (cameras.size() != 493) {
        // The table spends 1 float on the camera count, 1 on each of the 20 eye and target groups
        // and 4 on each key, so 493 floats with 10 cameras means 118 keys.
        std::fprintf(stderr,
                     "%s:1: the cameras give %zu floats; the show's table holds 493 "
                     "(10 cameras with the show's key counts)\n",
                     camPath.c_str(), cameras.size());
        ok = false;
    }
    // The name checks run only while `ok` holds, since a world that failed to load may have no
    // name; they also stop at the first mismatch.
    const char* names[] = {"overlay", "glyph"};
    const bakedWorld* named[] = {&overlay, &glyph};
    for (int i = 0; i < 2; i++)
        if (ok && named[i]->name != names[i]) {
            std::fprintf(stderr, "%s/%s.world:1: the world is named '%s', expected '%s'\n", dir.c_str(),
                         names[i], named[i]->name.c_str(), names[i]);
            ok = false;
        }
    for (int i = 0; i < 5; i++)
        if (ok && scenes[i].name != "scene" + std::to_string(i)) {
            std::fprintf(stderr, "%s/scene%d.world:1: the world is named '%s', expected 'scene%d'\n",
                         dir.c_str(), i, scenes[i].name.c_str(), i);
            ok = false;
        }
    if (ok && glyph.bodies.size() != 26) {
        std::fprintf(stderr, "%s/glyph.world:1: the font needs 26 bodies, 'a' to 'z' in order; found %zu\n",
                     dir.c_str(), glyph.bodies.size());
        ok = false;
    }
    if (!ok) return 1;
    std::string generated = emitContent(overlay, glyph, scenes, cameras);
    // The text goes to a temporary name first, so outPath is not touched until the rename. The
    // inner block destroys the stream, which closes the file before it is renamed.
    std::string temp = outPath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out << generated;
        if (!out) {
            std::fprintf(stderr, "bake: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), outPath.c_str()) != 0) {
        std::fprintf(stderr, "bake: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    // `--stats` without a file does not match here and ends in the usage text with status 2. The
    // baking form is matched by position, so `--content` has to come before `--out`.
    if (argc >= 3 && !std::strcmp(argv[1], "--stats")) return stats(argc - 2, argv + 2);
    if (argc == 5 && !std::strcmp(argv[1], "--content") && !std::strcmp(argv[3], "--out"))
        return bake(argv[2], argv[4]);
    std::fputs(usage, stderr);
    return 2;
}
