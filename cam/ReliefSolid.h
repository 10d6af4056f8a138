#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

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
class ReliefSolid {
public:
    // `map`: a height map of the page (or of a part holding the material);
    // the material spans `left`..`left + width` and `bottom`..`bottom +
    // height` of the page (design units, y up from the page's bottom). The
    // solid's own origin is the material's lower-left bottom corner.
    ReliefSolid(const HeightMap& map, double left, double bottom, double width, double height, double thickness,
                double tolerance);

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

    const HeightMap& FMap;
    int FC0 = 0, FR1 = 0; // the map's column of vertex i = 0 and row of vertex j = 0
    int FNX = 1, FNY = 1; // cells along x and y
    std::vector<float> FX, FY;
    float FThickness;
    std::vector<int> FKept;        // each row's kept columns, row after row
    std::vector<size_t> FRowStart; // where each row's begin in FKept (and the end)
    size_t FFacetCount = 0;
};

} // namespace grovanta
