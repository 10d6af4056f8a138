#include "model/Fields.h"

#include <cctype>
#include <iterator>

#include "base/NumberFormat.h"
#include "cam/CutStrategy.h"
#include "model/Design.h"
#include "model/Entries.h"
#include "writers/GcodeDialects.h"

namespace grovanta {

namespace {

// The choices that are no table's of their own, in the order of their enums.
constexpr ChoiceRow kTrims[] = {{"page", "Trim to page"}, {"material", "To material"}, {"none", "No trim"}};
constexpr ChoiceRow kOrigins[] = {{"page", "Page's lower-left corner"},
                                  {"panel", "Panel's lower-left corner"},
                                  {"panel-centre", "Panel's centre"}};
constexpr ChoiceRow kDirections[] = {{"climb", "Climb"}, {"conventional", "Conventional"}};
constexpr ChoiceRow kOrders[] = {{"deepest", "Deepest layer first"}, {"layers", "Layer 1, 2, 3"}};
constexpr ChoiceRow kPrograms[] = {{"layers", "One per layer"}, {"job", "One for the job"}};
constexpr ChoiceRow kOrientations[] = {{"along-x", "Along X"}, {"along-y", "Along Y"}};
constexpr ChoiceRow kSolidUnits[] = {{"mm", "Millimetres"}, {"design", "The design's unit"}};
constexpr ChoiceRow kOutlines[] = {{"rectangle", "Rectangle"}, {"rounded", "Rounded corners"},
                                   {"arched", "Arched top"},   {"cathedral", "Cathedral top"},
                                   {"oval", "Oval"},           {"drawn", "Drawn"}};
static_assert(std::size(kTrims) == kTrimModeCount && std::size(kOrigins) == kProgramOriginCount &&
                  std::size(kDirections) == kCutDirectionCount && std::size(kOrders) == kLayerOrderCount &&
                  std::size(kPrograms) == kProgramSplitCount && std::size(kOrientations) == kGrooveDirectionCount &&
                  std::size(kSolidUnits) == kSolidUnitCount && std::size(kOutlines) == kOutlineShapeCount,
              "a choice for every value");
std::span<const ChoiceRow> TrimRows() { return kTrims; }
std::span<const ChoiceRow> OriginRows() { return kOrigins; }
std::span<const ChoiceRow> DirectionRows() { return kDirections; }
std::span<const ChoiceRow> OrderRows() { return kOrders; }
std::span<const ChoiceRow> ProgramRows() { return kPrograms; }
std::span<const ChoiceRow> OrientationRows() { return kOrientations; }
std::span<const ChoiceRow> SolidUnitRows() { return kSolidUnits; }
std::span<const ChoiceRow> OutlineRows() { return kOutlines; }

bool TrimsToMaterial(const Entries& e) { return e.Trim == TrimMode::Material; }

// Settings of one strategy or tool shape alone.
bool Pocketing(const Entries& e) { return StrategyOf(e.Strategy).Input == StrategyInput::Regions; }
bool Carving(const Entries& e) { return StrategyOf(e.Strategy).Input == StrategyInput::Lines; }
bool PocketingThree(const Entries& e) { return Pocketing(e) && e.ThreeLayers; }
bool VBit(const Entries& e) { return e.ToolShape == ToolShape::VBit; }
bool Roughing(const Entries& e) { return Carving(e) && e.RoughingDiameter.Value() > 0; }
bool RoundedOutline(const Entries& e) { return e.Outline == OutlineShape::Rounded; }
bool ArchedOutline(const Entries& e) { return e.Outline == OutlineShape::Arched || e.Outline == OutlineShape::Cathedral; }
bool CathedralOutline(const Entries& e) { return e.Outline == OutlineShape::Cathedral; }
bool ShapedDoor(const Entries& e) { return e.Outline != OutlineShape::Rectangle || e.FrameWidth.Value() > 0; }

// One row per field, its columns named: what a row leaves out is the
// column's default (no unit, no range, not a setting of the machining or
// the files, always applying).
const Field kFieldRows[] = {
    {.Key = "panel-width",
     .Label = "Panel Width (X)",
     .Format = "%.3f",
     .Min = 1,
     .Max = 3000,
     .Length = true,
     .StartInch = 24,
     .StartMM = 500,
     .Summary = "Panel width (X)",
     .Help = "Width of the material along X.",
     .Entry = &Entries::PanelWidth},
    {.Key = "panel-height",
     .Label = "Panel Height (Y)",
     .Format = "%.3f",
     .Min = 1,
     .Max = 3000,
     .Length = true,
     .StartInch = 24,
     .StartMM = 500,
     .Summary = "Panel height (Y)",
     .Help = "Height of the material along Y; the grooves are stacked along it.",
     .Entry = &Entries::PanelHeight,
     .RereadsParameters = true},
    {.Key = "border-x",
     .Label = "X Borders",
     .Format = "%.3f",
     .Min = 0.5f,
     .Max = 1000,
     .Length = true,
     .StartInch = 1,
     .StartMM = 20,
     .Summary = "Border left and right",
     .Help = "Border left and right of the material; about 1-2x the cutter diameter.",
     .Entry = &Entries::BorderX},
    {.Key = "border-y",
     .Label = "Y Borders",
     .Format = "%.3f",
     .Min = 0.5f,
     .Max = 1000,
     .Length = true,
     .StartInch = 1,
     .StartMM = 20,
     .Summary = "Border below and above",
     .Help = "Border below and above the material; about 1-2x the cutter diameter.",
     .Entry = &Entries::BorderY},
    {.Key = "groove-sets",
     .Label = "Groove Sets",
     .Format = "%.0f",
     .Min = 1,
     .Max = 200,
     .StartInch = 24,
     .StartMM = 22,
     .Unit = "sets",
     .Summary = "Groove sets (one groove per layer each)",
     .Help = "Number of groove sets stacked along Y; a set holds one groove per layer.",
     .Entry = &Entries::GrooveSets,
     .RereadsParameters = true},
    {.Key = "min-cycle-width",
     .Label = "Min Cycle Width",
     .Format = "%.1f",
     .Min = 1,
     .Max = 3000,
     .Length = true,
     .StartInch = 4,
     .StartMM = 100,
     .Summary = "Minimum cycle width",
     .Help = "Narrowest cycle of a groove's wavy profile, along X.",
     .Entry = &Entries::MinCycleWidth,
     .AtMost = "max-cycle-width"},
    {.Key = "max-cycle-width",
     .Label = "Max Cycle Width",
     .Format = "%.1f",
     .Min = 1,
     .Max = 3000,
     .Length = true,
     .StartInch = 8,
     .StartMM = 200,
     .Summary = "Maximum cycle width",
     .Help = "Widest cycle of a groove's wavy profile, along X; best below half the panel width.",
     .Entry = &Entries::MaxCycleWidth},
    {.Key = "min-height",
     .Label = "Minimum Height",
     .Format = "%.3f",
     .Min = 0.1f,
     .Max = 100,
     .Length = true,
     .StartInch = 0.35f,
     .StartMM = 10,
     .Summary = "Minimum groove height",
     .Help = "Smallest full groove height (upper plus lower edge); best above the groove spacing.",
     .Entry = &Entries::MinHeight,
     .AtMost = "max-height"},
    {.Key = "max-height",
     .Label = "Maximum Height",
     .Format = "%.3f",
     .Min = 0.1f,
     .Max = 100,
     .Length = true,
     .StartInch = 0.8f,
     .StartMM = 20,
     .Summary = "Maximum groove height",
     .Help = "Largest full groove height; about 50-90 % of the cutter diameter.",
     .Entry = &Entries::MaxHeight},
    {.Key = "seed",
     .Label = "Seed",
     .Format = "%.0f",
     .Min = 100,
     .Max = 10000,
     .StartInch = 200,
     .StartMM = 200,
     .Summary = "Random seed",
     .Help = "Start of the random sequence: equal seeds give equal patterns, other seeds other ones.",
     .Entry = &Entries::Seed,
     .DrawsAtOnce = true},
    {.Key = "wobbles-per-line",
     .Label = "Wobbles per line",
     .Format = "%.0f",
     .Min = -20,
     .Max = 20,
     .Unit = "periods",
     .Summary = "Wobbles per line (signed)",
     .Help = "Wobble periods across the panel width; the sign sets the direction, 0 means no wobble.",
     .Entry = &Entries::WobblesPerLine},
    {.Key = "wobble-amplitude",
     .Label = "Wobble Amplitude",
     .Format = "%.0f",
     .Max = 100,
     .Unit = "%",
     .Summary = "Wobble amplitude, % of maximum height",
     .Help = "Wobble amplitude as a percentage of the maximum height.",
     .Entry = &Entries::WobbleAmplitude},
    {.Key = "cycle-width",
     .Label = "Cycle Width",
     .Format = "%.0f",
     .Max = 100,
     .StartInch = 20,
     .StartMM = 20,
     .Unit = "%",
     .Summary = "Cycle width spread, % of mean width",
     .Help = "Spread of the cycle widths as a percentage of the mean cycle width.",
     .Entry = &Entries::CycleWidth},
    {.Key = "cycle-height",
     .Label = "Cycle Height",
     .Format = "%.0f",
     .Max = 100,
     .StartInch = 20,
     .StartMM = 20,
     .Unit = "%",
     .Summary = "Cycle height spread, % of height range",
     .Help = "Spread of the edge heights as a percentage of the (maximum - minimum) height range.",
     .Entry = &Entries::CycleHeight},
    {.Key = "groove-x-offset",
     .Label = "Groove X Offset",
     .Format = "%.0f",
     .Max = 100,
     .StartInch = 20,
     .StartMM = 20,
     .Unit = "%",
     .Summary = "Groove X offset, % of mean width",
     .Help = "Spread of each groove's shift along X as a percentage of the mean cycle width.",
     .Entry = &Entries::GrooveXOffset},
    {.Key = "three-layers",
     .Label = "Use 3 Layers ( 3 grooves per set )",
     .Kind = FieldKind::Switch,
     .Max = 1,
     .StartInch = 1,
     .StartMM = 1,
     .Summary = "Three layers (three grooves per set)",
     .Help = "Three machining layers, three grooves per set; otherwise two.",
     .Flag = &Entries::ThreeLayers,
     .DecidesApplying = true,
     .RereadsParameters = true},
    {.Key = "progressive-wobble-shift",
     .Label = "Progressive Wobble Shift",
     .Kind = FieldKind::Switch,
     .Max = 1,
     .Summary = "Progressive wobble shift",
     .Help = "The wobble phase advances steadily along Y; otherwise it swings with the sine of Y.",
     .Flag = &Entries::ProgressiveWobbleShift},
    {.Key = "symmetric-left-right",
     .Label = "Symmetric Left/Right Edges",
     .Kind = FieldKind::Switch,
     .Max = 1,
     .StartInch = 1,
     .StartMM = 1,
     .Summary = "Symmetric left/right edges",
     .Help = "The peak of every cycle lies at mid-cycle.",
     .Flag = &Entries::SymmetricLeftRight},
    {.Key = "variable-heights",
     .Label = "Variable Heights",
     .Kind = FieldKind::Switch,
     .Max = 1,
     .Summary = "Variable heights",
     .Help = "Edge heights vary at random between the minimum and maximum; otherwise all are the maximum.",
     .Flag = &Entries::VariableHeights},
    {.Key = "symmetric-top-bottom",
     .Label = "Symmetric Top/Bottom Edges",
     .Kind = FieldKind::Switch,
     .Max = 1,
     .StartInch = 1,
     .StartMM = 1,
     .Summary = "Symmetric top/bottom edges",
     .Help = "The lower edge mirrors the upper one, which allows straight-line CNC motion parallel to X.",
     .Flag = &Entries::SymmetricTopBottom},
    {.Key = "evolutionary",
     .Label = "Evolutionary Pattern",
     .Kind = FieldKind::Switch,
     .Max = 1,
     .StartInch = 1,
     .StartMM = 1,
     .Summary = "Evolutionary pattern",
     .Help = "Each groove's profile is a mutation of the one before; otherwise each is drawn afresh.",
     .Flag = &Entries::Evolutionary},
    {.Key = "orientation",
     .Label = "Grooves Run",
     .Kind = FieldKind::Choice,
     .Max = 1,
     .Summary = "Grooves along the panel's X, or along its Y (an upright texture)",
     .Help = "Along X, or along Y for an upright texture: the pattern is drawn for the panel turned "
             "a quarter and every file for a machine or CAM program is written in the panel's own "
             "axes.",
     .Choice = ChoicesOf<&Entries::Orientation, OrientationRows>(),
     .QuietAtStart = true},
    {.Key = "mm",
     .Label = "Use millimeter scales",
     .Kind = FieldKind::Units,
     .Max = 1,
     .StartMM = 1,
     .Summary = "millimetre start-up state (lengths in mm)",
     .Help = "Lengths in millimetres; switching converts the length fields.",
     .Flag = &Entries::Millimetres},
    // Tool paths: start values for carving with a 1 inch (25 mm) ball-nose, so that the start designs' maximum
    // height is 80 % of it; pocketing takes an end mill.
    {.Key = "strategy",
     .Label = "Strategy",
     .Kind = FieldKind::Choice,
     .Max = 1,
     .Summary = "G-code: carve each groove along X, or pocket each layer flat",
     .Help = "Carve: the cutter follows each groove, its depth giving the groove's width. Pocket: each "
             "layer's regions cleared flat to the layer's depth with an end mill.",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::Strategy, CutStrategies>()},
    {.Key = "tool-shape",
     .Label = "Tool Shape",
     .Kind = FieldKind::Choice,
     .Max = 2,
     .Summary = "G-code: ball-nose, V-bit or end mill",
     .Help = "The cutter's profile: a ball-nose (or core-box) bit or a V-bit carves, an end mill pockets.",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::ToolShape, ToolShapes>()},
    {.Key = "tool-diameter",
     .Label = "Tool Diameter",
     .Format = "%.3f",
     .Min = 0.01f,
     .Max = 100,
     .Length = true,
     .StartInch = 1,
     .StartMM = 25,
     .Summary = "G-code: the cutter's diameter",
     .Help = "Diameter of the ball-nose, the V-bit's cutting diameter or the end mill's; a groove wider than "
             "the cutter reaches is carved as wide as it can, regions narrower than an end mill are not cut.",
     .Entry = &Entries::ToolDiameter,
     .Setting = &MachiningSettings::ToolDiameter,
     .Machining = true},
    {.Key = "vbit-angle",
     .Label = "V-Bit Angle",
     .Format = "%.0f",
     .Min = 10,
     .Max = 170,
     .StartInch = 90,
     .StartMM = 90,
     .Unit = "degrees",
     .Summary = "G-code: the V-bit's included angle",
     .Help = "The angle between the V-bit's cutting edges; a narrower angle cuts deeper for the same width.",
     .Entry = &Entries::VbitAngle,
     .Setting = &MachiningSettings::VbitAngle,
     .Machining = true,
     .Applies = VBit},
    {.Key = "vbit-tip",
     .Label = "V-Bit Tip",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .Summary = "G-code: width of the V-bit's flat tip",
     .Help = "Width of the flat across the V-bit's tip (0 for a pointed bit).",
     .Entry = &Entries::VbitTip,
     .Setting = &MachiningSettings::VbitTip,
     .Machining = true,
     .Applies = VBit},
    {.Key = "flutes",
     .Label = "Flutes",
     .Format = "%.0f",
     .Min = 1,
     .Max = 8,
     .StartInch = 2,
     .StartMM = 2,
     .Unit = "flutes",
     .Summary = "G-code: the cutter's flutes",
     .Help = "How many cutting edges the tool has; with the feed and the spindle speed it gives the chip "
             "load per tooth, which the estimates show.",
     .Entry = &Entries::Flutes,
     .Machining = true},
    {.Key = "tool-number",
     .Label = "Tool Number",
     .Format = "%.0f",
     .Min = 1,
     .Max = 9999,
     .StartInch = 1,
     .StartMM = 1,
     .Summary = "G-code: the cutter's number in the machine's tool table",
     .Help = "The cutter's number in the machine's tool table (a library tool brings its own): named where the "
             "programs change tools, and on the setup sheet.",
     .Entry = &Entries::ToolNumber,
     .Setting = &MachiningSettings::ToolNumber,
     .Machining = true,
     .QuietAtStart = true},
    {.Key = "stepover",
     .Label = "Stepover",
     .Format = "%.0f",
     .Min = 10,
     .Max = 90,
     .StartInch = 40,
     .StartMM = 40,
     .Unit = "%",
     .Summary = "G-code: stepover, % of the diameter",
     .Help = "How far each pocketing pass moves in from the last, as a percentage of the tool diameter.",
     .Entry = &Entries::Stepover,
     .Setting = &MachiningSettings::StepoverPercent,
     .Machining = true,
     .Applies = Pocketing},
    {.Key = "depth",
     .Label = "Depth",
     .Format = "%.3f",
     .Min = 0.001f,
     .Max = 100,
     .Length = true,
     .StartInch = 0.125f,
     .StartMM = 3,
     .Summary = "G-code: pocketing: depth of every layer",
     .Help = "Pocketing: how deep the regions of every layer are cleared, below the panel's top.",
     .Entry = &Entries::Depth,
     .Machining = true,
     .Applies = Pocketing},
    {.Key = "depth-l1",
     .Label = "Depth Layer 1",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .Summary = "G-code: pocketing: depth of layer 1 (0: --depth)",
     .Help = "Pocketing: the depth of layer 1 alone; 0 takes the depth of every layer.",
     .Entry = &Entries::DepthL1,
     .Machining = true,
     .ZeroMeans = "the depth of every layer",
     .Applies = Pocketing},
    {.Key = "depth-l2",
     .Label = "Depth Layer 2",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .Summary = "G-code: pocketing: depth of layer 2 (0: --depth)",
     .Help = "Pocketing: the depth of layer 2 alone; 0 takes the depth of every layer.",
     .Entry = &Entries::DepthL2,
     .Machining = true,
     .ZeroMeans = "the depth of every layer",
     .Applies = Pocketing},
    {.Key = "depth-l3",
     .Label = "Depth Layer 3",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .Summary = "G-code: pocketing: depth of layer 3 (0: --depth)",
     .Help = "Pocketing: the depth of layer 3 alone; 0 takes the depth of every layer.",
     .Entry = &Entries::DepthL3,
     .Machining = true,
     .ZeroMeans = "the depth of every layer",
     .Applies = PocketingThree},
    {.Key = "max-depth",
     .Label = "Maximum Depth",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .Summary = "G-code: carving goes no deeper (0: as deep as the profile goes)",
     .Help = "Carving: the deepest the tool goes; where a groove's profile would go deeper, the tool "
             "stays at this depth and the groove is cut narrower there. 0 follows the profile.",
     .Entry = &Entries::MaxDepth,
     .Setting = &MachiningSettings::MaxDepth,
     .Machining = true,
     .ZeroMeans = "as deep as the profile goes",
     .Applies = Carving},
    {.Key = "outline",
     .Label = "Door Outline",
     .Kind = FieldKind::Choice,
     .Max = 5,
     .Summary = "G-code: the door's outline: the texture is cut only inside it (less the frame)",
     .Help = "The door's outline: the rectangle of the panel, rounded corners, an arched or cathedral top, an oval "
             "in the panel's box, or one drawn in a CAD program and read from its DXF or SVG file. The texture stays inside it, "
             "less the frame, each groove's cut rising to the surface before the boundary.",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::Outline, OutlineRows>(),
     .QuietAtStart = true},
    {.Key = "corner-radius",
     .Label = "Corner Radius",
     .Format = "%.3f",
     .Max = 1500,
     .Length = true,
     .StartInch = 1,
     .StartMM = 25,
     .Summary = "G-code: rounded corners: their radius",
     .Help = "The radius of the door's rounded corners (at most half its narrower side).",
     .Entry = &Entries::CornerRadius,
     .Machining = true,
     .Applies = RoundedOutline,
     .QuietAtStart = true},
    {.Key = "arch-rise",
     .Label = "Arch Rise",
     .Format = "%.3f",
     .Max = 3000,
     .Length = true,
     .StartInch = 3,
     .StartMM = 75,
     .Summary = "G-code: arched and cathedral tops: how far the arch rises above where it springs",
     .Help = "How far the top's arch rises above the line where it springs from the sides.",
     .Entry = &Entries::ArchRise,
     .Machining = true,
     .Applies = ArchedOutline,
     .QuietAtStart = true},
    {.Key = "arch-inset",
     .Label = "Arch Inset",
     .Format = "%.3f",
     .Max = 1500,
     .Length = true,
     .Summary = "G-code: arched and cathedral tops: how far in from each side the arch springs",
     .Help = "How far in from each side the arch springs; the top is straight from the side to there (0: the "
             "arch spans the door).",
     .Entry = &Entries::ArchInset,
     .Machining = true,
     .Applies = ArchedOutline,
     .QuietAtStart = true},
    {.Key = "cathedral-shoulder",
     .Label = "Cathedral Shoulder",
     .Format = "%.3f",
     .Max = 1500,
     .Length = true,
     .StartInch = 1,
     .StartMM = 25,
     .Summary = "G-code: cathedral tops: the radius of each shoulder",
     .Help = "A cathedral top's shoulders: a quarter round of this radius up from each spring point, the arch "
             "over them (less than the rise).",
     .Entry = &Entries::CathedralShoulder,
     .Machining = true,
     .Applies = CathedralOutline,
     .QuietAtStart = true},
    {.Key = "frame-width",
     .Label = "Frame Width",
     .Format = "%.3f",
     .Max = 1500,
     .Length = true,
     .Summary = "G-code: the flat frame left around the texture (0: none)",
     .Help = "The texture stays this far inside the outline, and this far around each uncarved area: a flat "
             "frame at the surface (0: the texture reaches the outline).",
     .Entry = &Entries::FrameWidth,
     .Machining = true,
     .QuietAtStart = true},
    {.Key = "run-out",
     .Label = "Run-Out",
     .Format = "%.3f",
     .Max = 1000,
     .Length = true,
     .Summary = "G-code: a shaped door: the length over which a groove's cut rises to the surface (0: 4 x the tool's radius)",
     .Help = "Where a groove meets the frame or the outline, its cut rises to the surface along it over this "
             "length at most (0: four times the tool's radius), the tool's footprint never crossing the "
             "boundary.",
     .Entry = &Entries::RunOut,
     .Machining = true,
     .ZeroMeans = "4 x the tool's radius",
     .Applies = ShapedDoor,
     .QuietAtStart = true},
    {.Key = "roughing-diameter",
     .Label = "Roughing End Mill",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .Summary = "G-code: carving: an end mill of this diameter roughs first (0: no roughing)",
     .Help = "Carving: an end mill of this diameter first clears what the carve takes, level by level, leaving "
             "the roughing allowance on the carved surface; its own programs (or a tool change in the job's) "
             "run before the carving, which then starts from the roughed floor. 0: the carving alone.",
     .Entry = &Entries::RoughingDiameter,
     .Setting = &MachiningSettings::RoughingDiameter,
     .Machining = true,
     .ZeroMeans = "no roughing",
     .Applies = Carving,
     .QuietAtStart = true},
    {.Key = "roughing-allowance",
     .Label = "Roughing Allowance",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .StartInch = 0.02f,
     .StartMM = 0.5f,
     .Summary = "G-code: carving: what the roughing leaves on the carved surface",
     .Help = "Carving with roughing: the roughing end mill stays at least this far above the carved surface, "
             "for the carving tool to take off.",
     .Entry = &Entries::RoughingAllowance,
     .Setting = &MachiningSettings::RoughingAllowance,
     .Machining = true,
     .Applies = Roughing,
     .QuietAtStart = true},
    {.Key = "roughing-feed",
     .Label = "Roughing Feed",
     .Format = "%.1f",
     .Max = 100000,
     .Length = true,
     .PerMinute = true,
     .Summary = "G-code: carving: the roughing end mill's feed per minute (0: the feed)",
     .Help = "Carving with roughing: the roughing end mill's feed, in inches or millimetres per minute (0: the "
             "carving's feed); it plunges at the plunge rate.",
     .Entry = &Entries::RoughingFeed,
     .Setting = &MachiningSettings::RoughingFeed,
     .Machining = true,
     .ZeroMeans = "the feed",
     .Applies = Roughing,
     .QuietAtStart = true},
    {.Key = "roughing-step-down",
     .Label = "Roughing Step-Down",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .Summary = "G-code: carving: the roughing's levels apart (0: the step-down)",
     .Help = "Carving with roughing: how far apart the roughing end mill's levels are, the deepest it cuts in one "
             "(0: the carving's step-down).",
     .Entry = &Entries::RoughingStepDown,
     .Setting = &MachiningSettings::RoughingStepDown,
     .Machining = true,
     .ZeroMeans = "the step-down",
     .Applies = Roughing,
     .QuietAtStart = true},
    {.Key = "roughing-tool-number",
     .Label = "Roughing Tool Number",
     .Format = "%.0f",
     .Min = 1,
     .Max = 9999,
     .StartInch = 2,
     .StartMM = 2,
     .Summary = "G-code: carving: the roughing end mill's number in the tool table",
     .Help = "Carving with roughing: the roughing end mill's number in the machine's tool table (a library "
             "tool brings its own).",
     .Entry = &Entries::RoughingToolNumber,
     .Setting = &MachiningSettings::RoughingToolNumber,
     .Machining = true,
     .Applies = Roughing,
     .QuietAtStart = true},
    {.Key = "stock-thickness",
     .Label = "Stock Thickness",
     .Format = "%.3f",
     .Min = 0.01f,
     .Max = 1000,
     .Length = true,
     .StartInch = 0.75f,
     .StartMM = 19,
     .Summary = "G-code: thickness of the board",
     .Help = "How thick the board is: a program that would cut this deep is refused, and one that leaves "
             "less than a quarter of it is warned about.",
     .Entry = &Entries::StockThickness,
     .Setting = &MachiningSettings::StockThickness,
     .Machining = true},
    {.Key = "min-thickness",
     .Label = "Minimum Left",
     .Format = "%.3f",
     .Min = 0,
     .Max = 1000,
     .Length = true,
     .StartInch = 0.125f,
     .StartMM = 3,
     .Summary = "G-code: the least of the board a program may leave",
     .Help = "How much of the board a program must leave under its deepest cut: one that would leave less is "
             "refused, as one that cuts through it is (0: only through the board).",
     .Entry = &Entries::MinThickness,
     .Setting = &MachiningSettings::MinThickness,
     .Machining = true,
     .QuietAtStart = true},
    {.Key = "step-down",
     .Label = "Step-Down",
     .Format = "%.3f",
     .Min = 0.001f,
     .Max = 100,
     .Length = true,
     .StartInch = 0.06f,
     .StartMM = 1.5f,
     .Summary = "G-code: deepest cut of one pass",
     .Help = "The deepest cut of one pass; deeper grooves are reached in several passes.",
     .Entry = &Entries::StepDown,
     .Setting = &MachiningSettings::StepDown,
     .Machining = true},
    {.Key = "feed",
     .Label = "Feed Rate",
     .Format = "%.1f",
     .Min = 0.1f,
     .Max = 100000,
     .Length = true,
     .PerMinute = true,
     .StartInch = 250,
     .StartMM = 6500,
     .Summary = "G-code: feed rate per minute",
     .Help = "Cutting feed, in inches or millimetres per minute.",
     .Entry = &Entries::Feed,
     .Setting = &MachiningSettings::Feed,
     .Machining = true},
    {.Key = "plunge",
     .Label = "Plunge Rate",
     .Format = "%.1f",
     .Min = 0.1f,
     .Max = 100000,
     .Length = true,
     .PerMinute = true,
     .StartInch = 60,
     .StartMM = 1500,
     .Summary = "G-code: plunge rate per minute, also the fastest any cut goes down",
     .Help = "Feed of the plunges into the material, in inches or millimetres per minute; no cut goes down "
             "faster than this.",
     .Entry = &Entries::Plunge,
     .Setting = &MachiningSettings::Plunge,
     .Machining = true},
    {.Key = "ramp-angle",
     .Label = "Ramp Angle",
     .Format = "%.1f",
     .Min = 0.5f,
     .Max = 90,
     .StartInch = 3,
     .StartMM = 3,
     .Unit = "degrees",
     .Summary = "G-code: entries below the surface go down along the path at this angle (90: plunges)",
     .Help = "Where a cut starts below the wood's surface (a pocketing level, a carving pass or a groove "
             "that begins at the page's edge), the tool goes down along its path at this angle instead of "
             "plunging; 90 plunges straight down.",
     .Entry = &Entries::RampAngle,
     .Setting = &MachiningSettings::RampAngle,
     .Machining = true},
    {.Key = "cut-direction",
     .Label = "Cut Direction",
     .Kind = FieldKind::Choice,
     .Max = 1,
     .Summary = "G-code: pocketing climb or conventional milling (the spindle turning clockwise)",
     .Help = "Climb milling leaves the cleaner wall on most machines; conventional suits a machine with "
             "backlash. The spindle turns clockwise (M3).",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::CutDirection, DirectionRows>(),
     .Applies = Pocketing},
    {.Key = "finish-allowance",
     .Label = "Finish Allowance",
     .Format = "%.3f",
     .Max = 100,
     .Length = true,
     .Summary = "G-code: pocketing leaves this on the walls for a last pass at full depth (0: none)",
     .Help = "Pocketing leaves this much on each wall and takes it in one last pass around the pocket at "
             "the full depth; 0 cuts the walls with the roughing passes.",
     .Entry = &Entries::FinishAllowance,
     .Setting = &MachiningSettings::FinishAllowance,
     .Machining = true,
     .Applies = Pocketing},
    {.Key = "spindle",
     .Label = "Spindle Speed",
     .Format = "%.0f",
     .Max = 100000,
     .StartInch = 12000,
     .StartMM = 12000,
     .Unit = "rpm",
     .Summary = "G-code: spindle speed",
     .Help = "Spindle speed in revolutions per minute; programs need it above 0.",
     .Entry = &Entries::Spindle,
     .Setting = &MachiningSettings::Spindle,
     .Machining = true},
    {.Key = "spindle-dwell",
     .Label = "Spindle Dwell",
     .Format = "%.1f",
     .Max = 60,
     .StartInch = 2,
     .StartMM = 2,
     .Unit = "s",
     .Summary = "G-code: seconds to wait after the spindle starts (G4 P)",
     .Help = "How long the programs wait after starting the spindle, so that it cuts at full speed; 0 "
             "waits not at all.",
     .Entry = &Entries::SpindleDwell,
     .Setting = &MachiningSettings::SpindleDwell,
     .Machining = true},
    {.Key = "safe-height",
     .Label = "Safe Height",
     .Format = "%.3f",
     .Min = 0.001f,
     .Max = 1000,
     .Length = true,
     .StartInch = 0.2f,
     .StartMM = 5,
     .Summary = "G-code: height of rapid moves",
     .Help = "Height above the panel's top for moves between regions.",
     .Entry = &Entries::SafeHeight,
     .Setting = &MachiningSettings::SafeHeight,
     .Machining = true},
    {.Key = "origin",
     .Label = "Origin X0 Y0",
     .Kind = FieldKind::Choice,
     .Max = 2,
     .StartInch = 1,
     .StartMM = 1,
     .Summary = "G-code: where X0 Y0 is: the page's or the panel's lower-left corner, or its centre",
     .Help = "Where the programs' X0 Y0 is: zero the machine there (Z0 at the top of the "
             "stock). The page's corner lies a border outside the panel.",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::Origin, OriginRows>()},
    // the panel's lower-left corner
    {.Key = "park-x",
     .Label = "Park X",
     .Format = "%.3f",
     .Min = -100000,
     .Max = 100000,
     .Length = true,
     .Summary = "G-code: X the programs end at, from the origin",
     .Help = "Where the programs take the tool at the end (at the safe height, the spindle stopped), in the "
             "programs' coordinates.",
     .Entry = &Entries::ParkX,
     .Setting = &MachiningSettings::ParkX,
     .Machining = true},
    {.Key = "park-y",
     .Label = "Park Y",
     .Format = "%.3f",
     .Min = -100000,
     .Max = 100000,
     .Length = true,
     .Summary = "G-code: Y the programs end at, from the origin",
     .Help = "Where the programs take the tool at the end (at the safe height, the spindle stopped), in the "
             "programs' coordinates.",
     .Entry = &Entries::ParkY,
     .Setting = &MachiningSettings::ParkY,
     .Machining = true},
    {.Key = "dialect",
     .Label = "Controller",
     .Kind = FieldKind::Choice,
     .Max = 3,
     .Summary = "G-code: the controller the programs are for",
     .Help = "The programs' start block and words follow this controller: LinuxCNC, Mach3 and UCCNC "
             "programs first reset the modes a setup may leave on (G40 G49 G54 G80).",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::Dialect, GcodeDialects>()},
    {.Key = "stl-unit",
     .Label = "STL Unit",
     .Kind = FieldKind::Choice,
     .Max = 1,
     .Summary = "STL: the solid in millimetres, or in the design's unit",
     .Help = "The unit of the carved panel's solid (STL), which the file cannot say: millimetres, as most "
             "slicers and CAM programs read an STL file, or the design's own unit.",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::SolidUnit, SolidUnitRows>(),
     .QuietAtStart = true},
    {.Key = "arc-tolerance",
     .Label = "Arc Tolerance",
     .Format = "%.4f",
     .Max = 1,
     .Length = true,
     .StartInch = 0.0004f,
     .StartMM = 0.01f,
     .Summary = "G-code: straight runs and arcs (G2/G3) fitted within this (0: every segment as planned)",
     .Help = "The programs join straight cuts into longer ones and arcs wherever the path stays within this "
             "distance of the planned one; 0 writes every planned segment.",
     .Entry = &Entries::ArcTolerance,
     .Setting = &MachiningSettings::ArcTolerance,
     .Machining = true},
    {.Key = "layer-order",
     .Label = "Layer Order",
     .Kind = FieldKind::Choice,
     .Max = 1,
     .Summary = "G-code: pocketing: the order the layers' programs are run in",
     .Help = "Pocketing: each layer's program leaves out what the layers run before it cut as deep or "
             "deeper, so the programs must run in this order (their first comment says so).",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::LayerOrder, OrderRows>(),
     .Applies = Pocketing},
    {.Key = "program",
     .Label = "Programs",
     .Kind = FieldKind::Choice,
     .Max = 1,
     .Summary = "G-code: one program per layer (NAME_L1.nc ...) or one for the job (NAME_Job.nc)",
     .Help = "One program per layer, or one program that cuts every layer in its run order, each "
             "layer's part opened by a comment.",
     .Machining = true,
     .Choice = ChoicesOf<&Entries::Program, ProgramRows>()},
    // The regions of the vector documents and the tool paths, and the files' name.
    {.Key = "merge",
     .Label = "Merge",
     .Kind = FieldKind::Switch,
     .Max = 1,
     .StartInch = 1,
     .StartMM = 1,
     .Summary = "SVG/DXF: merge overlapping grooves of a layer",
     .Help = "The grooves of a layer that overlap become one region.",
     .Flag = &Entries::Merge,
     .Output = true},
    {.Key = "trim",
     .Label = "Trim",
     .Kind = FieldKind::Choice,
     .Max = 2,
     .Summary = "SVG/DXF: trim to the page, the panel or not at all",
     .Help = "SVG and DXF: cut the grooves off at the page edge, at the panel edge grown by the overcut, or not at all.",
     .Output = true,
     .Choice = ChoicesOf<&Entries::Trim, TrimRows>()},
    {.Key = "overcut",
     .Label = "Overcut",
     .Format = "%.3f",
     .Max = 1000,
     .Length = true,
     .Summary = "SVG/DXF: grow the panel by this much for --trim material",
     .Help = "Overcut: how far a pocket trimmed to the material reaches past its edge, in the design unit.",
     .Entry = &Entries::Overcut,
     .Output = true,
     .Strict = true,
     .Applies = TrimsToMaterial},
    {.Key = "basename",
     .Label = "Base Name",
     .Kind = FieldKind::Text,
     .Summary = "base of the file names",
     .Help = "The name every file of the set starts with.",
     .Output = true,
     .Text = &Entries::BaseName,
     .StartText = "SaveFile",
     .Check = CheckBaseName},

};

} // namespace

const std::span<const Field> kFields{kFieldRows};

std::string NotApplying(const Field& f, const Entries& e)
{
    if (f.Applies == Pocketing || (f.Applies == PocketingThree && !Pocketing(e)))
        return "only pocketing uses it (--strategy pocket), and these settings carve";
    if (f.Applies == PocketingThree) return "the design has two layers";
    if (f.Applies == Carving || (f.Applies == Roughing && !Carving(e)))
        return "only carving uses it, and these settings pocket";
    if (f.Applies == Roughing) return "only roughing uses it (--roughing-diameter or --roughing-tool)";
    if (f.Applies == RoundedOutline) return "only rounded corners have it (--outline rounded)";
    if (f.Applies == ArchedOutline) return "only an arched or cathedral top has it (--outline arched or cathedral)";
    if (f.Applies == CathedralOutline) return "only a cathedral top has it (--outline cathedral)";
    if (f.Applies == ShapedDoor) return "only a shaped door or one with a frame uses it (--outline, --frame-width)";
    if (f.Applies == VBit) return "only a V-bit has it (--tool-shape vbit)";
    if (f.Applies == TrimsToMaterial) return "only --trim material uses it";
    return "these settings do not use it";
}

int Field::ChoiceIndex(std::string_view key) const
{
    for (int i = 0; i < ChoiceCount(); ++i)
        if (key == ChoiceKey(i)) return i;
    return -1;
}

bool ParseSwitch(std::string v, bool& out)
{
    for (char& c : v) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (v == "true" || v == "yes" || v == "on" || v == "1") {
        out = true;
        return true;
    }
    if (v == "false" || v == "no" || v == "off" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

const Field* FindField(std::string_view key)
{
    for (const Field& f : kFields)
        if (key == f.Key) return &f;
    return nullptr;
}

void CopyField(const Field& f, const Entries& from, Entries& to)
{
    switch (f.Kind) {
    case FieldKind::Number: to.*f.Entry = from.*f.Entry; break;
    case FieldKind::Switch:
    case FieldKind::Units: to.*f.Flag = from.*f.Flag; break;
    case FieldKind::Choice: f.SetChoice(to, f.ChoiceOf(from)); break;
    case FieldKind::Text: to.*f.Text = from.*f.Text; break;
    }
}

std::string ZeroNote(const Field& f, float value)
{
    return f.ZeroMeans != nullptr && value == 0 ? " (0: " + std::string(f.ZeroMeans) + ")" : "";
}

std::string FieldUnit(const Field& f, bool mm)
{
    if (f.Length) return FactsOf(UnitOf(mm)).Name;
    return f.Unit;
}

bool PerMinute(const Field& f) { return f.Length && f.PerMinute; }

std::string ShortFieldUnit(const Field& f, bool mm)
{
    if (!f.Length) return f.Unit;
    return std::string(FactsOf(UnitOf(mm)).Symbol) + (PerMinute(f) ? "/min" : "");
}

std::string ShortNumber(float v, char sep)
{
    std::string t = FormatFixed(v, 3, 0, sep);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == sep) t.pop_back();
    return t;
}

std::string FieldTooltip(const Field& f, bool mm, char sep)
{
    std::string t = f.Help;
    if (f.Kind != FieldKind::Number) return t;
    const std::string unit = FieldUnit(f, mm);
    t += " Range " + ShortNumber(f.Min, sep) + " to " + ShortNumber(f.Max, sep);
    if (!unit.empty()) t += " " + unit;
    if (PerMinute(f)) t += " per minute";
    if (f.Length) t += " (the range holds in either unit)";
    return t + ".";
}

std::vector<const Field*> LengthFields()
{
    std::vector<const Field*> v;
    for (const Field& f : kFields)
        if (f.Length) v.push_back(&f);
    return v;
}

std::vector<const Field*> MetricStartupFields()
{
    std::vector<const Field*> v = LengthFields();
    for (const Field& f : kFields)
        if (f.Kind == FieldKind::Number && !f.Length && f.StartMM != f.StartInch) v.push_back(&f);
    return v;
}

} // namespace grovanta
