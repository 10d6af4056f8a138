/*
 * Keeps the constant table through which a cutting strategy's functions and texts are reached. A
 * caller walks the rows or takes one strategy's row, then calls through its function pointers.
 */
#include "cam/CutStrategy.h"

#include <iterator>

#include "base/Rows.h"

namespace grovanta {

namespace {

// The pocket row has no CutWarnings, so that pointer is tested for null before it is called.
constexpr CutStrategyRow kStrategies[] = {
    {.Id = CutStrategy::Carve,
     .Key = "carve",
     .Label = "Carve the grooves",
     .Input = StrategyInput::Lines,
     .HonoursMaxDepth = true,
     .LeavesOutEarlierCuts = false,
     .Check = carve::Check,
     .Plan = carve::Plan,
     .QuickLength = carve::QuickLength,
     .DeepestCut = carve::DeepestCut,
     .StockRemedy = "a maximum depth (--max-depth), a wider tool or a thicker stock",
     .ToolComments = carve::ToolComments,
     .SurfaceWarnings = carve::SurfaceWarnings,
     .CutWarnings = carve::CutWarnings,
     .DeepestOfDesign = carve::DeepestOfDesign,
     .Caption = carve::Caption},
    {.Id = CutStrategy::Pocket,
     .Key = "pocket",
     .Label = "Pocket the layers",
     .Input = StrategyInput::Regions,
     .HonoursMaxDepth = false,
     .LeavesOutEarlierCuts = true,
     .Check = pocket::Check,
     .Plan = pocket::Plan,
     .QuickLength = pocket::QuickLength,
     .DeepestCut = pocket::DeepestCut,
     .StockRemedy = "a shallower layer or a thicker stock",
     .ToolComments = pocket::ToolComments,
     .SurfaceWarnings = pocket::SurfaceWarnings,
     .CutWarnings = nullptr,
     .DeepestOfDesign = pocket::DeepestOfDesign,
     .Caption = pocket::Caption},
};
static_assert(std::size(kStrategies) == kCutStrategyCount, "a row for every strategy");
// StrategyOf uses the enum's value as the row's index; rows in another order would hand one
// strategy the other's functions.
static_assert(InEnumOrder(kStrategies), "the rows in the order of the strategies");

} // namespace

std::span<const CutStrategyRow> CutStrategies() { return kStrategies; }
// No range check: s must be one of the enumerators, since a number cast from elsewhere could index
// past the table.
const CutStrategyRow& StrategyOf(CutStrategy s) { return kStrategies[size_t(s)]; }

} // namespace grovanta
