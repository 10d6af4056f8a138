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

} // namespace grovanta
