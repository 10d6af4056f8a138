#pragma once
#include "engine/DesignParameters.h"
#include "engine/Random.h"

namespace grovanta {

// One cycle of a groove profile.
struct GrooveCycle {
    long double PeakFraction = 0; // where both peaks lie, as a fraction of Width
    long double Width = 0;
    long double UpperHeight = 0; // above the centre line, positive
    long double LowerHeight = 0; // below the centre line, negative
};

constexpr int kMaxCycles = 200;
constexpr int kCycleStorage = 4 * kMaxCycles;

// The profile of the groove being traced: CycleCount cycles followed by
// three copies of them. Fixed storage, never reallocated.
struct CycleState {
    GrooveCycle CycleSequence[kCycleStorage];
    int32_t CycleCount = 0;
};

// A fresh sequence whose widths add up to a little less than totalWidth.
void GenerateCycles(CycleState& s, const DesignParameters& p, long double totalWidth, RandomSource& rng);
// Mutates every entry in place (copies included), then normalises.
void EvolveCycles(CycleState& s, const DesignParameters& p, long double totalWidth, RandomSource& rng);
// Scales the widths to span totalWidth (less the 0.01 slack) and writes the
// three copies.
void NormalizeCycles(CycleState& s, long double totalWidth);

} // namespace grovanta
