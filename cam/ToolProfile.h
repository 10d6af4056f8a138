#pragma once
// The cutter's shape and profile: the only code that tells shapes apart.
// Adding a tool shape is a row in ToolProfile.cpp and its profile's cases.
#include <cstddef>
#include <span>
#include <string>

#include "base/Status.h"
#include "engine/Units.h"

namespace grovanta {

// The cutter's shape, radially symmetric about its axis.
enum class ToolShape {
    Ball, // a ball-nose or core-box bit: a half sphere of the tool's radius
    VBit, // a cone of the included angle, flat across its tip, up to the cutting diameter
    Flat, // an end mill
};
inline constexpr size_t kToolShapeCount = 3;

// The tool's size as the settings give it (in the design's unit).
struct ToolSize {
    double Diameter = 1;
    double VbitAngle = 90; // included, degrees
    double VbitTip = 0;    // width of the flat at the tip
};

struct ToolShapeRow {
    ToolShape Id;
    const char* Key;   // --tool-shape and design files: "ball"
    const char* Label; // the window's: "Ball-nose"
    // Its cut widens with its depth, so that it can carve a groove's width.
    bool Carves;
    const char* Noun; // in messages: "the ball's diameter"
    // What a groove wider than the tool reaches would ask of it.
    const char* TooWide;
    // Grooves of this share of its diameter (percent) carve as drawn; 0, 0: any.
    double SuitedLow, SuitedHigh;
    // Sizes it cannot cut with ({} when any).
    Status (*Check)(const ToolSize& t);
    // The tool as the programs describe it ("1.0000 in ball-nose") and as
    // a caption says it ("1.000 in ball-nose"), with the unit's decimals.
    std::string (*Describe)(const ToolSize& t, const UnitFacts& u, int decimals);
    // The tool in a caption: "1.000 in ball-nose", "90 degree V-bit, 1.000 in".
    std::string (*Name)(const ToolSize& t, const UnitFacts& u, int decimals);
};

std::span<const ToolShapeRow> ToolShapes();
const ToolShapeRow& ShapeOf(ToolShape s);

struct ToolProfile {
    ToolShape Shape = ToolShape::Ball;
    double Radius = 0.5;   // of the cutting diameter
    double TipRadius = 0;  // V-bit: half the flat at the tip
    double Rise = 1;       // V-bit: height gained per unit of radius (1 / tan of half the angle)
    double DepthLimit = 0; // the deepest a carving may go (0: as deep as the profile reaches)

    // Height of the cutting surface above the tip at distance r (<= Radius) from the axis.
    double Height(double r) const;
    // The deepest the tip can go while the cut at the surface still widens:
    // the ball's radius, the V-bit's cone; 0 for an end mill.
    double CuttingDepth() const;
    // Half the width of the cut at the surface with the tip `depth` (>= 0) down.
    double HalfWidthAt(double depth) const;
    // The cutter's surface is a sphere (a ball-nose), a cone with a flat
    // tip (a V-bit) or flat (an end mill).
    bool Spherical() const { return Shape == ToolShape::Ball; }
    bool Conical() const { return Shape == ToolShape::VBit; }
    // How far past the higher end of a straight move descending `slope`
    // (depth per unit along it) the tool's lowest point can still lie.
    double ReachPastEnd(double slope) const;
    // How deep (>= 0) the tip goes so that the cut at the surface is 2 x
    // halfWidth wide; a groove wider than the profile reaches is cut to the
    // cutting depth, and *shortfall (when given) says by how much it falls
    // short. Deeper than DepthLimit the tip stays at the limit, and *held
    // (when given) says how much narrower the cut is there, each side.
    double DepthFor(double halfWidth, double* shortfall = nullptr, double* held = nullptr) const;
};

} // namespace grovanta
