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
// `door`, `texture`: a shaped door's layers too (its outline and uncarved
// areas; where the texture stops).
std::string SvgTail(const Pattern& p, const std::vector<Outline>& door = {}, const std::vector<Outline>& texture = {});

} // namespace grovanta
