#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cam/Outline.h"
#include "cam/Relief.h"

namespace grovanta {

// One panel of a scene: where it lies on the carved material (design units
// from the material's top-left corner, down and to the right), its outline
// (its own coordinates, y up from its lower-left corner, anticlockwise;
// empty: its rectangle) and its name (empty: none shown).
struct SceneSlab {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    Outline Door;
    std::string Name;
};

// The wood's grain over a texture's texels (0 early wood, 65535 a late
// line). It depends on the texture's size and scale alone, not on the
// relief, so a view keeps it from one seed to the next.
struct GrainLayer {
    int Width = 0, Height = 0;
    double PixelsPerUnit = 0, MillimetresPerUnit = 0;
    bool AlongY = true;
    std::vector<uint16_t> Values;
};

// The carved panel as the 3D view draws it, made on a worker: each slab a
// solid of its own (the relief on top, its outline's sides), and one
// texture of the whole relief at its own resolution that shades every
// pixel of the top, so that the shading is as crisp as the relief whatever
// the mesh. Scene units: the material's longer side is 2, centred on the
// origin; x to the right, y up, z out of the panel's face (its top at 0).
struct ReliefScene {
    // x y z, then u v (the texture's, v down from its top), then a normal
    // (0 0 0 on the carved top: the texture's normal there).
    static constexpr int kFloats = 8;
    std::vector<float> Vertices;
    std::vector<unsigned> Triangles;
    // RGBA, 16 bits a channel, rows from the top: the surface normal's x and
    // y (0.5 + n / 2), how open the surface is to the light around it (1:
    // open, less in a groove's bottom) and the wood's grain (0 early wood, 1
    // a dark late line). Each level half the one before, the last 1 x 1: a
    // level averages what the pixels of the screen cover.
    struct Level {
        int Width = 0, Height = 0;
        std::vector<uint16_t> Texels;
    };
    std::vector<Level> Texture;
    struct Label {
        std::string Text;
        float X = 0, Y = 0; // the slab's middle on its face
    };
    std::vector<Label> Labels;
    float Width = 0, Height = 0, Thickness = 0; // the material's, in scene units
    std::shared_ptr<const GrainLayer> Grain;    // the texture's grain
    bool Empty() const { return Triangles.empty(); }
};

// The scene of a relief of the material as it hangs (its first pixel at the
// material's top-left corner) on stock `thickness` thick. `slabs`: the
// panels cut from it (none: one of the whole material). The mesh has about
// `meshSamples` samples along the longer side (the texture all the map's);
// the grain runs along y (`grainAlongY`, across grooves along x) or x; the
// grooves' shadows reach about `shadowReach` (design units, the tool's
// radius), and `millimetresPerUnit` sizes the grain. Empty when `stop` is
// set before it is done.
struct SceneOptions {
    double Thickness = 0;
    std::vector<SceneSlab> Slabs;
    int MeshSamples = 400;
    bool GrainAlongY = true;
    double ShadowReach = 0.25;
    double MillimetresPerUnit = 25.4;
    std::shared_ptr<const GrainLayer> Grain; // taken where it fits the texture, else made anew
};
ReliefScene MakeReliefScene(const HeightMap& relief, const SceneOptions& options,
                            const std::atomic<bool>* stop = nullptr);

} // namespace grovanta
