#pragma once
#include <cstdint>
#include <vector>

#include "cam/Relief.h"

namespace grovanta {

// A picture, 8 bits per channel, rows from the top.
struct RgbImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb; // Width * Height * 3
};

enum class ReliefMaterial { Wood, Grey };

// Where the light comes from: a unit vector (x to the right, y up the
// page, z out of the panel). The start: from the upper left, 45 degrees high.
struct ReliefLight {
    float X = -0.5f, Y = 0.5f, Z = 0.70710678f;
};
// A light from `azimuth` degrees (0: from the right, 90: from the top,
// counterclockwise) and `elevation` degrees above the panel.
ReliefLight LightFrom(double azimuth, double elevation);

// The carved panel as it looks under the light: each pixel lit by the
// surface's slope there (a flat surface in the material's own colour),
// deeper cuts darker (down to two thirds of the light at `deepest` and
// below, a positive depth in the map's unit; 0: no darkening), tinted as
// the material. The same depth scale for every seed keeps their pictures
// comparable.
RgbImage ShadedRelief(const HeightMap& map, ReliefMaterial material, double deepest, const ReliefLight& light = {});

// The picture made `factor` times smaller, each pixel the mean of the
// factor x factor pixels it covers (the last row and column of blocks
// may be partial).
RgbImage Shrink(const RgbImage& picture, int factor);

// The picture made `width` x `height` pixels (no larger than it), each
// pixel the mean of the part of the picture it covers, parts of pixels
// weighed by how much of them it covers: grooves finer than the new pixels
// average into their tone rather than alias into stripes.
RgbImage ScaledDown(const RgbImage& picture, int width, int height);

// A shaped door's picture: what lies off the door (cut away with its
// outline) in the background's grey. `map`, the picture's, is of the
// panel's frame (turned back where the texture is upright).
struct MachiningSettings;
void ShowDoor(RgbImage& picture, const Pattern& p, const MachiningSettings& m, const HeightMap& map);

// The deepest cut of a map: a positive depth, 0 when nothing is cut.
double DeepestCut(const HeightMap& map);

} // namespace grovanta
