#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Pattern.h"
#include "cam/Regions.h"
#include "base/Status.h"
#include "cam/ToolProfile.h"

namespace grovanta {

// How a layer's grooves are cut.
enum class CutStrategy {
    Carve,  // along each groove with a ball-nose or V-bit, the depth giving the groove's width
    Pocket, // each layer's regions cleared flat with an end mill, to the layer's depth
};

// Where a program's X0 Y0 is (Z0 is always the top of the stock).
enum class ProgramOrigin {
    Page,        // the page's lower-left corner, a border outside the panel
    Panel,       // the panel's lower-left corner, where most machinists zero
    PanelCentre, // the panel's centre
};

// The controller a program is written for: its start and end blocks and the
// words it may use.
enum class GcodeDialect {
    Grbl,
    LinuxCnc,
    Mach3,
    Uccnc,
};

// The order the layers' programs are run in, which decides what each may
// leave out (pocketing).
enum class LayerOrder {
    DeepestFirst, // deepest layer first; equal depths in layer order
    Drawn,        // layer 1, 2, 3
};

// Which programs a save writes.
enum class ProgramSplit {
    Layers, // one program per layer
    Job,    // one program of every layer, in their run order
};

// How the grooves are cut, in the design's unit.
struct MachiningSettings {
    CutStrategy Strategy = CutStrategy::Carve;
    ToolShape Shape = ToolShape::Ball;
    double ToolDiameter = 1; // the ball's, the V-bit's cutting diameter, the end mill's
    double VbitAngle = 90;   // included angle, degrees
    double VbitTip = 0;      // width of the flat at the V-bit's tip
    double StepoverPercent = 40; // of the diameter
    double Depth[Pattern::kLayers] = {0.125, 0.125, 0.125};
    double StepDown = 0.0625; // deepest cut of one pass
    double MaxDepth = 0;      // carving: the deepest the tip goes (0: as deep as the profile reaches)
    double StockThickness = 0.75; // no program may cut this deep
    double Feed = 40;         // per minute
    double Plunge = 15;       // per minute: also the fastest any cut goes down
    int Flutes = 2;
    double RampAngle = 3;     // pocketing: degrees of the entries' descent along a pass (90: straight down)
    bool Conventional = false; // pocketing: conventional milling instead of climb (the spindle turning clockwise)
    double FinishAllowance = 0; // pocketing: left on the walls for a last pass at the full depth (0: none)
    double Spindle = 18000;   // revolutions per minute
    double SpindleDwell = 2;  // seconds to wait after starting the spindle (0: none)
    double SafeHeight = 0.2;  // above the panel's top (Z 0)
    ProgramOrigin Origin = ProgramOrigin::Panel;
    double ParkX = 0, ParkY = 0; // where the programs end, in the program's coordinates
    // The pattern was drawn for the panel turned a quarter (grooves along
    // the panel's Y): the files for machines are turned back (MachineFrame).
    bool Upright = false;
    GcodeDialect Dialect = GcodeDialect::Grbl;
    double ArcTolerance = 0.0004; // straight runs and arcs fitted within this (0: every segment as planned)
    LayerOrder Order = LayerOrder::DeepestFirst;
    ProgramSplit Programs = ProgramSplit::Layers;
    // A region with more outline points than this is pocketed in square
    // tiles that overlap by a little more than the tool's radius: the
    // polygon library's offsets grow much faster than linearly with a
    // region's size.
    size_t TilePoints = 20000;

