#pragma once
#include "cam/Toolpath.h"

namespace grovanta {

class Planner;

// The pocketing program of one layer: contour-parallel passes from the
// tool radius inwards by the stepover, cut from the innermost out, in even
// levels to the layer's depth (none deeper than the step-down, none a
// sliver); regions in nearest-next order, with a retract to the safe
// height between them. The moves between the program's start and end,
// which PlanLayerToolpath makes.
void PlanPocketing(Planner& g, ToolpathSummary& s, const Pattern& p, int layer, const LayerGeometry& geometry,
                   const MachiningSettings& m);

// Whether the tool fits into any of the layer's regions: where it fits
// nowhere, its pocketing cuts nothing.
bool ToolFitsIn(const Pattern& p, const LayerGeometry& geometry, const MachiningSettings& m);

} // namespace grovanta
