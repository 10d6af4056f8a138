#pragma once
#include "base/Status.h"
#include "cam/Toolpath.h"

namespace grovanta {

// A quick estimate of how long the programs of a job cut, in minutes at the
// feed, made before any of them is planned: carving, each groove's length
// along X times the passes its deepest point needs; pocketing, each layer's
// covered area over the stepover times its depth levels. Rapids and plunges
// are left out: it falls short of the planned estimate, never far above it.
double EstimatedJobMinutes(const Pattern& p, const MachiningSettings& m);

// The longest job written without being asked for it twice (about five
// weeks at the machine): beyond it the settings are almost surely a slip,
// and the programs would run to gigabytes.
constexpr double kLongestJobMinutes = 50000;

// Refuses a job estimated beyond kLongestJobMinutes, saying the estimate
// and that `forceOption` writes it all the same (nullptr: nothing of it).
// `what`: what would cut ("the G-code").
Status CheckJobSize(const Pattern& p, const MachiningSettings& m, const char* forceOption,
                    const char* what = "the G-code");

} // namespace grovanta
