#pragma once
#include <string>
#include <vector>

#include "engine/DesignParameters.h"

namespace grovanta {

// The lines of the report that carry a value, by what they hold.
enum class ReportLine {
    Seed,
    PanelSize,
    Borders,
    GrooveSets,
    ThreeLayers,
    GrooveHeights,
    CycleWidths,
    WobbleAmplitude,
    WobblesPerLine,
    ProgressiveWobbleShift,
    LeftRightSymmetric,
    TopBottomSymmetric,
    VariableHeights,
    Evolutionary,
    CycleWidth,
    CycleHeight,
    GrooveXOffset,
    // Only for an upright texture, whose report gives the panel as it
    // hangs: "   Grooves Run : Along Y".
    Upright,
};
// What such a line starts with ("   Panel Width, Height : "): the report
// writes it, and reading an earlier report finds the value after it.
const char* ReportLabel(ReportLine line);
// The line naming the unit of the panel's lengths: "Panel Parameters < all in inch >".
std::string PanelUnitsLine(Unit unit);
// What the upright line says after its label.
extern const char* const kUprightWords;
// A switch's value as the report says it.
const char* ReportChecked(bool on);

// The 27 to 29 lines listing the parameters of a draw, with the
// warnings of GrooveHeightWarnings among them.
std::vector<std::string> ParameterReport(const DesignParameters& p, char decimalSeparator);

// The warnings about groove heights that do not suit the spacing, as the
// report's lines (" **** PROBABLE PROBLEM *** ..."): none, one or both.
std::vector<std::string> GrooveHeightWarnings(const DesignParameters& p);

// The notes shown before the first draw.
std::vector<std::string> NotesText();

} // namespace grovanta
