/*
 * Turns a carved height map into an 8-bit picture and makes such pictures smaller. ShadedRelief
 * lights each pixel from the heights of its neighbours, and its darkening scale and light
 * direction can come from DeepestCut and LightFrom. ShowDoor then greys pixels in place by index,
 * so it needs the picture at the map's own size, before Shrink or ScaledDown. The functions share
 * no state; what passes between them is the map, the light and the picture.
 */
#include "cam/ReliefPicture.h"

#include <algorithm>
#include <cmath>

#include "base/ExtMath.h"
#include "cam/MachiningSettings.h"
#include "cam/PanelOutline.h"
#include "cam/Toolpath.h"

namespace grovanta {

double DeepestCut(const HeightMap& map)
{
    // Starting from 0 makes an empty or uncut map give 0.
    float low = 0;
    for (float z : map.Z) low = std::min(low, z);
    return -double(low);
}

ReliefLight LightFrom(double azimuth, double elevation)
{
    // Azimuth 135 and elevation 45 give (-0.5, 0.5, 0.7071), the default ReliefLight.
    const double a = azimuth * kPiDouble / 180, e = elevation * kPiDouble / 180;
    return {float(std::cos(a) * std::cos(e)), float(std::sin(a) * std::cos(e)), float(std::sin(e))};
}

RgbImage Shrink(const RgbImage& picture, int factor)
{
    RgbImage out;
    if (factor <= 1) return picture;
    // Rounded up so that no pixel is dropped: 10 pixels by a factor of 4 make 3, the last covering
    // only 2. Each block thus holds at least one pixel, and n below is never 0.
    out.Width = (picture.Width + factor - 1) / factor;
    out.Height = (picture.Height + factor - 1) / factor;
    out.Rgb.resize(size_t(out.Width) * size_t(out.Height) * 3);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int v = y * factor; v < std::min(picture.Height, (y + 1) * factor); ++v)
                for (int u = x * factor; u < std::min(picture.Width, (x + 1) * factor); ++u, ++n)
                    for (int k = 0; k < 3; ++k) sum[k] += picture.Rgb[(size_t(v) * size_t(picture.Width) + size_t(u)) * 3 + size_t(k)];
            // Divides by the pixels really summed, so partial blocks are not darkened; n / 2
            // rounds to nearest.
            for (int k = 0; k < 3; ++k)
                out.Rgb[(size_t(y) * size_t(out.Width) + size_t(x)) * 3 + size_t(k)] = uint8_t((sum[k] + n / 2) / n);
        }
    return out;
}

namespace {

// The weights of a box filter from `from` samples to `to` (to <= from):
// for each new sample, the old ones it covers and how much of each.
struct Tap {
    int First = 0;
    std::vector<float> Weights;
};
std::vector<Tap> BoxTaps(int from, int to)
{
    std::vector<Tap> taps(static_cast<size_t>(to));
    const double step = double(from) / to;
    // From 5 samples to 2 the step is 2.5: the first takes samples 0 to 2 with weights 0.4, 0.4,
    // 0.2, the second samples 2 to 4 with 0.2, 0.4, 0.4. Each set sums to 1, which keeps the
    // brightness.
    for (int i = 0; i < to; ++i) {
        const double a = i * step, b = (i + 1) * step;
        Tap& t = taps[size_t(i)];
        t.First = int(std::floor(a));
        // The bound `from` keeps a rounded-up end of the last span from reaching past the old
        // samples.
        for (int k = t.First; k < std::min(from, int(std::ceil(b))); ++k)
            t.Weights.push_back(float((std::min(b, k + 1.0) - std::max(a, double(k))) / step));
    }
    return taps;
}

} // namespace

