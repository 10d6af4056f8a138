#pragma once
// Flat areas as triangles: a shaped door's bottom, and the flat top between
// its outline and the carved surface's grid.
#include <array>
#include <cstdint>
#include <vector>

#include "cam/Outline.h"

namespace grovanta {

using Triangle = std::array<uint32_t, 3>;

// The area inside `rings[0]` (counter-clockwise) and outside the others
// (clockwise, inside it, touching neither it nor each other) as triangles,
// each counter-clockwise, by indices into the rings' points taken one ring
// after another. Points that lie on a straight run stay corners of the
// triangles beside them, so that a neighbouring surface sharing the run
// meets them edge to edge. In O(n log n) plus the number of edges a
// horizontal line crosses, times n.
std::vector<Triangle> TriangulateRings(const std::vector<Outline>& rings);

} // namespace grovanta
