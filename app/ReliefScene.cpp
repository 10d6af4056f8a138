#include "app/ReliefScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/ExtMath.h"
#include "cam/ReliefSolid.h"

namespace grovanta {

namespace {

// Smooth value noise on a lattice of pseudo-random values in [0, 1].
float Lattice(int32_t x, int32_t y)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffffu) / 65535.0f;
}

float Noise(double x, double y)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = int32_t(fx), iy = int32_t(fy);
    const float tx = float(x - fx), ty = float(y - fy);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = Lattice(ix, iy), b = Lattice(ix + 1, iy), c = Lattice(ix, iy + 1), d = Lattice(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

uint16_t Unit16(double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); }

// The map with its columns and rows made up to whole blocks of `f` (the
// last ones repeated) and the same map averaged over those blocks.
void Pad(HeightMap& map, int f)
{
    const int w = (map.Width + f - 1) / f * f, h = (map.Height + f - 1) / f * f;
    if (w == map.Width && h == map.Height) return;
    std::vector<float> z(size_t(w) * size_t(h));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) z[size_t(r) * size_t(w) + size_t(c)] = map.At(std::min(c, map.Width - 1), std::min(r, map.Height - 1));
    map.Z = std::move(z);
    map.Width = w;
    map.Height = h;
}

HeightMap Averaged(const HeightMap& map, int f)
{
    HeightMap out;
    out.Width = map.Width / f;
    out.Height = map.Height / f;
    out.PixelsPerUnit = map.PixelsPerUnit / f;
    out.PageHeight = out.Height / out.PixelsPerUnit;
    out.Z.resize(size_t(out.Width) * size_t(out.Height));
    for (int r = 0; r < out.Height; ++r)
        for (int c = 0; c < out.Width; ++c) {
            double sum = 0;
            for (int v = 0; v < f; ++v)
                for (int u = 0; u < f; ++u) sum += map.At(c * f + u, r * f + v);
            out.Z[size_t(r) * size_t(out.Width) + size_t(c)] = float(sum / (f * f));
        }
    return out;
}

ReliefScene::Level HalfOf(const ReliefScene::Level& a)
{
    // OpenGL's sizes: each level half the one before, rounded down; an odd
    // last row or column goes into the texels beside it.
    ReliefScene::Level b;
    b.Width = std::max(1, a.Width / 2);
    b.Height = std::max(1, a.Height / 2);
    b.Texels.resize(size_t(b.Width) * size_t(b.Height) * 4);
    auto span = [](int i, int half, int whole) {
        const int from = std::min(2 * i, whole - 1);
        const int to = i == half - 1 ? whole - 1 : std::min(2 * i + 1, whole - 1);
        return std::pair{from, to};
    };
    for (int r = 0; r < b.Height; ++r) {
        const auto [r0, r1] = span(r, b.Height, a.Height);
        for (int c = 0; c < b.Width; ++c) {
            const auto [c0, c1] = span(c, b.Width, a.Width);
            for (int k = 0; k < 4; ++k) {
                unsigned sum = 0, n = 0;
                for (int y = r0; y <= r1; ++y)
                    for (int x = c0; x <= c1; ++x, ++n) sum += a.Texels[(size_t(y) * size_t(a.Width) + size_t(x)) * 4 + size_t(k)];
                b.Texels[(size_t(r) * size_t(b.Width) + size_t(c)) * 4 + size_t(k)] = uint16_t((sum + n / 2) / n);
            }
        }
    }
    return b;
}

