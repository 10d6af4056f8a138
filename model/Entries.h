#pragma once
#include <string>
#include <vector>

#include "DesignParameters.h"
#include "Draw.h"
#include "FileSet.h"
#include "FloatEntry.h"

// The window's entries as plain values: the numeric ones as entry models
// (text, limits, format) and the check boxes as booleans.
struct Entries {
    FloatEntry PanelXCtl, PanelYCtl, LR_BorderCtl, TB_BorderCtl, GrooveSetsCtl;
    FloatEntry MinCycleLengthCtl, MaxCycleLengthCtl, MinGrooveHeightCtl, MaxGrooveHeightCtl;
    FloatEntry WobblesPerLineCtl, WobbleAmpCtl;
    FloatEntry CycleWidthFactorCtl, CycleAmpFactorCtl, GrooveOffsetFactorCtl;
    FloatEntry SeedCtl;
    // Machining settings for the tool paths, in the design's unit.
    FloatEntry ToolDiameterCtl, StepoverCtl, DepthCtl, DepthL1Ctl, DepthL2Ctl, DepthL3Ctl, StepDownCtl;
    FloatEntry FeedCtl, PlungeCtl, SpindleCtl, SafeHeightCtl;
    bool UseMMCtl = false;
    bool Use3layersCtl = true;
    bool LinearWobbleShiftCtl = false;
    bool LR_SymmetricCtl = true;
    bool VariableheightsCtl = false;
    bool TB_SymmetricCtl = true;
    bool EvolutionCtl = true;
};

// The window's initial state (inches), with the given decimal separator.
Entries InitialEntries(char decimalSeparator = '.');

// Copies the entries into a new parameter record and derives the rest.
// SavePath is not read here; it is left empty.
DesignParameters ReadParameters(const Entries& e);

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

// The Draw command: read the entries, rewrite the report, draw. Returns the
// parameters read.
DesignParameters WaveGen(Drawing& d, const Entries& e, char decimalSeparator);

// The command line that makes the same design and files again.
std::string EquivalentCommandLine(const Entries& e, const FileSetOptions& files);

// What the vector documents keep of their design: the report, then the
// equivalent command line.
std::vector<std::string> DesignDescription(const Entries& e, const std::vector<std::string>& report,
                                           const FileSetOptions& files);

// The machining settings of the entries: a layer's depth is its own field
// when that is above 0, else the depth of every layer.
MachiningSettings MachiningOf(const Entries& e);
