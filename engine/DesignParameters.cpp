/*
 * Formats the groove spacing and its unit name as one line of caption text.
 */
#include "engine/DesignParameters.h"

#include "base/NumberFormat.h"

namespace grovanta {

std::string SpacingCaption(const DesignParameters& p, char sep)
{
    return "Groove Spacing : " + FormatFixed(p.GrooveSpacing, 3, 4, sep) + " " + FactsOf(p.Units).Name;
}

} // namespace grovanta
