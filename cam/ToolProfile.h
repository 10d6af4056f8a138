#pragma once

namespace grovanta {

// The cutter's shape, radially symmetric about its axis.
enum class ToolShape {
    Ball, // a ball-nose or core-box bit: a half sphere of the tool's radius
    VBit, // a cone of the included angle, flat across its tip, up to the cutting diameter
    Flat, // an end mill
};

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
    // How deep (>= 0) the tip goes so that the cut at the surface is 2 x
    // halfWidth wide; a groove wider than the profile reaches is cut to the
    // cutting depth, and *shortfall (when given) says by how much it falls
    // short. Deeper than DepthLimit the tip stays at the limit, and *held
    // (when given) says how much narrower the cut is there, each side.
    double DepthFor(double halfWidth, double* shortfall = nullptr, double* held = nullptr) const;
};

} // namespace grovanta
