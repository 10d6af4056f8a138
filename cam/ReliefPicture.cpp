#include "ReliefPicture.h"

#include <algorithm>
#include <cmath>

namespace grovanta {

double DeepestCut(const HeightMap& map)
{
    float low = 0;
    for (float z : map.Z) low = std::min(low, z);
    return -double(low);
}

RgbImage ShadedRelief(const HeightMap& map, ReliefMaterial material, double deepest)
{
    RgbImage out;
    out.Width = map.Width;
    out.Height = map.Height;
    out.Rgb.resize(size_t(map.Width) * size_t(map.Height) * 3);
    // Light from the upper left (x left, y up the page), 45 degrees high.
    const float lx = -0.5f, ly = 0.5f, lz = float(std::sqrt(0.5));
    const float ambient = 0.3f;
    // A flat surface gets the material's own colour.
    const float diffuse = (1 - ambient) / lz;
    const float tint[2][3] = {{214, 170, 118}, {196, 196, 196}};
    const float* const colour = tint[material == ReliefMaterial::Wood ? 0 : 1];
    const float perPixel = float(map.PixelsPerUnit) / 2; // central differences in the map's unit
    const float perDepth = deepest > 0 ? float(1 / deepest) : 0;
    const int W = map.Width, H = map.Height;
    for (int r = 0; r < H; ++r) {
        const float* up = &map.Z[size_t(std::max(r - 1, 0)) * size_t(W)];
        const float* row = &map.Z[size_t(r) * size_t(W)];
        const float* down = &map.Z[size_t(std::min(r + 1, H - 1)) * size_t(W)];
        uint8_t* px = &out.Rgb[size_t(r) * size_t(W) * 3];
        for (int c = 0; c < W; ++c, px += 3) {
            const int left = std::max(c - 1, 0), right = std::min(c + 1, W - 1);
            // The surface's slopes along x and up the page; its normal is (-gx, -gy, 1).
            const float gx = (row[right] - row[left]) * perPixel, gy = (up[c] - down[c]) * perPixel;
            const float lit = std::max(0.0f, -gx * lx - gy * ly + lz) / std::sqrt(gx * gx + gy * gy + 1);
            const float depth = std::min(1.0f, -row[c] * perDepth) / 3;
            const float light = (ambient + diffuse * lit) * (1 - depth);
            for (int k = 0; k < 3; ++k) px[k] = uint8_t(std::clamp(colour[k] * light + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

} // namespace grovanta
