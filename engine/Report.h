#pragma once
#include <string>
#include <vector>

#include "engine/DesignParameters.h"

namespace grovanta {

// The 27 to 29 lines listing the parameters of a draw, with the two
// warnings about groove heights that do not suit the spacing.
std::vector<std::string> ParameterReport(const DesignParameters& p, char decimalSeparator);

// The notes shown before the first draw.
std::vector<std::string> NotesText();

} // namespace grovanta
