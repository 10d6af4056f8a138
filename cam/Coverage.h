#pragma once
#include "engine/Pattern.h"

namespace grovanta {

// How much of the panel the grooves cover, as shares from 0 to 1: each
// layer's and all layers' together. Counted on a grid over the panel (at
// most 16 million cells, at the previews' resolution where the panel is
// small enough), each groove filling what its outline encloses: within a
// few hundredths of a percent of the merged outlines' exact areas, at a
// fraction of their cost on a large page.
struct PanelCoverage {
    double Layer[Pattern::kLayers] = {};
    double All = 0;
};

PanelCoverage CoverageOf(const Pattern& p);

} // namespace grovanta
