#pragma once
#include <cstdint>
#include <vector>

#include "Relief.h"

namespace grovanta {

// A picture, 8 bits per channel, rows from the top.
struct RgbImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb; // Width * Height * 3
};

enum class ReliefMaterial { Wood, Grey };

// The carved panel as it looks under a light from the upper left, at 45
// degrees: each pixel lit by the surface's slope there, deeper cuts
// darker (down to two thirds of the light at `deepest` and below, a
// positive depth in the map's unit; 0: no darkening), tinted as the
// material. The same depth scale for every seed keeps their pictures
// comparable.
RgbImage ShadedRelief(const HeightMap& map, ReliefMaterial material, double deepest);

// The deepest cut of a map: a positive depth, 0 when nothing is cut.
double DeepestCut(const HeightMap& map);

} // namespace grovanta
