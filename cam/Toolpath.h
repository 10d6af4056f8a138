#pragma once
// Planning a layer's program: its frame and origin, its extents, the
// layers' run order, the moves, the comments and the summary lines.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cam/MachiningSettings.h"
#include "cam/MachiningWarnings.h"
#include "cam/Moves.h"
#include "cam/Regions.h"
#include "engine/Pattern.h"

namespace grovanta {

MachineFrame FrameOf(const Pattern& p, const MachiningSettings& m);
// The page and material of the panel's frame (no grooves): the pattern's
// own when it is not turned.
Pattern MachinePageOf(const Pattern& p, const MachineFrame& frame);
// The regions in the panel's frame (turning keeps outlines' directions).
void ToMachine(LayerGeometry& geometry, const MachineFrame& frame);

// A layer's regions as the tool paths take them: kept to a shaped door's
// texture (KeptToTexture, cam/PanelOutline.h).
LayerGeometry MachinedGeometry(const Pattern& p, int layer, const GeometryOptions& g, const MachiningSettings& m);

// The program's origin on the panel's page (in the machine's frame).
PagePoint ProgramOriginOnPage(const Pattern& p, const MachiningSettings& m);

// Where a layer's program takes the tool, in the program's coordinates: the
// origin it starts and ends at, the safe height, and the cutting moves' box
// (carving: its lines'; pocketing: its regions' less the tool radius, which
// holds the passes).
struct ProgramExtents {
    double X0 = 0, Y0 = 0, Z0 = 0, X1 = 0, Y1 = 0, Z1 = 0;
};
struct GrooveLine;
ProgramExtents LayerExtents(const Pattern& p, int layer, const MachiningSettings& m, const LayerGeometry& geometry,
                            const std::vector<GrooveLine>* lines);

// The layers in the order their programs are to run.
std::vector<int> LayerRunOrder(const Pattern& p, const MachiningSettings& m);
// Pocketing: the layers run before `layer` that cut as deep or deeper, whose
// cut its program leaves out (none for carving).
std::vector<int> LayersLeftOut(const Pattern& p, const MachiningSettings& m, int layer);
// The regions a layer's pocketing program cuts: its own (`built`, every
// layer's regions) less what LayersLeftOut cut, with a tool's width of
// overlap.
LayerGeometry PocketedRegions(const Pattern& p, const MachiningSettings& m, int layer,
                              const std::vector<LayerGeometry>& built);

// The comments a layer's program starts with: what made it, the tool, the
// depths and the feeds, where its origin is and (when given) its extents
// and the area to keep clamps out of, and the warnings of the settings
// (layer kAllLayers: the job's program of every layer).
// Which tools a program runs where the settings rough: the carving tool
// (after the roughing's own program), the roughing end mill alone, or both
// with a tool change between.
enum class ProgramTools { Carving, Roughing, Both };
std::vector<std::string> LayerProgramComments(const Pattern& p, const MachiningSettings& m, int seed, int layer,
                                              const std::vector<std::string>& warnings = {},
                                              const ProgramExtents* extents = nullptr,
                                              ProgramTools tools = ProgramTools::Carving);
// The tools' numbers, as the programs name them.
inline int CarvingToolNumber(const MachiningSettings& m) { return int(std::lround(m.ToolNumber)); }
inline int RoughingToolNumber(const MachiningSettings& m) { return int(std::lround(m.RoughingToolNumber)); }

// Where a layer's moves stand in their program: a program of their own, or
// a part of the job's (only the first starts the spindle, only the last
// stops it and parks; the parts between meet at the safe height over the
// origin).
enum class ProgramPart { Whole, First, Middle, Last };

// Where the settings put a layer's moves: Whole, or its place in the job's run order.
ProgramPart PartOf(const Pattern& p, const MachiningSettings& m, int layer);

// The program of one layer, carved or pocketed as the settings say (the
// regions are the pocket's; carving reads the grooves). It starts at the
// safe height above the page origin with the spindle started and ends
// there with it stopped. The moves go to `out` in batches, so that a large
// layer's program is never held whole; false as soon as `out` returns false.
// `lines`: the layer's carving lines when they were made already.
// `roughing`: the layer's roughing instead (with the roughing tool's settings).
class RoughingPlan;
bool PlanLayerToolpath(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                       const MoveSink& out, ToolpathSummary* summary,
                       const std::vector<GrooveLine>* lines = nullptr, const ProgressSink& progress = {},
                       ProgramPart part = ProgramPart::Whole, const RoughingPlan* roughing = nullptr);

// A whole program as a value: for the window's estimates, previews and
// tests of small layers.
struct LayerToolpath {
    std::vector<std::string> Comments;
    Unit Units = Unit::Inch;
    PagePoint Origin; // of the program, on the panel's page
    MachineFrame Frame; // the moves' (the pattern's) frame to the panel's
    GcodeDialect Dialect = GcodeDialect::Grbl;
    double ArcTolerance = 0;
    std::vector<Move> Moves;
    ToolpathSummary Summary;
};
LayerToolpath MakeLayerToolpath(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                                std::vector<std::string> comments);

// A time as every estimate says it: "12 min 34 s" below an hour, "2 h 21 min" from an hour on
// (to the nearest second, or minute).
std::string DurationText(double minutes);

// "L1: 3 regions, cutting 1234.5 mm, rapid 456.7 mm, about 12 min 34 s; 2 regions (0.8 mm2) narrower than the tool, not cut"
std::string SummaryLine(const ToolpathSummary& s, Unit unit);
// "job: cutting 7890.1 mm, rapid 456.7 mm, about 3 h 2 min": the layers' programs together.
std::string JobSummaryLine(const std::vector<ToolpathSummary>& layers, Unit unit);

} // namespace grovanta
