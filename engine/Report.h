#pragma once
#include <string>
#include <vector>

#include "DesignParameters.h"

// The percentages as the entry fields show them (rounded integers), which
// the report lists instead of the engine's fractions.
struct ReportPercentages {
    int CycleWidth = 0;
    int CycleHeight = 0;
    int GrooveXOffset = 0;
};
ReportPercentages PercentagesOf(const Entries& e);

// The 27 to 29 lines listing the parameters of a draw, with the two
// warnings about groove heights that do not suit the spacing.
std::vector<std::string> ParameterReport(const DesignParameters& p, const ReportPercentages& pct,
                                         char decimalSeparator);

// The notes shown before the first draw.
std::vector<std::string> NotesText();
