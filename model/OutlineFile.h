#pragma once
// A door's outline drawn in a CAD program: a DXF file (LWPOLYLINE,
// POLYLINE with its VERTEXes, CIRCLE; bulges as arcs; the unit from
// $INSUNITS) or an SVG file (path, polygon, rect, circle, ellipse, with
// translate and matrix transforms; the unit from the root's width and
// height with the viewBox). The largest closed outline is the door, the
// closed outlines inside it are areas left uncarved; the door is placed at
// the panel's lower-left corner.
#include <string>
#include <vector>

#include "base/Status.h"
#include "cam/Outline.h"
#include "engine/Units.h"

namespace grovanta {

// Reads the file (.dxf or .svg by its name) into outlines in `unit`: the
// door first (anticlockwise), its lower-left corner at 0, 0, then the
// uncarved areas. Refused, saying why and where: no closed outline, an
// open one, one that crosses itself, one outside the door, a unit that
// cannot be known, more than kMostOutlinePoints points, a file too large.
Result<std::vector<Outline>> ReadOutlineFile(const std::string& path, Unit unit);
// The same from a file's text; `svg` says which format.
Result<std::vector<Outline>> ParseOutline(const std::string& text, bool svg, Unit unit);

// Outlines in `unit` (a design file's): plain numbers, within the points'
// limit, the door first with an area, its lower-left corner at 0, 0 (their
// crossings and places were judged when their file was read).
Result<std::vector<Outline>> CheckedOutlines(const std::vector<Outline>& outlines, Unit unit);

inline constexpr size_t kMostOutlinePoints = 200000;

} // namespace grovanta
