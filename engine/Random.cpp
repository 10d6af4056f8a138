/*
 * Turns a 32-bit seed into uniform, normal and clamped normal draws. Each kind is built on the one
 * before it and all advance the same state, so one call more or less changes every later value.
 */
#include "engine/Random.h"

#include "base/ExtMath.h"

namespace grovanta {

long double RandomSource::UniformDraw()
{
    // Unsigned arithmetic wraps modulo 2^32; seed 0 gives state 1, then 134775814.
    GeneratorState = GeneratorState * 134775813u + 1u;
    constexpr double kScale = 2.3283064365386963e-10; // 2^-32
    return static_cast<long double>(GeneratorState) * static_cast<long double>(kScale);
}

long double RandomSource::GaussDraw(long double mean, long double sd)
{
    long double u, v, s;
    do {
        u = 2 * UniformDraw() - 1;
        v = 2 * UniformDraw() - 1;
        s = u * u + v * v;
    } while (s >= 1);
    long double t = ExtLn(s) * -2;
    t = t / s;
    const long double r = ExtSqrt(t);
    const long double p = u * r;
    const long double q = p * sd;
    return q + mean;
}

double ClampToRange(double value, double min, double max)
{
    double result = value;
    if (result < min) result = min;
    if (result > max) result = max;
    return result;
}

long double RandomSource::BoundedGauss(long double low, long double high, long double spread)
{
    const long double mean = (low + high) / 2;
    const long double g = GaussDraw(mean, spread);
    // Draws outside the range land on its ends: for 0.33 to 0.66, a draw of 0.8 becomes 0.66.
    return ClampToRange(static_cast<double>(g), static_cast<double>(low), static_cast<double>(high));
}

} // namespace grovanta
