#pragma once
// How the grooves are cut: the settings of the tool paths, as plain values,
// and whether they make programs at all.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/Status.h"
#include "cam/PanelOutline.h"
#include "cam/ToolProfile.h"
#include "engine/Pattern.h"
#include "engine/Units.h"

namespace grovanta {

// How a layer's grooves are cut (the rows of CutStrategies(), cam/CutStrategy.h).
enum class CutStrategy {
    Carve,  // along each groove with a ball-nose or V-bit, the depth giving the groove's width
    Pocket, // each layer's regions cleared flat with an end mill, to the layer's depth
};
inline constexpr size_t kCutStrategyCount = 2;

// Where a program's X0 Y0 is (Z0 is always the top of the stock).
enum class ProgramOrigin {
    Page,        // the page's lower-left corner, a border outside the panel
    Panel,       // the panel's lower-left corner, where most machinists zero
    PanelCentre, // the panel's centre
};
inline constexpr size_t kProgramOriginCount = 3;

// Which way the cutter meets the wood along a pocketing pass.
enum class CutDirection {
    Climb,
    Conventional, // the spindle turning clockwise, the cutter moving against the feed
};
inline constexpr size_t kCutDirectionCount = 2;

// The controller a program is written for: its post (writers/posts) says
// how its programs are written.
enum class GcodeDialect {
    Grbl,
    LinuxCnc,
    Mach3,
    Uccnc,
    OpenSbp, // ShopBot
};
inline constexpr size_t kGcodeDialectCount = 5; // (the rows: writers/GcodeDialects.h)

// The order the layers' programs are run in, which decides what each may
// leave out (pocketing).
enum class LayerOrder {
    DeepestFirst, // deepest layer first; equal depths in layer order
    Drawn,        // layer 1, 2, 3
};
inline constexpr size_t kLayerOrderCount = 2;

// Which programs a save writes.
enum class ProgramSplit {
    Layers, // one program per layer
    Job,    // one program of every layer, in their run order
};
inline constexpr size_t kProgramSplitCount = 2;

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
    double MinThickness = 0.125;  // nor leave less of the stock than this
    bool SolidInMillimetres = true; // the STL file's unit, whatever the design's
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
    // The door's outline and frame: the texture is cut only inside them.
    PanelOutline Outline;
    double ArcTolerance = 0.0004; // straight runs and arcs fitted within this (0: every segment as planned)
    // Carving: an end mill of this diameter roughs first (0: none), never
    // nearer the carved surface than the allowance, at its own feed (0:
    // the carving's).
    double RoughingDiameter = 0;
    double RoughingAllowance = 0.02;
    double RoughingFeed = 0;
    double RoughingStepDown = 0; // its levels apart (0: the step-down)
    // The tools' numbers in the machine's tool table (where the programs change tools).
    double ToolNumber = 1, RoughingToolNumber = 2;
    LayerOrder Order = LayerOrder::DeepestFirst;
    ProgramSplit Programs = ProgramSplit::Layers;
    // A region with more outline points than this is pocketed in square
    // tiles that overlap by a little more than the tool's radius: the
    // polygon library's offsets grow much faster than linearly with a
    // region's size.
    size_t TilePoints = 20000;

    ToolProfile Profile() const;
    ToolSize Tool() const { return {ToolDiameter, VbitAngle, VbitTip}; }
    bool operator==(const MachiningSettings&) const = default;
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
Status CheckPrograms(const MachiningSettings& m, Unit unit);
// The most a fitted path may stray from the planned one: a fiftieth of the
// tool's diameter, or the start tolerance (0.01 mm, 0.0004 in) for a tool
// smaller than half a millimetre.
constexpr double kArcToleranceShare = 0.02;
double LargestArcTolerance(const MachiningSettings& m, Unit unit);

} // namespace grovanta
