#pragma once
#include <cstdint>

namespace grovanta {

// The seeded random source of one draw, as a plain value: every draw owns
// its own, so draws on several threads never meet.
class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 0) : GeneratorState(seed) {}

    // Linear congruential step; returns the new state x 2^-32, in [0, 1).
    long double UniformDraw();
    // Polar method: two uniform draws per attempt until U^2 + V^2 < 1; only U
    // is used. The number of draws consumed never depends on mean or sd.
    long double GaussDraw(long double mean, long double sd);
    // A normal draw around the middle of [low, high], clamped into it.
    long double BoundedGauss(long double low, long double high, long double spread);

    uint32_t GeneratorState;
};

// Lower bound tested first, then the upper one; all in double precision.
double ClampToRange(double value, double min, double max);

} // namespace grovanta
