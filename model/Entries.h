#pragma once
#include <string>
#include <vector>

#include "cam/Layout.h"
#include "cam/MachiningSettings.h"
#include "cam/Regions.h"
#include "model/FloatEntry.h"

namespace grovanta {

// Which way the grooves run on the panel.
enum class GrooveDirection {
    AlongX, // as drawn
    AlongY, // drawn for the panel turned a quarter, the files for machines turned back
};
inline constexpr size_t kGrooveDirectionCount = 2;

// The unit of the carved panel's solid (STL): millimetres, which most
// programs that read one take it in, or the design's own.
enum class SolidUnit { Millimetres, Design };
inline constexpr size_t kSolidUnitCount = 2;

// Every setting of a design as a plain value, named as its field's key
// ("panel-width" is PanelWidth): the numbers as entry models (text,
// limits, format), the switches as booleans, the choices as their enums.
struct Entries {
    FloatEntry PanelWidth, PanelHeight, BorderX, BorderY, GrooveSets;
    FloatEntry MinCycleWidth, MaxCycleWidth, MinHeight, MaxHeight;
    FloatEntry WobblesPerLine, WobbleAmplitude;
    FloatEntry CycleWidth, CycleHeight, GrooveXOffset;
    FloatEntry Seed;
    // Machining settings for the tool paths, in the design's unit.
    CutStrategy Strategy = CutStrategy::Carve;
    grovanta::ToolShape ToolShape = grovanta::ToolShape::Ball;
    ProgramOrigin Origin = ProgramOrigin::Panel;
    grovanta::CutDirection CutDirection = grovanta::CutDirection::Climb;
    GcodeDialect Dialect = GcodeDialect::Grbl;
    grovanta::LayerOrder LayerOrder = grovanta::LayerOrder::DeepestFirst;
    ProgramSplit Program = ProgramSplit::Layers;
    FloatEntry ToolDiameter, VbitAngle, VbitTip, Flutes, Stepover, Depth, DepthL1, DepthL2, DepthL3, MaxDepth;
    FloatEntry StockThickness, MinThickness, StepDown;
    FloatEntry Feed, Plunge, RampAngle, FinishAllowance, Spindle, SpindleDwell, SafeHeight, ParkX, ParkY;
    FloatEntry ArcTolerance;
    FloatEntry RoughingDiameter, RoughingAllowance, RoughingFeed, RoughingStepDown, ToolNumber, RoughingToolNumber;
    // The door's outline and frame.
    OutlineShape Outline = OutlineShape::Rectangle;
    FloatEntry CornerRadius, ArchRise, ArchInset, CathedralShoulder, FrameWidth, RunOut;
    // A drawn outline (--outline-file), in the panel's coordinates and the
    // design's unit: the door, then the areas left uncarved.
    std::vector<grovanta::Outline> DrawnOutline;
    bool Millimetres = false;
    bool ThreeLayers = true;
    bool ProgressiveWobbleShift = false;
    bool SymmetricLeftRight = true;
    bool VariableHeights = false;
    bool SymmetricTopBottom = true;
    bool Evolutionary = true;
    GrooveDirection Orientation = GrooveDirection::AlongX;
    grovanta::SolidUnit SolidUnit = grovanta::SolidUnit::Millimetres;
    // How the vector documents and the tool paths take the grooves, and
    // the name of the saved files.
    bool Merge = true;
    TrimMode Trim = TrimMode::Page;
    FloatEntry Overcut;
    std::string BaseName = "SaveFile";
    // Doors and drawer fronts sharing the pattern, each machined on its own
    // (empty: the design is one panel). The panel fields then hold the
    // layout's front.
    Layout PanelLayout;
    // The seeds marked favourites in the gallery, sorted, each once: the
    // ones to choose from (a proof sheet of them).
    std::vector<int> Favourites;
};

// The window's initial state (inches), with the given decimal separator.
Entries InitialEntries(char decimalSeparator = '.');

// Sets the entry's value to its value times factor, through single precision.
// Returns whether the shown text changed.
bool ScaleSpinValue(FloatEntry& entry, long double factor);

// The factor of the unit switch after the box changed to `millimetres`.
long double UnitSwitchFactor(bool millimetres);

// The unit switch after the box changed to `millimetres`: converts the
// length entries (LengthFields, in their order) and the layout's panels in
// place (the caller then re-reads the parameters).
void ConvertLengthEntries(Entries& e, bool millimetres);

// The metric start-up state: unit box ticked (converting the lengths), then
// the metric start values set in order (MetricStartupFields).
void ApplyMetricStartup(Entries& e);

} // namespace grovanta
