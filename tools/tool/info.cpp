// info: what the content sources baked into, per world and per glyph.
#include <cstdio>
#include <set>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "moduleinfo.h"
#include "music/module.h"
#include "world/content.h"
#include "world/world.h"

namespace {

// Gathers the figures that info prints: a row of counts for each built-in world, a width and
// advance for each glyph, then the module's own report. The module is loaded before the table's
// header goes out, so a refused module leaves no half-printed listing. Each row loads its world
// afresh and also walks the raw blob, because the colour indices are taken as stored there. The
// glyph content is loaded a second time for the letter table, since a row keeps nothing of its
// world.
void worldRow(const char* name, const builtinWorld& c, const float* positions) {
    world w;
    loadWorld(w, c.blob, c.scales, c.palette, positions);
    int vertices = 0, faces = 0;
    std::set<int> colours;
    // The walk starts one byte into the blob, on the first body's colour index.
    const signed char* p = c.blob + 1;
    for (int i = 0; i < w.bodyCount; i++) {
        vertices += w.bodies[i].vertexCount;
        faces += w.bodies[i].faceCount;
        colours.insert(*p);  // the index as stored: -1 stays -1
        // A body's record is three bytes, of which the colour is the first, then three per vertex
        // and three per face: 8 vertices and 12 faces take 3 + 24 + 36 = 63 bytes. The counts come
        // from the loaded world, so the walk stays in step only while loadWorld keeps the blob's
        // order and counts.
        p += 3 + 3 * w.bodies[i].vertexCount + 3 * w.bodies[i].faceCount;
    }
    std::string used;
    // The set drops duplicates and sorts, so bodies coloured 5, -1, 2, 5 give "-1,2,5".
    for (int colour : colours) used += (used.empty() ? "" : ",") + std::to_string(colour);
    if (used.empty()) used = "-";
    std::printf("%-8s %6d %8d %5d %-12s %5d %7d\n", name, w.bodyCount, vertices, faces, used.c_str(),
                c.blobBytes, w.cameraCount);
}

int run(int argc, char** argv) {
    const char* module = nullptr;
    const option options[] = {moduleOption(module, "describe this XM module instead of the bundle's own")};
    int status = 0;
    if (!readArguments(infoCommand, options, argc, argv, status)) return status;
    std::string path = modulePath(module);
    const char* why = "";
    openmpt_module* loaded = loadModule(path.c_str(), &why);
    if (!loaded) return refuseModule(infoCommand, module, path, why);
    std::printf("%-8s %6s %8s %5s %-12s %5s %7s\n", "world", "bodies", "vertices", "faces", "colours",
                "bytes", "cameras");
    worldRow("overlay", overlayContent, overlayContent.positions);
    worldRow("glyph", glyphContent, sceneContent[4].positions);  // the glyphs read scene 4's positions
    for (const builtinWorld& scene : sceneContent) worldRow(scene.name, scene, scene.positions);

    world glyphs;
    loadWorld(glyphs, glyphContent.blob, glyphContent.scales, glyphContent.palette,
              sceneContent[4].positions);
    std::printf("\n%-6s %8s %8s\n", "letter", "width", "advance");
    // The letter comes from the body's index alone: body 0 is printed as a, so the order of the
    // glyph blob decides the labels.
    for (int g = 0; g < glyphs.bodyCount; g++)
        std::printf("%-6c %8.6g %8.5f\n", 'a' + g, glyphs.bodies[g].width, glyphAdvance(glyphs, g));
    std::printf("\n");
    printModuleInfo(loaded, path.c_str());
    openmpt_module_destroy(loaded);
    return 0;
}

}  // namespace

const command infoCommand = {
    "info",
    "the built-in worlds' sizes, the glyph widths and the module",
    "usage: paperlantern-tool info [--module PATH]\n",
    "Prints one row per built-in world (overlay, glyph, scene0 ... scene4): bodies, vertices, faces,\n"
    "the colour indices its blob uses, blob bytes and cameras; then one row per glyph: its width in\n"
    "blob units and the advance drawText makes after it at text scale 1; then the module: its\n"
    "title, orders, rows per pattern, channels, instruments, initial speed and tempo, and how long\n"
    "it plays.\n",
    nullptr,
    run};
