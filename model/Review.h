#pragma once
// What the fronts tell of a design, as data: what refuses the tool paths
// its formats ask for, what the machinist should know, and notes. The
// window and the command line only word it (the command line names
// options, the window its fields' captions).
#include <string>
#include <vector>

#include "base/Status.h"
#include "cam/JobPlan.h"
#include "engine/Pattern.h"
#include "model/Entries.h"
#include "writers/FormatSet.h"

namespace grovanta {

// Of the settings, before anything is drawn.
struct SettingsReview {
    Status Refusal;                      // "no tool paths with these settings: ..."
    // Sizes that look typed in the other unit: "400 x 700 in is 10.2 x 17.8 m".
    std::vector<std::string> UnitSlips;
    // The groove heights that do not suit the spacing, in the report's own
    // words ("**** PROBABLE PROBLEM *** Minimum Groove Height is LESS than
    // Groove Space"): none, one or both.
    std::vector<std::string> HeightWarnings;
    // Ranges typed the wrong way round, which the pattern takes the other
    // way: "--min-height is above --max-height: ...".
    std::vector<std::string> ReversedRanges;
};
SettingsReview ReviewSettings(const Entries& e, const FormatSet& formats);
SettingsReview ReviewSettings(const Entries& e, ToolPathUse use);

// Of a drawn pattern with the settings (a layout's front: each panel's).
struct PatternReview {
    Status Refusal;                    // the cut would go through the stock ("panel "A": ..." for a layout)
    std::vector<std::string> Warnings; // measured on what the programs would do
    std::vector<std::string> Notes;    // the chip load
};
PatternReview ReviewPattern(const Pattern& p, const MachiningSettings& m, const Layout& layout, ToolPathUse use);

// A message of the layers below as the window words it: the settings
// named by their options ("(--tool-shape ball or vbit)") named by the
// window's captions instead ("(Tool Shape: Ball-nose or V-bit)"), the
// command line's folder option by the window's button.
std::string InWindowWords(const std::string& message);

} // namespace grovanta
