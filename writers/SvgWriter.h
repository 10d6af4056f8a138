/*
 * Declares the functions that make an SVG document's text piece by piece, to be joined as head,
 * layers with their regions, and tail.
 */
#pragma once
// The SVG pieces behind VectorWriters.h.
#include <string>
#include <vector>

#include "cam/Regions.h"
#include "engine/Pattern.h"

namespace grovanta {

std::string SvgHead(const Pattern& p, const std::vector<std::string>& description);
std::string SvgLayerOpen(const Pattern& p, int layer);
void AppendSvgRegion(std::string& out, const Pattern& p, const Region& r);
std::string SvgLayerClose();
std::string SvgTail(const Pattern& p);

} // namespace grovanta
