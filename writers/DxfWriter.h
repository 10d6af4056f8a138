/*
 * Makes a DXF drawing as text: head first, then regions, then the tail, which closes the section
 * the head opens.
 */
#pragma once
// The DXF pieces behind VectorWriters.h.
#include <string>
#include <vector>

#include "cam/Regions.h"
#include "engine/Pattern.h"

namespace grovanta {

std::string DxfHead(const Pattern& p, const std::vector<std::string>& description, unsigned layerMask);
void AppendDxfRegion(std::string& out, const Pattern& p, int layer, const Region& r);
std::string DxfTail(const Pattern& p);

} // namespace grovanta
