#include "ToolProfile.h"

#include <algorithm>
#include <cmath>

namespace grovanta {

double ToolProfile::Height(double r) const
{
    switch (Shape) {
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

double ToolProfile::DepthFor(double h, double* shortfall) const
{
    if (shortfall != nullptr) *shortfall = 0;
    h = std::max(0.0, h);
    if (h > Radius) {
        if (shortfall != nullptr) *shortfall = h - Radius;
        return CuttingDepth();
    }
    switch (Shape) {
    case ToolShape::Ball: return Radius - std::sqrt(Radius * Radius - h * h);
    case ToolShape::VBit: return std::max(0.0, h - TipRadius) * Rise;
    case ToolShape::Flat: return 0;
    }
    return 0;
}

} // namespace grovanta
