#pragma once
#include "Toolpath.h"

namespace grovanta {

// The pocketing program of one layer: contour-parallel passes from the
// tool radius inwards by the stepover, cut from the innermost out, in
// step-downs to the layer's depth; regions in nearest-next order, with a
// retract to the safe height between them.
bool PlanPocketing(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                   const MoveSink& out, ToolpathSummary* summary);

} // namespace grovanta
