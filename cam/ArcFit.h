#pragma once
#include <cstddef>
#include <vector>

#include "engine/Units.h"

namespace grovanta {

// A point of a cutting run, in the design unit.
struct RunPoint {
    double X = 0, Y = 0, Z = 0;
};

// One piece of a fitted run: from the previous piece's end (the run's first
// point for the first) to point `End`, straight or along a circle about
// (CX, CY) in the XY plane (the Z of the points, which is then constant).
struct RunPiece {
    size_t End = 0;
    bool Arc = false;
    bool Clockwise = false;
    double CX = 0, CY = 0;
};

// Replaces a run of straight cuts by as few straight runs and XY arcs as
// keep within `tolerance` of it both ways: every point of the pieces lies
// within `tolerance` of the run and every point of the run within
// `tolerance` of the pieces. Greedy from the start, each piece as long as
// it fits; an arc covers at least three of the run's segments, turns at
// most half a circle and has a radius between `minRadius` and `maxRadius`
// (controllers check the radius to the end against the one to the start,
// which rounding spoils on tiny arcs, and huge ones are straight lines as
// far as they can tell). Tolerance 0: every segment of its own.
std::vector<RunPiece> FitRun(const std::vector<RunPoint>& run, double tolerance, double minRadius, double maxRadius);

// The smallest step a program's positions are written in (its last decimal).
double WrittenStep(Unit units);
// A run fitted as the programs write it: FitRun within `arcTolerance` less
// the room the written decimals take, with the radii controllers accept
// (arcTolerance 0: every segment of its own).
std::vector<RunPiece> FitProgramRun(const std::vector<RunPoint>& run, double arcTolerance, Unit units);

} // namespace grovanta
