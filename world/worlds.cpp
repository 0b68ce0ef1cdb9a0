// The show's worlds: one struct, constructed before the program's entry (the glyphs first), loaded
// at start-up and reset as a whole by endShow.
#include "world/world.h"

namespace {

struct showworlds {
    world glyphWorld;
    world overlayWorld;
    std::array<world, sceneWorldCount> sceneWorlds;
};
showworlds worlds;

}  // namespace

world& glyphWorld = worlds.glyphWorld;
world& overlayWorld = worlds.overlayWorld;
std::array<world, sceneWorldCount>& sceneWorlds = worlds.sceneWorlds;

void resetWorlds() { worlds = showworlds(); }
