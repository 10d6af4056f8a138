#pragma once
#include <string>
#include <vector>

#include "cam/Layout.h"
#include "model/FloatEntry.h"

namespace grovanta {

// Every setting of a design as a plain value, named as its field's key
// ("panel-width" is PanelWidth): the numbers as entry models (text,
// limits, format), the switches as booleans, the choices by their index.
struct Entries {
    FloatEntry PanelWidth, PanelHeight, BorderX, BorderY, GrooveSets;
    FloatEntry MinCycleWidth, MaxCycleWidth, MinHeight, MaxHeight;
    FloatEntry WobblesPerLine, WobbleAmplitude;
    FloatEntry CycleWidth, CycleHeight, GrooveXOffset;
    FloatEntry Seed;
    // Machining settings for the tool paths, in the design's unit.
    int Strategy = 0;  // a CutStrategy: carve, pocket
    int ToolShape = 0; // a ToolShape: ball, vbit, flat
    int Origin = 1;    // a ProgramOrigin: page, panel, panel-centre
    int CutDirection = 0; // climb, conventional
    int Dialect = 0;      // a GcodeDialect: grbl, linuxcnc, mach3, uccnc
    int LayerOrder = 0;   // a LayerOrder: deepest first, drawn
    int Program = 0;      // a ProgramSplit: layers, job
    FloatEntry ToolDiameter, VbitAngle, VbitTip, Flutes, Stepover, Depth, DepthL1, DepthL2, DepthL3, MaxDepth;
    FloatEntry StockThickness, StepDown;
    FloatEntry Feed, Plunge, RampAngle, FinishAllowance, Spindle, SpindleDwell, SafeHeight, ParkX, ParkY;
    FloatEntry ArcTolerance;
    bool Millimetres = false;
    bool ThreeLayers = true;
    bool ProgressiveWobbleShift = false;
    bool SymmetricLeftRight = true;
    bool VariableHeights = false;
    bool SymmetricTopBottom = true;
    bool Evolutionary = true;
    int Orientation = 0; // grooves along the panel's X (0) or, drawn turned, along its Y (1)
    // How the vector documents and the tool paths take the grooves, and
    // the name of the saved files.
    bool Merge = true;
    int Trim = 0; // a TrimMode: page, material, none
    FloatEntry Overcut;
    std::string BaseName = "SaveFile";
    // Doors and drawer fronts sharing the pattern, each machined on its own
    // (empty: the design is one panel). The panel fields then hold the
    // layout's front.
    Layout PanelLayout;
};

// The window's initial state (inches), with the given decimal separator.
Entries InitialEntries(char decimalSeparator = '.');

// Sets the entry's value to its value times factor, through single precision.
// Returns whether the shown text changed.
bool ScaleSpinValue(FloatEntry& entry, long double factor);

// The factor of the unit switch after the box changed to `millimetres`.
long double UnitSwitchFactor(bool millimetres);

// The unit switch after the box changed to `millimetres`: converts the
// eight length entries in place (the caller then re-reads the parameters).
void ConvertLengthEntries(Entries& e, bool millimetres);

// The metric start-up state: unit box ticked (converting the lengths), then
// the nine metric values set in order.
void ApplyMetricStartup(Entries& e);

} // namespace grovanta
