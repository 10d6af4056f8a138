#pragma once
#include <string>
#include <vector>

#include "base/Status.h"

namespace grovanta {

// "100-199" or "7,42,300" (ranges may be mixed into the list); each seed
// within the seed field's range; each seed once, in the order given. The
// errors quote the item at fault.
Result<std::vector<int>> ParseSeeds(const std::string& text);

} // namespace grovanta
