#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "cam/Outline.h"
#include "engine/Pattern.h"

namespace grovanta {

// What the machine is to cut of each layer: the grooves as closed regions,
// overlapping grooves merged, outlines that cross themselves resolved to
// the area they enclose, run-off trimmed.
enum class TrimMode {
    Page,     // the whole page, as the previews show it
    Material, // the panel, grown by the overcut on every side
    None,
};
inline constexpr size_t kTrimModeCount = 3;

struct GeometryOptions {
    bool Merge = true; // union of all grooves of a layer
    TrimMode Trim = TrimMode::Page;
    long double Overcut = 0; // in the design unit, with TrimMode::Material
    bool operator==(const GeometryOptions&) const = default;
};

LayerGeometry BuildLayerGeometry(const Pattern& p, int layer, const GeometryOptions& options);

// The layer's regions less the inside of `cut` (regions cut before it, as
// deep or deeper) inset by `inset`: a tool of that diameter pocketing what
// is left reaches all of the layer not cut yet, running over ground already
// cut only near its edge, and parts of `cut` too narrow for it are cut again.
LayerGeometry LeaveOut(const Pattern& p, const LayerGeometry& layer, const std::vector<const LayerGeometry*>& cut,
                       double inset);

// The rectangle a trim keeps, in page units (x0, y0, x1, y1); the page for
// TrimMode::None.
void TrimRectangle(const Pattern& p, const GeometryOptions& options, double rect[4]);

// Integer units of the polygon library per design unit: 0.1 micrometre.
double GeometryScale(const Pattern& p);

} // namespace grovanta
