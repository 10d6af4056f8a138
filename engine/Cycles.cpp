/*
 * Builds the random profile that a groove is traced from: a run of cycles, each with a width, a
 * peak position and a height on either side of the centre line. The run is either drawn afresh or
 * mutated from the one already in the state, so evolving needs a generated state to start from.
 * Both ways end in the normalisation, which fits the widths to the panel and refreshes the copies.
 * All draws come from the caller's random source, and their order is part of the result.
 */
#include "engine/Cycles.h"

#include <cmath>

namespace grovanta {

void GenerateCycles(CycleState& s, const DesignParameters& p, long double totalWidth, RandomSource& rng)
{
    s.CycleCount = 0;
    double runningSum = 0;
    const long double minH = p.MinGrooveHeight, maxH = p.MaxGrooveHeight;
    const double heightSpread = static_cast<double>((maxH - minH) * p.CycleHeightFactor / 2);
    const double widthSpread = static_cast<double>(p.CycleWidthFactor * static_cast<long double>(p.MeanCycleWidth));

    // Four bounded draws per cycle whatever the switches say: a switch only
    // replaces a value after it has been drawn.
    while (totalWidth >= runningSum && s.CycleCount < kMaxCycles) {
        // The sum is tested before the cycle is added, so the last cycle may overshoot: for a
        // total of 10 and widths of 3 the sums 3, 6, 9, 12 give four cycles. Normalising shrinks
        // them again, or stretches them if kMaxCycles ended the loop early.
        GrooveCycle& c = s.CycleSequence[s.CycleCount];
        ++s.CycleCount;
        c.Width = rng.BoundedGauss(p.MinCycleWidth, p.MaxCycleWidth, widthSpread);
        runningSum = static_cast<double>(runningSum + c.Width);
        c.PeakFraction = rng.BoundedGauss(0.33L, 0.66L, 0.5L);
        if (p.SymmetricLeftRight) c.PeakFraction = 0.5L;
        c.UpperHeight = rng.BoundedGauss(minH / 2, maxH / 2, heightSpread);
        if (!p.VariableHeights) c.UpperHeight = maxH / 2;
        c.LowerHeight = -rng.BoundedGauss(minH / 2, maxH / 2, heightSpread);
        if (!p.VariableHeights) c.LowerHeight = -maxH / 2;
        // Must come last, so that the mirrored height replaces both the drawn and the fixed one.
        if (p.SymmetricTopBottom) c.LowerHeight = -c.UpperHeight;
    }
    NormalizeCycles(s, totalWidth);
}

void EvolveCycles(CycleState& s, const DesignParameters& p, long double totalWidth, RandomSource& rng)
{
    const long double minH = p.MinGrooveHeight, maxH = p.MaxGrooveHeight;
    const long double heightSpread = (maxH - minH) * p.CycleHeightFactor / 2;
    const long double widthSpread = p.CycleWidthFactor * static_cast<long double>(p.MeanCycleWidth);
    // Smallest half height a mutation may reach, a little above minH / 2. With heights 0.1 to 0.5
    // it is 0.02 + 0.05 = 0.07, and the upper limit is 0.25.
    const long double floor = (std::fabs(maxH - minH) * 0.1L) / 2 + minH / 2;
    const bool fixedHeights = std::fabs(heightSpread) < 0.0001L || !p.VariableHeights;

    // Four normal draws per entry, the three copies included; the copies'
    // mutations are overwritten by the normalisation below.
    const int n = 4 * s.CycleCount;
    // At most 4 * 200 = 800 entries, which is exactly kCycleStorage.
    for (int i = 0; i < n; ++i) {
        GrooveCycle& c = s.CycleSequence[i];
        const long double g = rng.GaussDraw(c.Width, widthSpread);
        if (std::fabs(widthSpread) > 0.0001L)
            c.Width = ClampToRange(static_cast<double>(g), p.MinCycleWidth, p.MaxCycleWidth);

        const long double h = rng.GaussDraw(c.PeakFraction, 0.25L);
        if (!p.SymmetricLeftRight)
            c.PeakFraction = ClampToRange(static_cast<double>(h), static_cast<double>(0.33L),
                                          static_cast<double>(0.66L));

        long double u = rng.GaussDraw(c.UpperHeight, heightSpread);
        if (fixedHeights) u = c.UpperHeight;
        c.UpperHeight = ClampToRange(static_cast<double>(u), static_cast<double>(floor),
                                     static_cast<double>(maxH / 2));

        long double l = rng.GaussDraw(c.LowerHeight, heightSpread);
        if (p.SymmetricTopBottom) {
            c.LowerHeight = -c.UpperHeight;
        } else {
            if (fixedHeights) l = c.LowerHeight;
            // Lower heights are negative, so the limits change places: the deepest value is the
            // minimum.
            c.LowerHeight = ClampToRange(static_cast<double>(l), static_cast<double>(-maxH / 2),
                                         static_cast<double>(-floor));
        }
    }
    NormalizeCycles(s, totalWidth);
}

void NormalizeCycles(CycleState& s, long double totalWidth)
{
    // The 0.01 also keeps the division defined for an empty sequence. Widths adding up to 12 for a
    // total of 10 are scaled by 10 / 12.01 and then span about 9.992.
    long double total = 0.01L;
    for (int i = 0; i < s.CycleCount; ++i) total = total + s.CycleSequence[i].Width;
    const long double scale = totalWidth / total;
    for (int i = 0; i < s.CycleCount; ++i) s.CycleSequence[i].Width = s.CycleSequence[i].Width * scale;
    // Forward copy: entries 1..4n end up as four copies of entries 1..n.
    for (int k = 0; k < 3 * s.CycleCount; ++k) s.CycleSequence[k + s.CycleCount] = s.CycleSequence[k];
}

} // namespace grovanta
