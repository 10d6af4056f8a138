#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/DrawTestUtil.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "base/ExtMath.h"
#include "engine/Random.h"
#include "tests/TestUtil.h"
#include "engine/Tracer.h"

using namespace grovanta;

namespace {

// A small page where the groove centres are whole numbers: G = 1, B = 1.
DesignParameters OrderParameters(int sets, bool three)
{
    DesignParameters p = ReadParameters(InitialEntries());
    p.GrooveSets = sets;
    p.ThreeLayers = three;
    p.PanelHeight = (three ? 3 : 2) * sets;
    p.GrooveSpacing = 1;
    p.BorderY = 1;
    p.MinGrooveHeight = 0.25;
    p.MaxGrooveHeight = 0.5;
    return p;
}

} // namespace

TEST(DrawLayers, DefaultsStartOffsetsAndDrawCounts)
{
    static Drawing d;
    const DesignParameters p = ReadParameters(InitialEntries());
    DrawLayers(d, p);
    EXPECT_NEAR(double(d.Marks.FirstX0[0]), -35.402653, 1e-6);
    EXPECT_NEAR(double(d.Marks.FirstX0[1]), -34.985316, 1e-6);
    EXPECT_NEAR(double(d.Marks.FirstX0[2]), -35.693098, 1e-6);
    EXPECT_EQ(testutil::UniformDrawsBetween(200, d.Marks.FirstState[0]), 254);
    EXPECT_EQ(testutil::UniformDrawsBetween(200, d.Marks.FirstState[1]), 452);
}

TEST(DrawLayers, DefaultsPageAndDocuments)
{
    static Drawing d;
    const DesignParameters p = ReadParameters(InitialEntries());
    DrawLayers(d, p);
    for (const Raster& r : d.Image) {
        EXPECT_EQ(r.Width(), 2600);
        EXPECT_EQ(r.Height(), 2600);
        EXPECT_GT(r.CountBlack(), 0u);
    }
    EXPECT_FALSE(d.PreviewsSkipped());
    const auto all = DocLines(d, kAllLayers);
    EXPECT_EQ(all[2], "%%BoundingBox:  0.000   0.000   1800.000   1800.000  ");
    EXPECT_EQ(all[14], "% Registration Landmark : Vertex is at (0,0)");
    EXPECT_EQ(all[16], "     0      0 M  0.000  0.000  0.100  0.000  90.000 arc ");
    EXPECT_EQ(all[19], "% Output is in inches ");
    EXPECT_EQ(all[20], "% *** This file contains all vectors required *** ");
    EXPECT_EQ(all[21], "% Definition of Material Profile");
    EXPECT_EQ(all[23], " 1.000  1.000 M  24.000  0.000 RL  0.000  24.000 RL  -24.000  0.000 RL ");
    const auto l2 = DocLines(d, 1);
    EXPECT_EQ(l2[19], "% Output is in inches ");
    EXPECT_EQ(l2[20], "% New line generation"); // no outline on layer 2
    // Every line of every document stays within 80 characters (tokens are short).
    for (int which : {kAllLayers, 0, 1, 2})
        for (const std::string& line : DocLines(d, which)) ASSERT_LE(line.size(), 80u) << line;
    // Layer 1 of the defaults lies at 1, 2, ..., 25 inch.
    const std::vector<double> c1 = GrooveCentres(DocLines(d, 0), p.MinGrooveHeight);
    ASSERT_EQ(c1.size(), 25u);
    std::vector<double> sorted = c1;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 25; ++k) EXPECT_NEAR(sorted[k], k + 1, 1e-3);
}

TEST(DrawLayers, IdenticalWhenDrawnTwice)
{
    static Drawing a, b;
    Entries e = InitialEntries();
    e.WobblesPerLine.SetValue(3);
    e.WobbleAmplitude.SetValue(40);
    e.VariableHeights = true;
    const DesignParameters p = ReadParameters(e);
    DrawLayers(a, p);
    Entries other = InitialEntries();
    other.Seed.SetValue(4321);
    DrawLayers(b, ReadParameters(other)); // something else in between
    DrawLayers(b, p);
    EXPECT_EQ(DocLines(a, kAllLayers), DocLines(b, kAllLayers));
    EXPECT_EQ(DocLines(a, 2), DocLines(b, 2));
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < a.Image[i].Height(); y += 97)
            ASSERT_EQ(0, std::memcmp(a.Image[i].Row(y), b.Image[i].Row(y), a.Image[i].StrideBytes()));
}