    ToolProfile Profile() const;
};

// The fewest even passes no deeper than the step-down that reach `depth` (at least one).
inline int PassCount(double depth, double stepDown)
{
    return std::max(1, int(std::ceil(depth / stepDown - 1e-9)));
}

// Whether the settings make a carving or a pocketing at all: carving needs
// a ball-nose or a V-bit (the relief and the programs).
Status CheckMachining(const MachiningSettings& m);
// Whether the settings make programs: CheckMachining, a spindle that turns,
// and an arc tolerance of at most LargestArcTolerance.
Status CheckPrograms(const MachiningSettings& m, bool millimetres);
// The most a fitted path may stray from the planned one: a fiftieth of the
// tool's diameter, or the start tolerance (0.01 mm, 0.0004 in) for a tool
// smaller than half a millimetre.
constexpr double kArcToleranceShare = 0.02;
double LargestArcTolerance(const MachiningSettings& m, bool millimetres);

// The deepest cut of each layer's program (carving: its grooves' deepest
// station, at most the maximum depth; pocketing: the layer's depth).
struct DeepestCuts {
    double Layer[Pattern::kLayers] = {};
};
// Programs whose deepest cut reaches the stock's thickness are refused;
// leaving less than a quarter of it is a warning. Each names the layer
// and the depth.
struct StockCheck {
    Status Refusal;
    std::string Warning; // empty: none
};
StockCheck CheckStock(const Pattern& p, const MachiningSettings& m);

// Chip load per tooth: feed / (rpm x flutes), and the range that suits
// wood for the cutter's diameter (in the design's unit).
struct ChipLoad {
    double PerTooth = 0, Low = 0, High = 0;
};
ChipLoad ChipLoadOf(const MachiningSettings& m, bool millimetres);
// "chip load 0.0104 in per tooth (250.0 in/min at 12000 rpm, 2 flutes; 0.0100-0.0200 in suits wood for this cutter)"
std::string ChipLoadLine(const MachiningSettings& m, bool millimetres);

// What a machinist should know before cutting the pattern with these
// settings, each measured on what the programs will do: a panel milled
// flat (pocketing: less than 10 % left at its surface; carving: most of the
// carved relief within a hair of its deepest cut), a ball-nose for which
// the grooves are too low or too high (50-90 % of its diameter carve as
// drawn), grooves wider than the cutter reaches or held at the maximum
// depth, grooves that reach into the panel but are not cut for want of Y
// border, less than a quarter of the stock left, a chip load outside what
// suits wood.
std::vector<std::string> MachiningWarnings(const Pattern& p, const MachiningSettings& m);

// Sizes that are implausible in the design's unit and plausible in the
// other (an inch panel over 120 in, a tool over 4 in, a feed over 1000
// in/min; a millimetre panel under 25.4 mm both ways, a tool under 1 mm, a
// feed under 100 mm/min), each with the other reading and then `fix`:
// "400 x 700 in is 10.2 x 17.8 m; for millimetres add --mm".
std::vector<std::string> UnitSlipWarnings(bool millimetres, double panelWidth, double panelHeight,
                                          const MachiningSettings& m, const std::string& fix);

// One step of a tool-path program. Positions are the tool tip's, in the
// design unit, Z 0 at the panel's top.
enum class MoveKind : unsigned char {
    Rapid,      // straight at the machine's rapid rate
    Feed,       // straight at Feed per minute, cutting
    SpindleOn,  // the spindle starts at Feed revolutions per minute
    Dwell,      // the machine waits Feed seconds (the spindle coming up to speed)
    SpindleOff,
};
struct Move {
    MoveKind Kind = MoveKind::Rapid;
    double X = 0, Y = 0, Z = 0;
    double Feed = 0;
};

// What a layer's program does, for the estimates.
struct ToolpathSummary {
    int Layer = 0;
    bool Carving = false;     // grooves carved (else regions pocketed)
    int Regions = 0;
    int UncutRegions = 0;     // pocketing: narrower than the tool, not cut at all
    double UncutArea = 0;     // square units
    int Grooves = 0;          // carving: grooves carved
    int TooWide = 0;          // carving: grooves wider than the cutter reaches somewhere
    double Shortfall = 0;     // carving: the most a groove's half-width exceeds the cutter's reach
    int Held = 0;             // carving: grooves held at the maximum depth somewhere
    double HeldShortfall = 0; // carving: the most such a groove's cut is narrower, each side
    int Plunges = 0;          // straight down into stock, where no ramp fits
    double CutLength = 0;     // feed moves, plunges included
    double RapidLength = 0;   // rapid moves
    double Minutes = 0;       // at the feeds given, rapids at RapidRate
};

// Rapid moves are counted at this speed (per minute, inch: 400, mm: 10000)
// in the estimates; machines differ.
double RapidRate(bool millimetres);

// The program's X0 Y0 on the page (moves are planned in page coordinates
// and written less this).
struct PagePoint {
    double X = 0, Y = 0;
};

// The panel's own axes, in which every file for a machine is written. The
// pattern of an upright texture is drawn for the panel turned a quarter:
// its point (x, y) is the panel page's (PageHeight - y, x), its grooves
// then run along the panel's Y. Otherwise the two are the same.
struct MachineFrame {
    bool Turned = false;
    double PatternPageHeight = 0;
    PagePoint ToMachine(PagePoint q) const { return Turned ? PagePoint{PatternPageHeight - q.Y, q.X} : q; }
    PagePoint ToPattern(PagePoint q) const { return Turned ? PagePoint{q.Y, PatternPageHeight - q.X} : q; }
};
MachineFrame FrameOf(const Pattern& p, const MachiningSettings& m);
// The page and material of the panel's frame (no grooves): the pattern's
// own when it is not turned.
Pattern MachinePageOf(const Pattern& p, const MachineFrame& frame);
// The regions in the panel's frame (turning keeps outlines' directions).
void ToMachine(LayerGeometry& geometry, const MachineFrame& frame);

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
std::vector<std::string> LayerProgramComments(const Pattern& p, const MachiningSettings& m, int seed, int layer,
                                              const std::vector<std::string>& warnings = {},
                                              const ProgramExtents* extents = nullptr);

// Receives a program's moves a batch at a time; false stops the planning.
using MoveSink = std::function<bool(const Move* moves, size_t count)>;
// Told how much of a program is planned so far, 0 to 1, now and then (from
// the planning thread).
using ProgressSink = std::function<void(double fraction)>;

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
bool PlanLayerToolpath(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                       const MoveSink& out, ToolpathSummary* summary,
                       const std::vector<GrooveLine>* lines = nullptr, const ProgressSink& progress = {},
                       ProgramPart part = ProgramPart::Whole);

// Every layer's program planned as a save would write it (pocketing leaving
// out what layers run before it cut), for its estimates alone, in layer
// order; nothing is kept of the moves. `stop`, set by another thread, ends
// it: empty then.
std::vector<ToolpathSummary> EstimateLayers(const Pattern& p, const MachiningSettings& m, const GeometryOptions& g,
                                            const std::atomic<bool>* stop = nullptr);

// A whole program as a value: for the window's estimates, previews and
// tests of small layers.
struct LayerToolpath {
    std::vector<std::string> Comments;
    bool Millimetres = false;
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
std::string SummaryLine(const ToolpathSummary& s, bool millimetres);
// "job: cutting 7890.1 mm, rapid 456.7 mm, about 3 h 2 min": the layers' programs together.
std::string JobSummaryLine(const std::vector<ToolpathSummary>& layers, bool millimetres);

} // namespace grovanta
