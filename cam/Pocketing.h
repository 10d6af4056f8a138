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

// What the layers' pocketing clears of the page's rectangle `box` (x0, y0,
// x1, y1 in page units): each layer's regions opened by the tool (all that
// a disc of its radius reaches inside them), at the layer's depth, the
// deepest winning. Gives the deepest cut there (0: none) and the share of
// the box cleared to within `band` of it; the cost follows the outlines,
// not the tool's size.
struct ClearedFloor {
    double Deepest = 0, Share = 0;
};
ClearedFloor ClearedFloorOf(const Pattern& p, const std::vector<LayerGeometry>& layers, const MachiningSettings& m,
                            const double box[4], double band);

} // namespace grovanta