TEST(DrawLayers, GrooveOrderTables)
{
    struct Case {
        int sets;
        bool three;
        std::vector<std::pair<int, double>> order; // (layer, centre) in trace order, B = G = 1
    } cases[] = {
        // N = 3, three layers (B + kG with B = 1).
        {3, true, {{1, 1}, {1, 10}, {2, 2}, {2, 11}, {3, 3}, {1, 4}, {2, 5}, {3, 6}, {3, 12},
                   {1, 7}, {2, 8}, {2, -1}, {3, 9}, {3, 0}}},
        {3, false, {{1, 1}, {1, 7}, {2, 2}, {2, 8}, {1, 3}, {2, 4}, {1, 5}, {2, 6}, {2, -1}}},
        // N = 1: layer 3 has no extra groove at the top.
        {1, true, {{1, 1}, {1, 4}, {2, 2}, {2, 5}, {2, -1}, {3, 3}, {3, 0}}},
        {1, false, {{1, 1}, {1, 3}, {2, 2}, {2, 4}, {2, -1}}},
        // N = 2: in set 2 layer 3 goes B + 5G, B - G, then B + H + 2G.
        {2, true, {{1, 1}, {1, 7}, {2, 2}, {2, 8}, {3, 3}, {1, 4}, {2, 5}, {2, -1}, {3, 6}, {3, 0}, {3, 9}}},
        {2, false, {{1, 1}, {1, 5}, {2, 2}, {2, 6}, {1, 3}, {2, 4}, {2, -1}}},
    };
    for (const Case& c : cases) {
        static Drawing d;
        const DesignParameters p = OrderParameters(c.sets, c.three);
        DrawLayers(d, p);
        // Every groove goes to its layer's document, then to the all-layers one.
        const std::vector<double> all = GrooveCentres(DocLines(d, kAllLayers), p.MinGrooveHeight);
        ASSERT_EQ(all.size(), c.order.size()) << c.sets << (c.three ? " three" : " two");
        std::vector<double> per[3];
        for (size_t k = 0; k < c.order.size(); ++k) {
            // Centres below the page clamp to 0 in the document: compare the clamped value.
            const double expect = std::max(c.order[k].second + p.MinGrooveHeight / 2, 0.0) - p.MinGrooveHeight / 2;
            EXPECT_NEAR(all[k], expect, 1e-9) << "groove " << k;
            per[c.order[k].first - 1].push_back(expect);
        }
        for (int layer = 0; layer < 3; ++layer) {
            const std::vector<double> got = GrooveCentres(DocLines(d, layer), p.MinGrooveHeight);
            ASSERT_EQ(got.size(), per[layer].size());
            for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], per[layer][k], 1e-9);
        }
        if (!c.three) {
            EXPECT_EQ(d.Image[2].CountBlack(), 0u); // layer 3 stays white
        }
    }
}

TEST(DrawLayers, MillimetreOutput)
{
    static Drawing d;
    Entries e = InitialEntries();
    ApplyMetricStartup(e);
    const DesignParameters p = ReadParameters(e);
    DrawLayers(d, p);
    for (int which : {kAllLayers, 0, 1, 2}) {
        const auto l = DocLines(d, which);
        EXPECT_EQ(l[16], "     0      0 M  0.000  0.000  2.000  0.000  90.000 arc ");
        EXPECT_EQ(l[19], "% Output is in millimeters ");
    }
    EXPECT_EQ(d.Image[0].Width(), 2125); // 540 mm at 100 / 25.4 per mm
}

TEST(DrawLayers, OffsetFactorOnlyMovesGroovesAlongX)
{
    static Drawing a, b;
    Entries e = InitialEntries();
    e.GrooveXOffset.SetValue(0);
    DrawLayers(a, ReadParameters(e));
    EXPECT_EQ(a.Marks.FirstX0[0], -36.0L);
    EXPECT_EQ(a.Marks.FirstX0[2], -36.0L);
    e.GrooveXOffset.SetValue(60);
    DrawLayers(b, ReadParameters(e));
    // Same profile draws in the same order: the generator ends in the same state.
    EXPECT_EQ(a.Marks.FirstState[1], b.Marks.FirstState[1]);
}

