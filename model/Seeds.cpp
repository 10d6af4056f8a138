/*
 * Turns a typed list of seeds and ranges into numbers, item by item, and gives up at the first
 * item that does not pass.
 */
#include "model/Seeds.h"

#include <set>

#include "base/Text.h"
#include "model/Entries.h"

namespace grovanta {

Result<std::vector<int>> ParseSeeds(const std::string& text)
{
    const FloatEntry seedField = InitialEntries().Seed;
    const long lo = long(seedField.MinValue), hi = long(seedField.MaxValue);
    std::vector<int> seeds;
    std::set<int> seen;
    size_t start = 0;
    // The <= lets a trailing comma yield one last, empty item instead of being passed over. With
    // "7,42" start goes 0, 2, 5 and the loop ends.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const size_t dash = item.find('-');
        long a, b;
        // A single seed is read into both ends, so "7" becomes the range 7 to 7.
        const bool ok = dash == std::string::npos ? ParseDigits(item, a) && ParseDigits(item, b)
                                                  : ParseDigits(item.substr(0, dash), a) && ParseDigits(item.substr(dash + 1), b);
        if (!ok) {
            return Status::Failure("\"" + Printable(Shortened(item)) + "\" is not a seed or a range like 100-199");
        }
        if (a > b) {
            return Status::Failure("the range " + Printable(Shortened(item)) + " runs backwards");
        }
        // As a is no greater than b here, these two tests bound both ends, and with them the
        // length of the loop below.
        if (a < lo || b > hi) {
            return Status::Failure(Printable(Shortened(item)) + " is outside the seeds " + std::to_string(lo) + " to " +
                     std::to_string(hi));
        }
        // Repeats are dropped across items: "3-5,4" gives 3, 4, 5.
        for (long s = a; s <= b; ++s)
            if (seen.insert(int(s)).second) seeds.push_back(int(s));
        start = comma + 1;
    }
    return seeds;
}

} // namespace grovanta
