#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "cam/Outline.h"
#include "cam/Relief.h"

namespace grovanta {

// A point of the solid: x to the right, y up the panel, z up from its bottom.
struct SolidPoint {
    float X, Y, Z;
};
struct SolidFacet {
    SolidPoint Normal, A, B, C; // A, B, C counter-clockwise seen from outside
};

// The carved panel as a closed solid: the relief model's surface on top,
// the stock's thickness below, flat sides and bottom. The top keeps every
// row of the height map (across the grooves, where the surface turns
// sharply) and along each row only the samples needed to stay within
// `tolerance` (design units) of every sample of the row (along the grooves
// it changes slowly); neighbouring rows are zipped into strips of facets.
// Every edge is shared by exactly two facets: the solid is closed and
// manifold.
//
// A shaped door's solid has sides that follow its outline: the surface's
// grid keeps the cells well inside it, the top between them and the
// outline is cut into triangles that meet the grid's edge point by point,
// and the bottom is the outline's area.
class ReliefSolid {
public:
    // `map`: a height map of the page (or of a part holding the material);
    // the material spans `left`..`left + width` and `bottom`..`bottom +
    // height` of the page (design units, y up from the page's bottom). The
    // solid's own origin is the material's lower-left bottom corner.
    // `door`: the door's outline in the solid's coordinates, anticlockwise
    // (empty: the material's rectangle).
    ReliefSolid(const HeightMap& map, double left, double bottom, double width, double height, double thickness,
                double tolerance, const Outline& door = {});

    size_t FacetCount() const { return FFacetCount; }
    // Hands every facet over, in an order that is the same on every run.
    void Facets(const std::function<void(const SolidFacet&)>& take) const;

private:
    float X(int i) const { return FX[size_t(i)]; }
    float Y(int j) const { return FY[size_t(j)]; }
    float Z(int i, int j) const;
    // The columns kept in row j, from 0 to the last.
    const int* RowBegin(int j) const { return FKept.data() + FRowStart[size_t(j)]; }
    const int* RowEnd(int j) const { return FKept.data() + FRowStart[size_t(j) + 1]; }

    // A shaped door's grid cells (FNX by FNY, row after row): 1 where the
    // surface's grid covers it.
    bool Covered(int i, int j) const
    {
        return i >= 0 && j >= 0 && i < FNX && j < FNY && FCovered[size_t(j) * size_t(FNX) + size_t(i)];
    }
    void ShapeTheDoor(const Outline& door);
    void SimplifyRows(double tolerance);
    template <class Take> void Zip(int j, int i0, int i1, Take&& take) const;
    template <class Take> void Strips(Take&& take) const;

    const HeightMap& FMap;
    int FC0 = 0, FR1 = 0; // the map's column of vertex i = 0 and row of vertex j = 0
    int FNX = 1, FNY = 1; // cells along x and y
    std::vector<float> FX, FY;
    float FThickness;
    std::vector<int> FKept;        // each row's kept columns, row after row
    std::vector<size_t> FRowStart; // where each row's begin in FKept (and the end)
    size_t FFacetCount = 0;
    // A shaped door: its outline, the top between it and the grid's cells
    // and the bottom, as triangles three corners at a time.
    std::vector<char> FCovered;
    std::vector<SolidPoint> FDoor, FTopAround, FBottom;
};

} // namespace grovanta
