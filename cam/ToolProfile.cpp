/*
 * Relates depth to width of cut for the three cutter shapes. HalfWidthAt and DepthFor are inverses
 * on the curved or conical part of the profile, and DepthFor uses the former to tell how much
 * width the depth limit costs.
 */
#include "cam/ToolProfile.h"

#include <algorithm>
#include <cmath>

namespace grovanta {

double ToolProfile::Height(double r) const
{
    switch (Shape) {
    // The max keeps rounding near r = Radius from giving the root a negative argument.
    case ToolShape::Ball: return Radius - std::sqrt(std::max(0.0, Radius * Radius - r * r));
    case ToolShape::VBit: return std::max(0.0, r - TipRadius) * Rise;
    case ToolShape::Flat: return 0;
    }
    return 0;
}

double ToolProfile::CuttingDepth() const
{
    switch (Shape) {
    case ToolShape::Ball: return Radius;
    case ToolShape::VBit: return std::max(0.0, Radius - TipRadius) * Rise;
    case ToolShape::Flat: return 0;
    }
    return 0;
}

double ToolProfile::HalfWidthAt(double depth) const
{
    if (depth <= 0) return 0;
    switch (Shape) {
    case ToolShape::Ball:
        return depth >= Radius ? Radius : std::sqrt(depth * (2 * Radius - depth));
    case ToolShape::VBit: return std::min(Radius, TipRadius + depth / Rise);
    case ToolShape::Flat: return Radius;
    }
    return 0;
}

double ToolProfile::DepthFor(double h, double* shortfall, double* held) const
{
    if (shortfall != nullptr) *shortfall = 0;
    if (held != nullptr) *held = 0;
    h = std::max(0.0, h);
    double depth = 0;
    if (h > Radius) {
        if (shortfall != nullptr) *shortfall = h - Radius;
        depth = CuttingDepth();
    } else {
        switch (Shape) {
        case ToolShape::Ball: depth = Radius - std::sqrt(Radius * Radius - h * h); break;
        case ToolShape::VBit: depth = std::max(0.0, h - TipRadius) * Rise; break;
        case ToolShape::Flat: depth = 0; break;
        }
    }
    if (DepthLimit > 0 && depth > DepthLimit) {
        // Ball of radius 0.5, limit 0.2, h 0.5: the full depth 0.5 is cut back to 0.2, where the
        // half width is sqrt(0.2 * 0.8) = 0.4, so held is 0.1.
        if (held != nullptr) *held = h - HalfWidthAt(DepthLimit);
        if (shortfall != nullptr) *shortfall = 0; // (narrower for the limit, whatever the cutter reaches)
        depth = DepthLimit;
    }
    return depth;
}

} // namespace grovanta
