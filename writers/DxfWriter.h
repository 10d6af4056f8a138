#pragma once
// The DXF pieces behind VectorWriters.h.
#include <string>
#include <vector>

#include "cam/Regions.h"
#include "engine/Pattern.h"

namespace grovanta {

// `door`: a shaped door's layers too (DOOR: its outline and uncarved
// areas; FRAME: where the texture stops).
std::string DxfHead(const Pattern& p, const std::vector<std::string>& description, unsigned layerMask, bool door = false);
void AppendDxfRegion(std::string& out, const Pattern& p, int layer, const Region& r);
std::string DxfTail(const Pattern& p, const std::vector<Outline>& door = {}, const std::vector<Outline>& texture = {});

} // namespace grovanta
