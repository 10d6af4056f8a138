#pragma once
// The polygon library behind plain values: outlines in, outlines out, the
// library's builder objects never seen by the planners. Integer outlines
// are in the library's units (GeometryScale per design unit).
#include <clipper.hpp>
#include <cstddef>
#include <vector>

#include "cam/Outline.h"

namespace grovanta::polygons {

using Coord = ClipperLib::cInt;
using IntPoint = ClipperLib::IntPoint;
using Path = ClipperLib::Path;
using Paths = ClipperLib::Paths;

// Which parts of overlapping outlines are inside: wound any number of
// times either way (NonZero), or wound more anticlockwise than clockwise
// (Positive: a clockwise hole cancels what it lies in).
enum class Fill { NonZero, Positive };

Path ToPath(const Outline& o, double scale);
Outline ToOutline(const Path& p, double scale);
// A region's outlines, the outer first.
Paths PathsOf(const Region& r, double scale);
size_t PointCount(const Paths& p);

// Outer outlines turn anticlockwise (positive area), holes clockwise.
inline bool Anticlockwise(const Path& p) { return ClipperLib::Orientation(p); }
inline double SignedArea(const Path& p) { return ClipperLib::Area(p); }
// 1 inside, 0 outside, -1 on the outline.
inline int Locate(const IntPoint& q, const Path& p) { return ClipperLib::PointInPolygon(q, p); }

// Throws std::bad_alloc unless the address space left holds what an
// operation on `points` input points may need. The library cannot be
// trusted to fail cleanly when its memory runs out in the middle (its
// cleanup then walks half-built records), so large operations ask first.
void EnsureRoomFor(size_t points);

Paths Union(Paths subject, Fill fill = Fill::NonZero);
Paths Difference(Paths subject, Paths clip);
// Closed outlines grown by `delta` (shrunk where negative), round corners
// as chords no farther than `tolerance` from the true arc.
Paths Offset(Paths outlines, double delta, double tolerance);
// The area within `halfWidth` of the rings' lines (round ends and joins).
Paths Band(const Paths& rings, double halfWidth, double tolerance);
// Points closer than `distance` to a line through their neighbours
// dropped, and outlines left with fewer than three points removed.
void Clean(Paths& outlines, double distance);

// The union of the outlines (kept within `within` when it is given) and a
// difference, as regions: outer outlines with their holes, islands inside
// holes regions again, each outline cleaned.
std::vector<Region> UnionRegions(Paths subject, const Path* within, double scale);
std::vector<Region> DifferenceRegions(Paths subject, Paths clip, double scale);
std::vector<Region> IntersectionRegions(Paths subject, Paths clip, double scale);

} // namespace grovanta::polygons
