#pragma once
// The two length units a design is made in, and every fact that differs
// between them, in one table: a number that depends on the unit is read
// from here, never written as a choice between two literals.

namespace grovanta {

enum class Unit { Inch, Millimetre };

struct UnitFacts {
    const char* Name;   // in the report and design files: "inch", "mm"
    const char* Symbol; // after a number: "in", "mm"
    const char* Plural; // in a sentence: "inches", "millimetres"
    double Inch;                    // an inch in the unit
    double PerMetre;                // units in a metre
    long double PointsPerUnit;      // the documents' scale
    long double PixelsPerUnit;      // the previews'
    long double RegistrationRadius; // of the quarter circle at the page's origin
    int ProgramDecimals; // G-code coordinates
    int CommentDecimals; // lengths in the programs' comments
    int MessageDecimals; // lengths in messages and warnings
    int AreaDecimals;    // areas in messages
    int VectorDecimals;  // SVG and DXF coordinates
    const char* Hairline; // the SVG outlines' stroke width
    double GeometryScale; // the polygon library's integer units per unit: 0.1 micrometre
    double Clearance;     // above wood already cut, before going down into it
    double CarvingStep;   // the longest step between a carving line's stations
    double ArcTolerance;  // of pocketing passes along an outline, and of fitted arcs unless given
    double LeastCorner;   // the side of the smallest corner left that is worth a pass
    double RapidRate;     // per minute, assumed for the time estimates
    double SolidTolerance; // of the STL surface
    double LayoutGap;     // between the panels the layout page places
};

const UnitFacts& FactsOf(Unit unit);
inline Unit UnitOf(bool millimetres) { return millimetres ? Unit::Millimetre : Unit::Inch; }

} // namespace grovanta
