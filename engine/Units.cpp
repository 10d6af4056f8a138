/*
 * Keeps one row of constants for each length unit and hands out the row asked for by reference.
 */
#include "engine/Units.h"

#include "base/ExtMath.h"

namespace grovanta {

namespace {

// The rows stand in the order FactsOf indexes: inch, then millimetre. Fields must follow their
// order in UnitFacts, and one left out would silently be zero. Some pairs are round values, not
// exact conversions: a clearance of 0.02 inch is 0.508 mm, but the other row has 0.5.
constexpr UnitFacts kUnits[] = {
    {
        .Name = "inch",
        .Symbol = "in",
        .Plural = "inches",
        .Inch = 1,
        .PerMetre = 1 / 0.0254,
        .PointsPerUnit = 72,
        .PixelsPerUnit = 100,
        .RegistrationRadius = 0.1L,
        .ProgramDecimals = 5,
        .CommentDecimals = 4,
        .MessageDecimals = 3,
        .AreaDecimals = 3,
        .VectorDecimals = 5,
        .Hairline = "0.004",
        .GeometryScale = 254e3,
        .Clearance = 0.02,
        .CarvingStep = 0.1,
        .ArcTolerance = 0.0004,
        .LeastCorner = 0.002,
        .RapidRate = 400,
        .SolidTolerance = 0.001,
        .LayoutGap = 0.125,
    },
    {
        .Name = "mm",
        .Symbol = "mm",
        .Plural = "millimetres",
        .Inch = 25.4,
        .PerMetre = 1000,
        .PointsPerUnit = kPointsPerMM,
        .PixelsPerUnit = kPixelsPerMM,
        .RegistrationRadius = 2.0L,
        .ProgramDecimals = 3,
        .CommentDecimals = 3,
        .MessageDecimals = 2,
        .AreaDecimals = 1,
        .VectorDecimals = 4,
        .Hairline = "0.1",
        .GeometryScale = 1e4,
        .Clearance = 0.5,
        .CarvingStep = 2.5,
        .ArcTolerance = 0.01,
        .LeastCorner = 0.05,
        .RapidRate = 10000,
        .SolidTolerance = 0.02,
        .LayoutGap = 3,
    },
};

} // namespace

// Any value but Millimetre gets the inch row, so the index stays in range.
const UnitFacts& FactsOf(Unit unit) { return kUnits[unit == Unit::Millimetre ? 1 : 0]; }

} // namespace grovanta
