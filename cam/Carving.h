#pragma once
#include <vector>

#include "cam/Coverage.h"
#include "cam/Toolpath.h"

namespace grovanta {

// A point of a groove's carving line: where the tool's tip goes.
struct CarveStation {
    double X = 0, Y = 0, Z = 0;
};

// One groove as the cutter follows it along X: the line midway between its
// upper and lower edge, the tip as deep as the profile must go for a cut as
// wide as the groove there, and no wider than the outline around the point
// allows (a round tool cuts a circle, which on a steep edge would reach
// past the outline). Where wobble makes an outline cross itself, the width
// is what it encloses. Widest: the largest half-width of the cut (the
// largest circle about a station inside the outline). Shortfall: the most
// the cut's half-width exceeds what the profile reaches (the tip then
// stays at its cutting depth).
struct GrooveLine {
    std::vector<CarveStation> Stations; // by X, from the groove's left end to its right
    double Widest = 0;
    double Shortfall = 0;
    double Held = 0; // the most the cut is narrower for the tool's depth limit, each side
    // Where a roughing went first: the floor it left at each station
    // (empty: the carving starts from the surface).
    std::vector<double> Floors;
};

// The carving lines of a layer's grooves whose cut reaches the panel, in
// one sweep across Y (lower lines first), with a station at every outline
// point's X and between them at most `maxStep` apart; a picture that needs
// no more than one station in `minStep` along X leaves out the points
// closer than that (a program never does). A groove whose middle leaves
// the page's top or bottom is cut only where it is on the page:
// *uncutReach (when given) is the most such a groove reaches into the
// panel where it is not cut (0: nowhere).
std::vector<GrooveLine> CarvingLines(const Pattern& p, int layer, const ToolProfile& tool, double maxStep,
                                     double minStep = 0, double* uncutReach = nullptr);

// The carving lines of the settings: CarvingLines with their tool, kept
// to the texture of a shaped door (KeptToTexture, cam/PanelOutline.h).
struct MachiningSettings;
std::vector<GrooveLine> CarvingLines(const Pattern& p, int layer, const MachiningSettings& m, double maxStep,
                                     double minStep = 0, double* uncutReach = nullptr);

// A part of the page (design units, y up) that a picture shows: only the
// grooves whose outline comes into it, and their stations within it and
// one beyond each side.
struct CarvingWindow {
    double X0, Y0, X1, Y1;
};
std::vector<GrooveLine> CarvingLinesWithin(const Pattern& p, int layer, const ToolProfile& tool, double maxStep,
                                           double minStep, const CarvingWindow& window);
std::vector<GrooveLine> CarvingLinesWithin(const Pattern& p, int layer, const MachiningSettings& m, double maxStep,
                                           double minStep, const CarvingWindow& window);

// How far apart the stations of a carving program are at most: a tenth of
// an inch or 2.5 mm (besides one at every outline point's X, which are
// closer together on the curves).
double CarvingStep(const Pattern& p);

class Planner;

// The carving program of one layer from its lines: each groove in one go
// along its line, entered from the end nearer the tool; deeper than the
// step-down in passes at depths scaled to the step, each pass back the
// other way, the last one at the full depth; rapids at the safe height.
// Where a pass starts below the wood's surface there (a line that begins
// at the page's edge mid-groove, or the next pass), the tool goes down
// along the line at the ramp angle (to and fro where the line is short)
// and back at the pass's depth; only a line shorter than the tool's
// diameter, or a ramp angle of 90 degrees, plunges straight down.
// The moves between the program's start and end, which PlanLayerToolpath makes.
void PlanCarving(Planner& g, ToolpathSummary& s, const Pattern& p, const MachiningSettings& m,
                 const std::vector<GrooveLine>& lines);

// MachiningWarnings from the panel's coverage (pocketing), every layer's
// lines as CarvingLines made them and the most an uncut groove reaches into
// the panel (carving), as a save has them at hand.
std::vector<std::string> MachiningWarnings(const Pattern& p, const MachiningSettings& m, const PanelCoverage& covered,
                                           const std::vector<std::vector<GrooveLine>>& lines, double uncutReach);

} // namespace grovanta
