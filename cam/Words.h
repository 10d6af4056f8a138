#pragma once
// Numbers as the machining messages word them.
#include <string>

#include "base/NumberFormat.h"
#include "engine/Units.h"

namespace grovanta::words {

inline std::string Number(double v, int decimals)
{
    std::string t;
    AppendDecimal(t, v, decimals);
    return t;
}

// At most four decimals, without trailing zeros: "0.2", "0.125".
inline std::string Short(double v)
{
    std::string t = Number(v, 4);
    while (t.size() > 1 && t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

inline std::string Percent(double v) { return Number(v, 1) + " %"; }

// "12.70 mm", "0.500 in": with the unit's message decimals.
inline std::string Length(double v, const UnitFacts& u) { return Number(v, u.MessageDecimals) + " " + u.Symbol; }

} // namespace grovanta::words
