/*
 * Turns a cutter's shape and size into the numbers planning needs: the width of a cut at a given
 * depth, the depth for a given width, and how far the tool reaches. The shape table supplies each
 * shape's texts and size check, looked up by enum value. For the ball and the cone, DepthFor and
 * HalfWidthAt undo each other within the cutter's reach, so a change to one needs the matching
 * change to the other.
 */
#include "cam/ToolProfile.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/Rows.h"
#include "cam/Words.h"

namespace grovanta {

namespace {

using words::Number;

Status AnyTool(const ToolSize&) { return {}; }

Status VbitCheck(const ToolSize& t)
{
    // A tip of the full diameter would make CuttingDepth 0: no depth would widen the cut.
    if (t.VbitTip >= t.Diameter) return Status::Failure("the V-bit's tip is as wide as its cutting diameter: it has no cone");
    return {};
}

std::string BallName(const ToolSize& t, const UnitFacts& u, int decimals)
{
    return Number(t.Diameter, decimals) + " " + u.Symbol + " ball-nose";
}

std::string VbitName(const ToolSize& t, const UnitFacts& u, int decimals)
{
    return Number(t.VbitAngle, 0) + " degree V-bit, " + Number(t.Diameter, decimals) + " " + u.Symbol +
           " cutting diameter, tip " + Number(t.VbitTip, decimals) + " " + u.Symbol;
}

std::string EndMillName(const ToolSize& t, const UnitFacts& u, int decimals)
{
    return Number(t.Diameter, decimals) + " " + u.Symbol + " end mill";
}

std::string VbitShortName(const ToolSize& t, const UnitFacts& u, int decimals)
{
    return words::Short(t.VbitAngle) + " degree V-bit, " + Number(t.Diameter, decimals) + " " + u.Symbol;
}

constexpr ToolShapeRow kShapes[] = {
    {.Id = ToolShape::Ball,
     .Key = "ball",
     .Label = "Ball-nose",
     .Carves = true,
     .Noun = "ball",
     .TooWide = "ball: it would have to go deeper than its radius",
     .SuitedLow = 50,
     .SuitedHigh = 90,
     .Check = AnyTool,
     .Describe = BallName,
     .Name = BallName},
    {.Id = ToolShape::VBit,
     .Key = "vbit",
     .Label = "V-bit",
     .Carves = true,
     .Noun = "V-bit",
     .TooWide = "V-bit's cutting diameter: it would have to go deeper than its cutting length",
     .SuitedLow = 0,
     .SuitedHigh = 0,
     .Check = VbitCheck,
     .Describe = VbitName,
     .Name = VbitShortName},
    {.Id = ToolShape::Flat,
     .Key = "flat",
     .Label = "End mill",
     .Carves = false,
     .Noun = "end mill",
     .TooWide = "end mill",
     .SuitedLow = 0,
     .SuitedHigh = 0,
     .Check = AnyTool,
     .Describe = EndMillName,
     .Name = EndMillName},
};
static_assert(std::size(kShapes) == kToolShapeCount, "a row for every tool shape");
// ShapeOf indexes the table with the enum's value, so a row out of order would hand back another
// shape's texts and check.
static_assert(InEnumOrder(kShapes), "the rows in the order of the shapes");

} // namespace

std::span<const ToolShapeRow> ToolShapes() { return kShapes; }
const ToolShapeRow& ShapeOf(ToolShape s) { return kShapes[size_t(s)]; }

double ToolProfile::ReachPastEnd(double s) const
{
    const double R = Radius, k = Rise;
    switch (Shape) {
    case ToolShape::Ball: return R * std::fabs(s) / std::sqrt(1 + s * s);
    // From k / sqrt(2) upwards the formula reaches R and is capped (k = 1: s = 0.6 gives 0.75 R, s
    // = 0.8 gives R). At s = k the root is zero and beyond it not real, so R is returned directly.
    case ToolShape::VBit: return std::fabs(s) < k ? std::min(R, std::fabs(s) * R / std::sqrt(k * k - s * s)) : R;
    case ToolShape::Flat: return s != 0 ? R : 0;
    }
    return 0;
}

double ToolProfile::Height(double r) const
{
    switch (Shape) {
    // The clamp keeps an r that rounding pushed past the radius from giving NaN; the result is
    // then Radius.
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
        // Half the circle's chord at that depth: Radius 0.5 and depth 0.2 give sqrt(0.2 * 0.8) =
        // 0.4. Below the centre the product would shrink again, so the width stays at Radius.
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
        // Measured from the width asked for, so it takes in what the cutter could not reach
        // either: a ball of Radius 0.5 limited to 0.2 deep, with h = 0.6, is held by 0.6 - 0.4 =
        // 0.2.
        if (held != nullptr) *held = h - HalfWidthAt(DepthLimit);
        if (shortfall != nullptr) *shortfall = 0; // (narrower for the limit, whatever the cutter reaches)
        depth = DepthLimit;
    }
    return depth;
}

} // namespace grovanta
