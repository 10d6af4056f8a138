/*
 * Checks the random stream and the cycle generation built on it against known numbers, so a change
 * in the arithmetic or in the number of draws shows up. One 32-bit GeneratorState feeds uniform
 * draws, these feed normal draws, and these in turn feed the generated cycles. The tests set that
 * state, run a step and compare both the result and the state left behind, since one draw more or
 * less shifts everything after it. Evolution works on a CycleState that GenerateCycles has filled
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Cycles.h"
#include "engine/Random.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "tests/TestUtil.h"

using namespace grovanta;

TEST(UniformDraw, StreamFromSeed200)
{
    RandomSource rng;
    rng.GeneratorState = 200;
    // Each state is the previous one times 134775813 plus 1, modulo 2^32: 200 * 134775813 + 1 =
    // 26955162601, less 6 * 2^32, leaves 1185358825.
    const uint32_t states[] = {1185358825u, 4145010574u, 719613383u, 1162395876u};
    const double values[] = {0.2759878582, 0.9650854799, 0.1675480471, 0.2706413800};
    for (int i = 0; i < 4; ++i) {
        const long double u = rng.UniformDraw();
        EXPECT_EQ(rng.GeneratorState, states[i]);
        EXPECT_NEAR(double(u), values[i], 1e-10);
        EXPECT_EQ(u, static_cast<long double>(states[i]) / 4294967296.0L); // exact product
    }
}

// Zero is a usable seed because the step adds 1. The state advances before it is scaled, so the
// first value is 2^-32 and not 0.
TEST(UniformDraw, FromStateZero)
{
    RandomSource rng;
    rng.GeneratorState = 0;
    EXPECT_EQ(rng.UniformDraw(), std::ldexp(1.0L, -32));
    EXPECT_EQ(rng.UniformDraw(), 134775814.0L * std::ldexp(1.0L, -32));
}

TEST(GaussDraw, RejectsThenAcceptsFromSeed200)
{
    RandomSource rng;
    rng.GeneratorState = 200;
    // Uniforms are mapped to 2u - 1 and taken in pairs until the squares sum to less than 1. The
    // first pair gives -0.448 and 0.930, sum 1.066, rejected; the second gives -0.665 and -0.459,
    // sum s = 0.653, and -0.665 * sqrt(-2 ln(s) / s) = -0.7606.
    const long double g = rng.GaussDraw(0, 1);
    EXPECT_NEAR(double(g), -0.7605860250, 1e-10);
    EXPECT_EQ(rng.GeneratorState, 1162395876u); // four uniform draws: one rejected pair
}

// A deviation of zero must not shortcut the draws, or setting one spread to 0 would change every
// later random value.
TEST(GaussDraw, ZeroDeviationReturnsMeanAndStillConsumes)
{
    RandomSource rng;
    rng.GeneratorState = 200;
    EXPECT_EQ(rng.GaussDraw(3.25L, 0), 3.25L);
    EXPECT_EQ(rng.GeneratorState, 1162395876u);
    rng.GeneratorState = 200;
    // Equal bounds pin the result to 1.5 whatever the draw was, yet the four uniforms are still
    // used up.
    EXPECT_EQ(rng.BoundedGauss(1.5L, 1.5L, 7), 1.5L);
    EXPECT_EQ(rng.GeneratorState, 1162395876u);
}

TEST(ClampToRange, LowerBoundFirst)
{
    RandomSource rng;
    // With crossed bounds the upper one wins because it is applied last: 5 stays above 3 and is
    // then cut to 1, while 0 is raised to 3 and then cut to 1.
    EXPECT_EQ(ClampToRange(5, 3, 1), 1);
    EXPECT_EQ(ClampToRange(0, 3, 1), 1);
    EXPECT_EQ(ClampToRange(2, 1, 3), 2);
    // Passing through the clamp drops the bits a double cannot hold.
    rng.GeneratorState = 200;
    const long double b = rng.BoundedGauss(0, 1, 0.1L);
    EXPECT_EQ(b, static_cast<long double>(static_cast<double>(b)));
}

namespace {

DesignParameters DefaultParameters()
{
    return ReadParameters(InitialEntries());
}

} // namespace

TEST(GenerateCycles, Seed200GivesFiveCyclesOfKnownWidths)
{
    RandomSource rng;
    const DesignParameters p = DefaultParameters();
    static CycleState s;
    rng.GeneratorState = 200;
    GenerateCycles(s, p, p.PanelWidth, rng);
    const uint32_t after = rng.GeneratorState;
    ASSERT_EQ(s.CycleCount, 5);
    // The count is even because normal draws take uniforms in pairs; rejected pairs are included,
    // so it depends on the seed.
    EXPECT_EQ(testutil::UniformDrawsBetween(200, after), 58);

    const double normalised[] = {4.367107, 5.291929, 5.273598, 5.604971, 3.453811};
    const double before[] = {5.087297, 6.164633, 6.143279, 6.529299, 4.023386};
    long double sum = 0;
    for (int i = 0; i < 5; ++i) sum += s.CycleSequence[i].Width;
    EXPECT_NEAR(double(sum), 23.991416, 1e-6);
    // Widths before scaling: S from sum = 24 S / (S + 0.01).
    const long double S = 0.01L * sum / (24 - sum);
    for (int i = 0; i < 5; ++i) {
        const GrooveCycle& c = s.CycleSequence[i];
        EXPECT_NEAR(double(c.Width), normalised[i], 1e-6);
        EXPECT_NEAR(double(c.Width * (S + 0.01L) / 24), before[i], 1e-6);
        EXPECT_EQ(c.PeakFraction, 0.5L);
        EXPECT_EQ(c.UpperHeight, static_cast<long double>(0.8f) / 2);
        EXPECT_EQ(c.LowerHeight, -c.UpperHeight);
        EXPECT_NEAR(double(c.UpperHeight), 0.4000000060, 1e-10);
    }
    // The cycles are stored four times in a row, here as 20 entries, so entry i matches entry i +
    // 5 up to i = 14.
    for (int i = 0; i < 15; ++i) {
        const GrooveCycle& a = s.CycleSequence[i];
        const GrooveCycle& b = s.CycleSequence[i + 5];
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.UpperHeight, b.UpperHeight);
    }
}

TEST(GenerateCycles, CountsAndLimits)
{
    RandomSource rng;
    DesignParameters p = DefaultParameters();
    static CycleState s;
    // Total narrower than one cycle: one cycle, scaled to t w / (w + 0.01).
    rng.GeneratorState = 7;
    GenerateCycles(s, p, 2, rng);
    ASSERT_EQ(s.CycleCount, 1);
    EXPECT_EQ(s.CycleSequence[1].Width, s.CycleSequence[0].Width);
    EXPECT_EQ(s.CycleSequence[3].Width, s.CycleSequence[0].Width);
    // Total of 0: one cycle of width 0.
    GenerateCycles(s, p, 0, rng);
    EXPECT_EQ(s.CycleCount, 1);
    EXPECT_EQ(s.CycleSequence[0].Width, 0);
    // Negative total: no cycles.
    GenerateCycles(s, p, -1, rng);
    EXPECT_EQ(s.CycleCount, 0);
    // 200 cycles cannot reach the total: generation stops, widths stretch.
    GenerateCycles(s, p, 1e6L, rng);
    // At a mean width of 6, 200 cycles cover only about 1200, so the scaling stretches each by a
    // factor of roughly 800. The fourth copy ends at index 799, which the sequence must have room
    // for.
    EXPECT_EQ(s.CycleCount, 200);
    EXPECT_GT(s.CycleSequence[0].Width, p.MaxCycleWidth);
    EXPECT_EQ(s.CycleSequence[799].Width, s.CycleSequence[199].Width);
}

// Both runs start from the same seed with opposite switches. Equal end states and widths show that
// the values a switch overrides are still drawn, so toggling symmetry or variable heights leaves
// the widths of a design alone.
TEST(GenerateCycles, SwitchesReplaceButNeverSkipDraws)
{
    RandomSource rng;
    DesignParameters p = DefaultParameters();
    static CycleState a, b;
    p.SymmetricLeftRight = false;
    p.SymmetricTopBottom = false;
    p.VariableHeights = true;
    rng.GeneratorState = 321;
    GenerateCycles(a, p, 24, rng);
    const uint32_t endA = rng.GeneratorState;
    p.SymmetricLeftRight = true;
    p.SymmetricTopBottom = true;
    p.VariableHeights = false;
    rng.GeneratorState = 321;
    GenerateCycles(b, p, 24, rng);
    EXPECT_EQ(rng.GeneratorState, endA);
    ASSERT_EQ(a.CycleCount, b.CycleCount);
    for (int i = 0; i < a.CycleCount; ++i) {
        // The small tolerance allows for the limits being rounded to double when the value is
        // clamped.
        EXPECT_GE(a.CycleSequence[i].PeakFraction, 0.33L - 1e-9L);
        EXPECT_LE(a.CycleSequence[i].PeakFraction, 0.66L + 1e-9L);
        EXPECT_EQ(a.CycleSequence[i].Width, b.CycleSequence[i].Width);
    }
}

TEST(EvolveCycles, StaysInBoundsAndConsumesSixteenNormalsPerCycle)
{
    RandomSource rng;
    DesignParameters p = DefaultParameters();
    p.SymmetricLeftRight = false;
    p.SymmetricTopBottom = false;
    p.VariableHeights = true;
    p.MinGrooveHeight = 0.2;
    p.MaxGrooveHeight = 1.0;
    static CycleState s;
    rng.GeneratorState = 99;
    GenerateCycles(s, p, 24, rng);
    // The smallest half height is half the minimum plus a tenth of half the range: 0.8 * 0.1 / 2 +
    // 0.2 / 2 = 0.14, against an upper limit of 0.5.
    const long double floor = (std::fabs(p.MaxGrooveHeight - p.MinGrooveHeight) * 0.1L) / 2 + p.MinGrooveHeight / 2.0L;
    for (int round = 0; round < 50; ++round) {
        // Count the normal draws of one evolution by replaying them.
        const uint32_t start = rng.GeneratorState;
        EvolveCycles(s, p, 24, rng);
        const uint32_t end = rng.GeneratorState;
        rng.GeneratorState = start;
        // Rejection makes the number of uniforms per normal vary, so the normals are counted by
        // replaying 16 per cycle from the same start and comparing the end states.
        for (int k = 0; k < 16 * s.CycleCount; ++k) rng.GaussDraw(0, 1);
        EXPECT_EQ(rng.GeneratorState, end);
        for (int i = 0; i < s.CycleCount; ++i) {
            const GrooveCycle& c = s.CycleSequence[i];
            EXPECT_GE(c.PeakFraction, static_cast<double>(0.33L));
            EXPECT_LE(c.PeakFraction, static_cast<double>(0.66L));
            EXPECT_GE(c.UpperHeight, static_cast<double>(floor));
            EXPECT_LE(c.UpperHeight, p.MaxGrooveHeight / 2);
            EXPECT_LE(c.LowerHeight, -static_cast<double>(floor));
            EXPECT_GE(c.LowerHeight, -p.MaxGrooveHeight / 2);
            EXPECT_EQ(s.CycleSequence[i + s.CycleCount].Width, c.Width);
        }
        // Puts the stream back where the evolution left it, so a failed replay does not disturb
        // the next round.
        rng.GeneratorState = end;
    }
}

TEST(EvolveCycles, FixedHeightsAndZeroSpreadsKeepValues)
{
    RandomSource rng;
    DesignParameters p = DefaultParameters(); // VariableHeights off
    p.CycleWidthFactor = 0;
    static CycleState s;
    rng.GeneratorState = 5;
    GenerateCycles(s, p, 24, rng);
    const long double w0 = s.CycleSequence[0].Width;
    // With no width spread, repeated evolution must not let widths drift. Scaling a sum S to 24 S
    // / (S + 0.01) settles at 23.99, so the widths converge instead of shrinking further each
    // time.
    for (int r = 0; r < 5; ++r) EvolveCycles(s, p, 24, rng);
    for (int i = 0; i < 4 * s.CycleCount; ++i) {
        EXPECT_EQ(s.CycleSequence[i].UpperHeight, p.MaxGrooveHeight / 2);
        EXPECT_EQ(s.CycleSequence[i].LowerHeight, -p.MaxGrooveHeight / 2);
        EXPECT_EQ(s.CycleSequence[i].PeakFraction, 0.5L);
    }
    // Widths change only through the renormalisation.
    EXPECT_NEAR(double(s.CycleSequence[0].Width), double(w0), 1e-3);
    // Equal heights: spread 0, heights exactly +-half.
    p.MinGrooveHeight = p.MaxGrooveHeight = 0.5;
    p.VariableHeights = true;
    p.SymmetricTopBottom = false;
    // With both heights at 0.5 the lower and upper limits of the half height meet at 0.25, so even
    // variable heights have a single possible value, which a double holds exactly.
    GenerateCycles(s, p, 24, rng);
    EvolveCycles(s, p, 24, rng);
    EXPECT_EQ(s.CycleSequence[0].UpperHeight, 0.25L);
    EXPECT_EQ(s.CycleSequence[0].LowerHeight, -0.25L);
}
