#pragma once
// The ways of cutting a layer, one row each: its key and caption, what it
// plans from, its checks, its planner and its estimate. Adding a strategy
// is a row in CutStrategies.cpp and a file of its own with its functions.
#include <span>
#include <string>
#include <vector>

#include "base/Status.h"
#include "cam/Coverage.h"
#include "cam/MachiningSettings.h"
#include "cam/Moves.h"
#include "cam/Regions.h"
#include "engine/Pattern.h"

namespace grovanta {

class Planner;
struct GrooveLine;

// What a strategy's programs are planned from.
enum class StrategyInput {
    Lines,   // each groove's carving line (CarvingLines), its depth from the groove's height
    Regions, // each layer's merged, trimmed regions, cleared to the layer's depth
};

struct CutStrategyRow {
    CutStrategy Id;
    const char* Key;   // --strategy and design files: "carve"
    const char* Label; // the window's: "Carve the grooves"
    StrategyInput Input;
    // The strategy's tool is held at the maximum depth (MachiningSettings::MaxDepth).
    bool HonoursMaxDepth;
    // A layer's program leaves out what the layers run before it cut as
    // deep or deeper, and the layers may run deepest first.
    bool LeavesOutEarlierCuts;
    // What it asks of the settings beyond what every strategy asks.
    Status (*Check)(const MachiningSettings& m);
    // The moves of a layer's program between its start and its end (its
    // lines, or its regions, as the input says).
    void (*Plan)(Planner& g, ToolpathSummary& s, const Pattern& p, int layer, const LayerGeometry& regions,
                 const std::vector<GrooveLine>& lines, const MachiningSettings& m);
    // The length the tool cuts, estimated before anything is planned (see
    // EstimatedJobMinutes).
    double (*QuickLength)(const Pattern& p, const MachiningSettings& m);
    // A layer's deepest cut, exact where it may come beyond `exactFrom`.
    double (*DeepestCut)(const Pattern& p, const MachiningSettings& m, int layer, double exactFrom);
    // What keeps a cut from going through the stock.
    const char* StockRemedy;
    // The programs' comment lines on the tool and the depths (layer
    // kAllLayers: the job's program).
    void (*ToolComments)(std::vector<std::string>& lines, const Pattern& p, const MachiningSettings& m, int layer);
    // What the machinist should know of the surface left (before the
    // stock's warning), and of the cuts (after it).
    void (*SurfaceWarnings)(std::vector<std::string>& w, const Pattern& p, const MachiningSettings& m,
                            const PanelCoverage& covered);
    void (*CutWarnings)(std::vector<std::string>& w, const Pattern& p, const MachiningSettings& m,
                        const std::vector<std::vector<GrooveLine>>& lines, double uncutReach);
    // The deepest a design whose highest groove is `highestGroove` can be
    // cut: how deep a picture of it shades.
    double (*DeepestOfDesign)(double highestGroove, const MachiningSettings& m);
    // A picture's caption: "Carved with a 1.000 in ball-nose".
    std::string (*Caption)(const MachiningSettings& m, const UnitFacts& u);
};

std::span<const CutStrategyRow> CutStrategies();
const CutStrategyRow& StrategyOf(CutStrategy s);

// The rows' functions, each strategy's in its own file.
namespace carve {
Status Check(const MachiningSettings& m);
void Plan(Planner& g, ToolpathSummary& s, const Pattern& p, int layer, const LayerGeometry& regions,
          const std::vector<GrooveLine>& lines, const MachiningSettings& m);
double QuickLength(const Pattern& p, const MachiningSettings& m);
double DeepestCut(const Pattern& p, const MachiningSettings& m, int layer, double exactFrom);
void ToolComments(std::vector<std::string>& lines, const Pattern& p, const MachiningSettings& m, int layer);
void SurfaceWarnings(std::vector<std::string>& w, const Pattern& p, const MachiningSettings& m,
                     const PanelCoverage& covered);
void CutWarnings(std::vector<std::string>& w, const Pattern& p, const MachiningSettings& m,
                 const std::vector<std::vector<GrooveLine>>& lines, double uncutReach);
double DeepestOfDesign(double highestGroove, const MachiningSettings& m);
std::string Caption(const MachiningSettings& m, const UnitFacts& u);
} // namespace carve
namespace pocket {
Status Check(const MachiningSettings& m);
void Plan(Planner& g, ToolpathSummary& s, const Pattern& p, int layer, const LayerGeometry& regions,
          const std::vector<GrooveLine>& lines, const MachiningSettings& m);
double QuickLength(const Pattern& p, const MachiningSettings& m);
double DeepestCut(const Pattern& p, const MachiningSettings& m, int layer, double exactFrom);
void ToolComments(std::vector<std::string>& lines, const Pattern& p, const MachiningSettings& m, int layer);
void SurfaceWarnings(std::vector<std::string>& w, const Pattern& p, const MachiningSettings& m,
                     const PanelCoverage& covered);
double DeepestOfDesign(double highestGroove, const MachiningSettings& m);
std::string Caption(const MachiningSettings& m, const UnitFacts& u);
} // namespace pocket

} // namespace grovanta
