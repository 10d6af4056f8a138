#pragma once
#include <atomic>
#include <vector>

#include "engine/Pattern.h"
#include "cam/Regions.h"
#include "cam/ToolProfile.h"
#include "cam/Toolpath.h"

namespace grovanta {

// The carved panel as a height map: the page in square pixels, row 0 at
// the page's top, each pixel the surface's height at its centre in the
// design unit (0: the panel's top, negative: cut).
//
// Each pixel is the lowest the tool's real shape reaches at that point
// along any feed move: for a straight move the minimum over the move is
// found in closed form, so a round tool whose depth changes along a groove
// also cuts a little ahead and behind it; the corners where a path turns
// are filled from the corner. Where the depth changes so little along a
// move that its lowest point lies within a hair of its end, the next move
// takes the pixel: the map is within a tenth of a pixel's size (in depth)
// of the exact sweep at each pixel's centre, at most.
struct HeightMap {
    int Width = 0, Height = 0;
    double PixelsPerUnit = 0;
    double PageHeight = 0; // design units: row r's centre is at y = PageHeight - (Top + r + 0.5) / PixelsPerUnit
    int Left = 0, Top = 0; // a part of the page: its first column and row on the page's pixel grid
    std::vector<float> Z;
    float At(int x, int y) const { return Z[size_t(y) * size_t(Width) + size_t(x)]; }
    // The most a pixel is above the exact sweep, in pixels of depth (so
    // 0.001 in at 100 pixels per inch, 0.025 mm at 4 per mm).
    static constexpr double kTolerancePixels = 0.1;
};

// The map turned a quarter counterclockwise, as MachineFrame turns the
// pattern's page: pixel (c, r) goes to (r, Width - 1 - c). For a map of a
// whole page; the turned page is as high as the map's pixels are wide.
HeightMap TurnQuarter(const HeightMap& map);

// The page's size in whole pixels at the given resolution (the last ones
// partly on the page).
struct PixelSize {
    int Width = 0, Height = 0;
};
PixelSize PagePixels(const Pattern& p, double pixelsPerUnit);

// The page of a pattern, uncut, at the given resolution.
HeightMap PageHeightMap(const Pattern& p, double pixelsPerUnit);

// Lowers a height map where the tool cuts along the moves it is given, a
// batch at a time, in program order (rapids move the tool without cutting).
class ReliefSweep {
public:
    ReliefSweep(HeightMap& map, const ToolProfile& tool);
    ~ReliefSweep(); // ends the path in progress
    ReliefSweep(const ReliefSweep&) = delete;
    ReliefSweep& operator=(const ReliefSweep&) = delete;
    void Add(const Move* moves, size_t count);

private:
    struct Point {
        double x, y, z; // pixels, pixels, pixels of depth
    };
    void Segment(const Point& a, const Point& b);
    void Stamp(const Point& p, double turnFrom = 0, double turnTo = 0, bool wedge = false);
    void EndPath();
    HeightMap& FMap;
    ToolProfile FTool; // in pixels
    Point FAt{0, 0, 1e300};
    bool FInPath = false;
    bool FHaveDir = false;
    double FDirX = 0, FDirY = 0;
};

// The panel as the programs of the given layers (a bit each) carve it,
// the deepest cut winning where grooves and layers meet. A carving's
// roughing passes follow its last pass's line higher up and leave nothing
// that pass does not cut deeper, so the last passes are swept alone.
// `cancel`, set by another thread, stops it between grooves (the map then
// part-cut).
HeightMap CarvedRelief(const Pattern& p, const MachiningSettings& m, const GeometryOptions& g, double pixelsPerUnit,
                       unsigned layers = 7, const std::atomic<bool>* cancel = nullptr);

// The resolution the carved panel's files (relief pictures, solid) are made
// at: the previews' own, or less on a page too large to hold its height map.
double ReliefPixelsPerUnit(const Pattern& p);

// The carved panel for the screen: as CarvedRelief of all layers, but with
// carving stations one to three pixels apart along a groove (where the
// outline's points lie closer or a program's stations farther), which
// makes a small picture several times faster. `cancel`, set by another thread, stops it between grooves:
// false then, and the map is part-cut.
// `part`: only this part of the page's pixel grid (x, y, width, height;
// rows from the top), for a detail.
struct PixelPart {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
bool CarvedPicture(HeightMap& map, const Pattern& p, const MachiningSettings& m, const GeometryOptions& g,
                   double pixelsPerUnit, const std::atomic<bool>* cancel = nullptr, const PixelPart* part = nullptr);

// A cut has lost its texture where most of the panel lies within a hair of
// the deepest cut: a flat floor, where a texture has troughs and crests.
// Measured on the relief model of a square of the panel's middle (the
// settings that flatten a cut act everywhere alike): the share of its
// pixels within kFlatBand of the deepest cut (0 and 0 where nothing is cut).
inline constexpr double kFlatBand = 0.05;
inline constexpr double kFlatShare = 0.5;
struct FlatFloor {
    double Share = 0, Deepest = 0;
};
FlatFloor FlatFloorOf(const Pattern& p, const MachiningSettings& m);

} // namespace grovanta
