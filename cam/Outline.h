#pragma once
// Closed outlines and the regions they bound, as plain values: what the
// polygon wrapper, the regions, pocketing and the writers exchange.
#include <vector>

namespace grovanta {

struct Point2 {
    double x = 0, y = 0;
    bool operator==(const Point2&) const = default;
};

// A closed outline in page units (Y up): at least three distinct points,
// the first not repeated at the end, no crossing of itself.
using Outline = std::vector<Point2>;

// One connected area: its outer outline (counter-clockwise) and the holes
// inside it (clockwise).
struct Region {
    Outline Outer;
    std::vector<Outline> Holes;
};

struct LayerGeometry {
    std::vector<Region> Regions;
    double Area() const; // square design units, holes subtracted
};

// Signed area of an outline (positive when counter-clockwise).
double OutlineArea(const Outline& o);

// Appends to `xs` where the outline's edges cross the level `y` (an edge
// whose ends lie above it and at or below it): between the sorted
// crossings of all of an area's outlines, pairs bound what lies inside.
void AddCrossings(const Outline& o, double y, std::vector<double>& xs);

} // namespace grovanta
