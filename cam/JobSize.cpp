#include "cam/JobSize.h"

#include <algorithm>
#include <cmath>

#include "cam/CutStrategy.h"
#include "base/NumberFormat.h"

namespace grovanta {

double EstimatedJobMinutes(const Pattern& p, const MachiningSettings& m)
{
    if (m.Feed <= 0) return 0;
    const double length = StrategyOf(m.Strategy).QuickLength(p, m);
    return length / m.Feed;
}

Status CheckJobSize(const Pattern& p, const MachiningSettings& m, const char* forceOption, const char* what)
{
    const double minutes = EstimatedJobMinutes(p, m);
    if (minutes <= kLongestJobMinutes) return {};
    std::string hours;
    AppendDecimal(hours, minutes / 60, 0);
    return Status::Failure(std::string(what) + " would cut for about " + hours + " hours (more than " +
                           std::to_string(int(kLongestJobMinutes / 60)) +
                           "): check the tool, stepover, depth and step-down; nothing was written" +
                           (forceOption != nullptr ? std::string(" (") + forceOption + " writes it all the same)" : ""));
}

} // namespace grovanta
