// The show's worlds, constructed before the program's entry (the glyphs first) and loaded at start-up.
#include "world/world.h"

world glyphWorld;
world overlayWorld;
world* sceneWorlds = nullptr;