RgbImage ScaledDown(const RgbImage& picture, int width, int height)
{
    // At least 1, as BoxTaps divides by the new size; a picture of 0 x 0 becomes one black pixel.
    width = std::clamp(width, 1, std::max(1, picture.Width));
    height = std::clamp(height, 1, std::max(1, picture.Height));
    if (width == picture.Width && height == picture.Height) return picture;
    // The box's weights are a product of one across and one down, so two passes give the same mean
    // with far fewer reads. The values between them stay floats, so rounding happens once, at the
    // end.
    const std::vector<Tap> across = BoxTaps(picture.Width, width), down = BoxTaps(picture.Height, height);
    // Along the rows, then down the columns.
    std::vector<float> rows(size_t(width) * size_t(picture.Height) * 3);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < width; ++x) {
            const Tap& t = across[size_t(x)];
            float sum[3] = {0, 0, 0};
            for (size_t k = 0; k < t.Weights.size(); ++k)
                for (int c = 0; c < 3; ++c)
                    sum[c] += t.Weights[k] * picture.Rgb[(size_t(y) * size_t(picture.Width) + size_t(t.First) + k) * 3 + size_t(c)];
            for (int c = 0; c < 3; ++c) rows[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = sum[c];
        }
    RgbImage out;
    out.Width = width;
    out.Height = height;
    out.Rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const Tap& t = down[size_t(y)];
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (size_t k = 0; k < t.Weights.size(); ++k)
                    sum += t.Weights[k] * rows[((size_t(t.First) + k) * size_t(width) + size_t(x)) * 3 + size_t(c)];
                out.Rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = uint8_t(std::clamp(sum + 0.5f, 0.0f, 255.0f));
            }
    }
    return out;
}

RgbImage ShadedRelief(const HeightMap& map, ReliefMaterial material, double deepest, const ReliefLight& light)
{
    RgbImage out;
    out.Width = map.Width;
    out.Height = map.Height;
    out.Rgb.resize(size_t(map.Width) * size_t(map.Height) * 3);
    // The light's Z must be above 0, as the diffuse share is divided by it.
    const float lx = light.X, ly = light.Y, lz = light.Z;
    const float ambient = 0.3f;
    // A flat surface gets the material's own colour.
    const float diffuse = (1 - ambient) / lz;
    const float tint[2][3] = {{214, 170, 118}, {196, 196, 196}};
    const float* const colour = tint[material == ReliefMaterial::Wood ? 0 : 1];
    // At 100 pixels per unit, neighbours 0.01 apart in height give a slope of 0.01 * 50 = 0.5.
    const float perPixel = float(map.PixelsPerUnit) / 2; // central differences in the map's unit
    const float perDepth = deepest > 0 ? float(1 / deepest) : 0;
    const int W = map.Width, H = map.Height;
    for (int r = 0; r < H; ++r) {
        // At the map's border the pixel's own row or column stands in for the missing neighbour,
        // keeping the reads inside.
        const float* up = &map.Z[size_t(std::max(r - 1, 0)) * size_t(W)];
        const float* row = &map.Z[size_t(r) * size_t(W)];
        const float* down = &map.Z[size_t(std::min(r + 1, H - 1)) * size_t(W)];
        uint8_t* px = &out.Rgb[size_t(r) * size_t(W) * 3];
        for (int c = 0; c < W; ++c, px += 3) {
            const int left = std::max(c - 1, 0), right = std::min(c + 1, W - 1);
            // The surface's slopes along x and up the page; its normal is (-gx, -gy, 1).
            const float gx = (row[right] - row[left]) * perPixel, gy = (up[c] - down[c]) * perPixel;
            // A slope turned away from the light gets 0 and keeps only the ambient part.
            const float lit = std::max(0.0f, -gx * lx - gy * ly + lz) / std::sqrt(gx * gx + gy * gy + 1);
            const float depth = std::min(1.0f, -row[c] * perDepth) / 3;
            const float shade = (ambient + diffuse * lit) * (1 - depth);
            // Slopes facing the light can pass full scale: with the default light shade reaches
            // about 1.29, and 214 would become 276.
            for (int k = 0; k < 3; ++k) px[k] = uint8_t(std::clamp(colour[k] * shade + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

void ShowDoor(RgbImage& picture, const Pattern& p, const MachiningSettings& m, const HeightMap& map)
{
    if (m.Outline.Shape == OutlineShape::Rectangle) return;
    const Pattern page = MachinePageOf(p, FrameOf(p, m));
    const std::vector<unsigned char> door = DoorMask(page, m.Outline, map);
    // Entry i of the mask belongs to pixel i; the second bound stops at the picture's end if it is
    // the smaller.
    for (size_t i = 0; i < door.size() && 3 * i + 2 < picture.Rgb.size(); ++i)
        if (!door[i]) picture.Rgb[3 * i] = picture.Rgb[3 * i + 1] = picture.Rgb[3 * i + 2] = 236;
}

} // namespace grovanta
