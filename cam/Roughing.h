#pragma once
// Roughing a carving with an end mill: level by level, one step-down
// apart, the end mill clears what the carving takes below the level where
// the carved surface lies at least the allowance lower, in runs along the
// grooves (X) a stepover apart. The carving then starts each groove from
// the floor the roughing left.
#include <vector>

#include "cam/Carving.h"
#include "cam/Toolpath.h"

namespace grovanta {

class Planner;

// Whether the settings rough at all, and a refusal of roughing they cannot do.
bool Roughs(const MachiningSettings& m);
Status CheckRoughing(const MachiningSettings& m);

// The settings of the roughing itself: the end mill, its feed, its depth
// steps (the carving's step-down) and stepover (the carving's share of
// the end mill's diameter).
MachiningSettings RoughingTool(const MachiningSettings& m);

// A layer's roughing: each level's runs on the shared scan lines (every
// run of a level lies within a run of the level above on its line, which
// cleared it to that level's depth).
class RoughingPlan {
public:
    RoughingPlan() = default;
    RoughingPlan(const std::vector<GrooveLine>& lines, const MachiningSettings& m);

    struct Run {
        double X0, X1;
    };
    struct Level {
        double Z = 0;                         // the floor it cuts (negative)
        std::vector<std::vector<Run>> Lines;  // by scan line, runs by X
        // Where the end mill's centre may go at this level: discs
        // (x, y, radius) about the carving's stations.
        std::vector<double> Discs;
    };
    const std::vector<Level>& Levels() const { return FLevels; }
    double LineY(size_t line) const { return FFirstY + double(line) * FStep; }
    double Step() const { return FStep; } // between the scan lines
    // The deepest floor the roughing leaves at the point (0: none there).
    double FloorAt(double x, double y) const;
    // Each line's stations' floors (for the carving that follows).
    std::vector<std::vector<double>> Floors(const std::vector<GrooveLine>& lines) const;
    // Whether the end mill's centre may be at (x, y) at level k.
    bool Allowed(size_t level, double x, double y) const;

private:
    std::vector<Level> FLevels;
    double FFirstY = 0, FStep = 1, FRadius = 0;
    double FCell = 1; // of the discs' grid
    // Per level: the discs by grid cell (cells x, y -> disc indices).
    struct Grid {
        long X0 = 0, Y0 = 0, W = 0, H = 0;
        std::vector<std::vector<unsigned>> Cells;
    };
    std::vector<Grid> FGrids;
};

// The roughing program's moves of one layer, between its start and end
// (which PlanLayerToolpath makes), with the roughing end mill.
void PlanRoughing(Planner& g, ToolpathSummary& s, const Pattern& p, const RoughingPlan& plan,
                  const MachiningSettings& rough);

} // namespace grovanta