TEST(Tracer, HalfCycleEmitsSeventeenLoopPoints)
{
    DesignParameters p = ReadParameters(InitialEntries()); // page 26 wide
    static CycleState cycles;
    GrooveTracer t(p, cycles, SharedEasingTables());
    TracedGroove g;
    t.TraceCycle(g, 0.5L, 5, 2.75L, 6, 5, 5);
    ASSERT_EQ(g.Points.size(), 17u + 1 + 17 + 1);
    ASSERT_EQ(g.Pixels.size(), g.Points.size());
    EXPECT_EQ(g.Points[0].x, 0.5L);
    EXPECT_EQ(g.Points[16].x, 2.5L);
    EXPECT_EQ(g.Points[17].x, 2.75L); // the peak
    EXPECT_EQ(g.Points[18].x, 2.75L); // the same peak as the first point of the second half
    EXPECT_EQ(g.Points[34].x, 4.75L);
    EXPECT_EQ(g.Points[35].x, 5.0L);
    EXPECT_EQ(g.Points[17].y, 6.0L);
    EXPECT_EQ(g.Pixels[17].x, 275);
    EXPECT_EQ(g.Pixels[17].y, 2000); // (26 - 6) x 100
}

TEST(Tracer, WobbleSignAndPixelMapping)
{
    DesignParameters p = ReadParameters(InitialEntries());
    p.WobbleAmplitude = 0.5L;
    static CycleState cycles;
    p.WobblesPerLine = 3;
    GrooveTracer plus(p, cycles, SharedEasingTables());
    DesignParameters q = p;
    q.WobblesPerLine = -3;
    GrooveTracer minus(q, cycles, SharedEasingTables());
    for (long double x : {1.3L, 7.0L, 20.25L}) {
        const long double expect = std::sin(2 * kPi * 3 * (x - p.BorderX) / p.PanelWidth) * 0.5L;
        EXPECT_NEAR(double(plus.WobbleOffset(x, p.BorderY)), double(expect), 1e-12);
        EXPECT_NEAR(double(minus.WobbleOffset(x, p.BorderY)), double(expect), 1e-12);
        EXPECT_NE(plus.WobbleOffset(x, 5), minus.WobbleOffset(x, 5));
    }
    p.WobblesPerLine = 0;
    GrooveTracer none(p, cycles, SharedEasingTables());
    EXPECT_EQ(none.WobbleOffset(3, 4), 0);
    // Truncation toward zero, and the flip at the page height.
    EXPECT_EQ(ToPixelX(p, 0.0099), 0);
    EXPECT_EQ(ToPixelX(p, 1.999), 199);
    EXPECT_EQ(ToPixelY(p, 26.005), 0);
    EXPECT_EQ(ToPixelY(p, 26), 0);
    EXPECT_EQ(ToPixelY(p, 0), 2600);
    EXPECT_EQ(ToPixelX(p, 26), 2600);
    EXPECT_EQ(ToPixelX(p, 1e300), INT32_MAX); // saturates instead of overflowing
}

TEST(Tracer, GrooveBeyondThePageAndTracedTwice)
{
    static Drawing d;
    DesignParameters p = ReadParameters(InitialEntries());
    DrawLayers(d, p);
    GrooveTracer t(p, d.Cycles, SharedEasingTables());
    // A groove painted a second time onto itself changes no pixel.
    Raster r;
    r.Resize(2600, 2600);
    TracedGroove g;
    t.TraceGroove(g, -30, 12.4L);
    PaintGroove(r, g);
    const uint64_t before = r.CountBlack();
    EXPECT_GT(before, 24u * 100 * 35); // outline and fill: at least 24 in long, 0.35 in high
    t.TraceGroove(g, -30, 12.4L);
    PaintGroove(r, g);
    EXPECT_EQ(r.CountBlack(), before);
    // A start beyond the page: comment, start point, closing; no cycle.
    t.TraceGroove(g, 100, 5);
    ASSERT_EQ(g.Points.size(), 1u);
    Pattern one;
    one.AddGroove(0, g.Points.data(), g.Points.size());
    EpsDocument doc(0, 0, 25, 25, 72, 72);
    WriteEpsGroove(doc, one, 0, one.Layers[0].Grooves[0]);
    const auto l = doc.Lines();
    ASSERT_EQ(l.size(), 14u + 5);
    EXPECT_EQ(l[14], "% New line generation");
    EXPECT_EQ(l[16], " 0.000  5.175 M ");
    EXPECT_EQ(l[17], "closepath");
    // With no outline, the fill blackens the white area around the seed: all of it.
    Raster blank;
    blank.Resize(2600, 2600);
    PaintGroove(blank, g);
    EXPECT_EQ(blank.CountBlack(), 2600u * 2600u);
}