// The wood's grain at a point (millimetres; along: the grain's direction,
// across: at right angles to it): 0 in the early wood, up to 1 on a late
// line. The same for every run.
float WoodGrain(double along, double across)
{
    // Growth rings a few millimetres apart, wandering slowly along the
    // board, each a thin dark late line; a little fine figure over them.
    const double ring = across / 5.5 + 3.0 * Noise(across / 60.0, along / 500.0) + 0.5 * Noise(across / 9.0, along / 120.0);
    const double phase = ring - std::floor(ring); // 0..1 across a ring
    const double late = std::pow(std::max(0.0, std::sin(phase * kPiDouble)), 8.0);
    // Rings of changing strength, and a faint figure between them.
    const double strength = 0.45 + 0.55 * Noise(across / 20.0 + 17, along / 300.0);
    const double figure = Noise(across / 0.8, along / 30.0);
    return float(std::clamp(0.7 * late * strength + 0.3 * figure * (0.3 + 0.7 * late), 0.0, 1.0));
}

} // namespace

ReliefScene MakeReliefScene(const HeightMap& relief, const SceneOptions& o, const std::atomic<bool>* stop)
{
    ReliefScene scene;
    if (relief.Width < 2 || relief.Height < 2 || relief.PixelsPerUnit <= 0) return scene;
    auto stopped = [stop] { return stop != nullptr && stop->load(); };
    const double ppu = relief.PixelsPerUnit;
    const double materialW = relief.Width / ppu, materialH = relief.Height / ppu;
    const int f = std::max(1, int(std::ceil(double(std::max(relief.Width, relief.Height)) / std::max(2, o.MeshSamples))));
    HeightMap fine = relief;
    fine.Left = fine.Top = 0;
    Pad(fine, f);
    fine.PageHeight = fine.Height / ppu;
    const int W = fine.Width, H = fine.Height;

    // The texture: normals by central differences, the surface's openness
    // from how far it lies below its neighbourhood's mean (a box the
    // shadows' reach wide, by a summed-area table), and the grain.
    ReliefScene::Level base;
    base.Width = W;
    base.Height = H;
    base.Texels.resize(size_t(W) * size_t(H) * 4);
    std::vector<double> sums(size_t(W + 1) * size_t(H + 1), 0.0);
    for (int r = 0; r < H; ++r) {
        double row = 0;
        for (int c = 0; c < W; ++c) {
            row += fine.At(c, r);
            sums[size_t(r + 1) * size_t(W + 1) + size_t(c + 1)] = sums[size_t(r) * size_t(W + 1) + size_t(c + 1)] + row;
        }
    }
    std::shared_ptr<const GrainLayer> grain = o.Grain;
    if (!grain || grain->Width != W || grain->Height != H || grain->PixelsPerUnit != ppu ||
        grain->MillimetresPerUnit != o.MillimetresPerUnit || grain->AlongY != o.GrainAlongY) {
        auto made = std::make_shared<GrainLayer>(GrainLayer{W, H, ppu, o.MillimetresPerUnit, o.GrainAlongY, {}});
        made->Values.resize(size_t(W) * size_t(H));
        for (int r = 0; r < H; ++r) {
            if (stopped()) return {};
            for (int c = 0; c < W; ++c) {
                const double xmm = (c + 0.5) / ppu * o.MillimetresPerUnit, ymm = (r + 0.5) / ppu * o.MillimetresPerUnit;
                made->Values[size_t(r) * size_t(W) + size_t(c)] =
                    Unit16(o.GrainAlongY ? WoodGrain(ymm, xmm) : WoodGrain(xmm, ymm));
            }
        }
        grain = std::move(made);
    }
    scene.Grain = grain;
    const int reach = std::max(2, int(std::lround(o.ShadowReach * ppu)));
    const double perPixel = ppu / 2;
    for (int r = 0; r < H; ++r) {
        if (stopped()) return {};
        const int r0 = std::max(0, r - reach), r1 = std::min(H, r + reach + 1);
        for (int c = 0; c < W; ++c) {
            const double gx = (fine.At(std::min(c + 1, W - 1), r) - fine.At(std::max(c - 1, 0), r)) * perPixel;
            const double gy = (fine.At(c, std::max(r - 1, 0)) - fine.At(c, std::min(r + 1, H - 1))) * perPixel;
            const double n = std::sqrt(gx * gx + gy * gy + 1);
            const int c0 = std::max(0, c - reach), c1 = std::min(W, c + reach + 1);
            const double mean = (sums[size_t(r1) * size_t(W + 1) + size_t(c1)] - sums[size_t(r0) * size_t(W + 1) + size_t(c1)] -
                                 sums[size_t(r1) * size_t(W + 1) + size_t(c0)] + sums[size_t(r0) * size_t(W + 1) + size_t(c0)]) /
                                (double(r1 - r0) * double(c1 - c0));
            const double below = std::max(0.0, mean - fine.At(c, r)) / (reach / ppu);
            const double open = std::clamp(1 - 1.4 * below, 0.35, 1.0);
            uint16_t* t = &base.Texels[(size_t(r) * size_t(W) + size_t(c)) * 4];
            t[0] = Unit16(0.5 - gx / n / 2);
            t[1] = Unit16(0.5 - gy / n / 2);
            t[2] = Unit16(open);
            t[3] = grain->Values[size_t(r) * size_t(W) + size_t(c)];
        }
    }
    scene.Texture.push_back(std::move(base));
    while (scene.Texture.back().Width > 1 || scene.Texture.back().Height > 1)
        scene.Texture.push_back(HalfOf(scene.Texture.back()));
    if (stopped()) return {};

    // The mesh: each slab a closed solid of the averaged relief, its
    // vertices shared where its facets meet (the top's, with the texture's
    // normals) or where they meet at the same side (the sides', flat).
    const HeightMap coarse = Averaged(fine, f);
    const double scale = 2.0 / std::max(materialW, materialH);
    std::vector<SceneSlab> slabs = o.Slabs;
    if (slabs.empty()) slabs.push_back({0, 0, materialW, materialH, {}, {}});
    struct Key {
        float X, Y, Z, NX, NY, NZ;
        bool operator==(const Key& k) const { return std::memcmp(this, &k, sizeof(Key)) == 0; }
    };
    struct Hash {
        size_t operator()(const Key& k) const
        {
            uint32_t b[6];
            std::memcpy(b, &k, sizeof b);
            size_t h = 1469598103934665603ull;
            for (uint32_t v : b) h = (h ^ v) * 1099511628211ull;
            return h;
        }
    };
    for (const SceneSlab& s : slabs) {
        if (stopped()) return {};
        std::unordered_map<Key, unsigned, Hash> index;
        const double bottom = coarse.PageHeight - s.Top - s.Height;
        const ReliefSolid solid(coarse, s.Left, bottom, s.Width, s.Height, o.Thickness,
                                0.25 / coarse.PixelsPerUnit, s.Door);
        solid.Facets([&](const SolidFacet& facet) {
            const bool top = facet.Normal.Z > 0.01f;
            for (const SolidPoint& p : {facet.A, facet.B, facet.C}) {
                const Key k{p.X, p.Y, p.Z, top ? 0 : facet.Normal.X, top ? 0 : facet.Normal.Y, top ? 0 : facet.Normal.Z};
                auto [at, added] = index.try_emplace(k, unsigned(scene.Vertices.size() / ReliefScene::kFloats));
                if (added) {
                    const double x = s.Left + p.X, down = s.Top + s.Height - p.Y; // on the material, from its top-left
                    for (double v : {(x - materialW / 2) * scale, (materialH / 2 - down) * scale,
                                     (p.Z - o.Thickness) * scale, x * ppu / W, down * ppu / H, double(k.NX), double(k.NY),
                                     double(k.NZ)})
                        scene.Vertices.push_back(float(v));
                }
                scene.Triangles.push_back(at->second);
            }
        });
        if (!s.Name.empty())
            scene.Labels.push_back({s.Name, float((s.Left + s.Width / 2 - materialW / 2) * scale),
                                    float((materialH / 2 - s.Top - s.Height / 2) * scale)});
    }
    scene.Width = float(materialW * scale);
    scene.Height = float(materialH * scale);
    scene.Thickness = float(o.Thickness * scale);
    return scene;
}

} // namespace grovanta
