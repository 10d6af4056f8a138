#include "DesignParameters.h"

#include "NumberFormat.h"

std::string SpacingCaption(const DesignParameters& p, char sep)
{
    return "Groove Spacing : " + FormatFixed(p.GrooveSpacing, 3, 4, sep) + " " + p.UnitName;
}
