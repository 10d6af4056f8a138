#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "FloatEntry.h"

// Every number and switch one draw is computed from, in the current length
// unit (inch or millimetre).
struct DesignParameters {
    double PanelWidth = 0;
    double PanelHeight = 0;
    double MinGrooveHeight = 0;
    double MaxGrooveHeight = 0;
    double MinCycleWidth = 0;
    double MaxCycleWidth = 0;
    double MeanCycleWidth = 0;
    double GrooveSpacing = 0;
    int32_t GrooveSets = 1;
    bool SymmetricTopBottom = false;
    bool SymmetricLeftRight = false;
    bool VariableHeights = false;
    bool Evolutionary = false;
    long double BorderX = 0;
    long double BorderY = 0;
    bool ThreeLayers = true;
    bool ProgressiveWobbleShift = false;
    long double CycleWidthFactor = 0;
    long double CycleHeightFactor = 0;
    long double GrooveOffsetFactor = 0;
    long double WobbleAmpPercent = 0;
    long double WobbleAmplitude = 0;
    long double WobblesPerLine = 0;
    int32_t Seed = 0;
    std::string SavePath;
    long double PointsPerUnit = 72;
    long double PixelsPerUnit = 100;
    std::string UnitName = "inch";
};

// The window's entries as plain values: the numeric ones as entry models
// (text, limits, format) and the check boxes as booleans.
struct Entries {
    FloatEntry PanelXCtl, PanelYCtl, LR_BorderCtl, TB_BorderCtl, GrooveSetsCtl;
    FloatEntry MinCycleLengthCtl, MaxCycleLengthCtl, MinGrooveHeightCtl, MaxGrooveHeightCtl;
    FloatEntry WobblesPerLineCtl, WobbleAmpCtl;
    FloatEntry CycleWidthFactorCtl, CycleAmpFactorCtl, GrooveOffsetFactorCtl;
    FloatEntry SeedCtl;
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

// The eight length entries, in the order the unit switch converts them.
extern const std::array<FloatEntry Entries::*, 8> kLengthEntries;

// Copies the entries into a new parameter record and derives the rest.
// SavePath is not read here; it is left empty.
DesignParameters ReadParameters(const Entries& e);

// "Groove Spacing : %4.3f %s" with the given separator.
std::string SpacingCaption(const DesignParameters& p, char decimalSeparator);

// Sets the entry's value to its value times factor, through single precision.
// Returns whether the shown text changed.
bool ScaleSpinValue(FloatEntry& entry, long double factor);

// The unit switch after the box changed to `millimetres`: converts the
// eight length entries in place (the caller then re-reads the parameters).
void ConvertLengthEntries(Entries& e, bool millimetres);

// The metric start-up values, in the order they are set.
struct MetricStartValue {
    FloatEntry Entries::*entry;
    float value;
};
extern const MetricStartValue kMetricStartup[9];

// The metric start-up state: unit box ticked (converting the lengths), then
// the nine metric values set in order.
void ApplyMetricStartup(Entries& e);
