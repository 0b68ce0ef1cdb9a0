// Writing the baked content as one C++ source.
#pragma once

#include <string>
#include <vector>

#include "bake.h"

// The whole generated file: the seven built-in worlds (the glyphs take scene 4's positions,
// padded to one entry a glyph) and the camera table.
std::string emitContent(const bakedWorld& overlay, const bakedWorld& glyph, const bakedWorld scenes[5],
                        const std::vector<float>& cameras);
