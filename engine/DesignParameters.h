#pragma once
#include <cstdint>
#include <string>

#include "engine/Units.h"

namespace grovanta {

// Every number and switch one draw is computed from, in the current length
// unit (inch or millimetre). Plain values: the engine never sees the entry
// fields they were read from.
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
    Unit Units = Unit::Inch;
    // The three percentages as their fields show them (rounded integers):
    // the report lists these, the pattern uses the factors above.
    int32_t CycleWidthPercent = 0;
    int32_t CycleHeightPercent = 0;
    int32_t GrooveOffsetPercent = 0;
    // Drawn for the panel turned a quarter (grooves along the panel's Y):
    // the sizes and borders above are the turned panel's.
    bool Upright = false;

    bool operator==(const DesignParameters&) const = default;
};

// "Groove Spacing : %4.3f %s" with the given separator.
std::string SpacingCaption(const DesignParameters& p, char decimalSeparator);

} // namespace grovanta
