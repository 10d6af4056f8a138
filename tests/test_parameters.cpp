#include <gtest/gtest.h>

#include <set>

#include "model/Entries.h"
#include "model/Design.h"
#include "model/FieldInput.h"
#include "model/Fields.h"
#include "model/Translate.h"
#include "base/ExtMath.h"

using namespace grovanta;

TEST(ReadParameters, Defaults)
{
    const DesignParameters p = ReadParameters(InitialEntries());
    EXPECT_EQ(p.PanelWidth, 24);
    EXPECT_EQ(p.PanelHeight, 24);
    EXPECT_EQ(p.BorderX, 1);
    EXPECT_EQ(p.GrooveSets, 24);
    EXPECT_EQ(p.GrooveSpacing, static_cast<double>(24.0L / 72));
    EXPECT_EQ(p.MinGrooveHeight, double(0.35f));
    EXPECT_EQ(p.MaxGrooveHeight, double(0.8f));
    EXPECT_EQ(p.MeanCycleWidth, 6);
    EXPECT_EQ(p.CycleWidthFactor, 20.0L / 100);
    EXPECT_EQ(p.Seed, 200);
    EXPECT_EQ(p.Units, Unit::Inch);
    EXPECT_EQ(p.PointsPerUnit, 72);
    EXPECT_EQ(p.PixelsPerUnit, 100);
    EXPECT_EQ(SpacingCaption(p, '.'), "Groove Spacing : 0.333 inch");
    EXPECT_EQ(SpacingCaption(p, ','), "Groove Spacing : 0,333 inch");
}

TEST(ReadParameters, OrderedRangesRoundingAndDerivations)
{
    Entries e = InitialEntries();
    e.MinHeight.SetValue(0.8f);
    e.MaxHeight.SetValue(0.35f);
    e.MinCycleWidth.SetValue(8);
    e.MaxCycleWidth.SetValue(4);
    e.WobbleAmplitude.Text = "12.5";
    e.ThreeLayers = false;
    e.CycleHeight.SetValue(0);
    DesignParameters p = ReadParameters(e);
    EXPECT_EQ(p.MinGrooveHeight, 0.3499999940395355);
    EXPECT_EQ(p.MaxGrooveHeight, 0.800000011920929);
    EXPECT_EQ(p.MinCycleWidth, 4);
    EXPECT_EQ(p.MaxCycleWidth, 8);
    EXPECT_EQ(p.WobbleAmpPercent, 12.5L);
    EXPECT_EQ(p.CycleHeightFactor, 0);
    EXPECT_EQ(SpacingCaption(p, '.'), "Groove Spacing : 0.500 inch");

    e.WobbleAmplitude.SetValue(50);
    EXPECT_NEAR(double(ReadParameters(e).WobbleAmplitude), 0.4, 1e-7);

    e.GrooveSets.Text = "2.5";
    EXPECT_EQ(ReadParameters(e).GrooveSets, 2);
    e.GrooveSets.Text = "3.5";
    EXPECT_EQ(ReadParameters(e).GrooveSets, 4);
}

TEST(UnitScales, NearestExtendedConstants)
{
    // 72 / 25.4 rounds 25.4 first and lands one unit in the last place off.
    EXPECT_NE(kPointsPerMM, 72.0L / 25.4L);
    EXPECT_EQ(kPointsPerMM, 720.0L / 254.0L);
    EXPECT_NEAR(double(kPointsPerMM), 2.834645669291338583, 1e-15);
    EXPECT_NEAR(double(kPixelsPerMM), 3.937007874015748032, 1e-15);
    EXPECT_NEAR(double(kInchPerMM), 0.03937007874015748031, 1e-17);
    Entries e = InitialEntries();
    e.Millimetres = true;
    const DesignParameters p = ReadParameters(e);
    EXPECT_EQ(p.PointsPerUnit, kPointsPerMM);
    EXPECT_EQ(p.PixelsPerUnit, kPixelsPerMM);
    EXPECT_EQ(p.Units, Unit::Millimetre);
}

TEST(UnitSwitch, InchToMillimetreAndBack)
{
    Entries e = InitialEntries();
    ConvertLengthEntries(e, true);
    EXPECT_EQ(e.PanelWidth.Text, "609.600");
    EXPECT_EQ(e.PanelHeight.Text, "609.600");
    EXPECT_EQ(e.BorderX.Text, "25.400");
    EXPECT_EQ(e.MinCycleWidth.Text, "101.6");
    EXPECT_EQ(e.MaxCycleWidth.Text, "203.2");
    EXPECT_EQ(e.MinHeight.Text, "8.890");
    EXPECT_EQ(e.MaxHeight.Text, "20.320");
    EXPECT_EQ(e.GrooveSets.Text, "24"); // counts and percentages stay
    ConvertLengthEntries(e, false);
    EXPECT_EQ(e.PanelWidth.Text, "24.000");
    EXPECT_EQ(e.BorderX.Text, "1.000");
    EXPECT_EQ(e.MinCycleWidth.Text, "4.0");
    EXPECT_EQ(e.MaxCycleWidth.Text, "8.0");
    EXPECT_EQ(e.MinHeight.Text, "0.350");
    EXPECT_EQ(e.MaxHeight.Text, "0.800");
}

TEST(UnitSwitch, MillimetreToInchAndBackAndRangeLimits)
{
    struct Case {
        FloatEntry Entries::*entry;
        float mm;
        const char* inch;
        const char* back;
    } cases[] = {
        {&Entries::PanelWidth, 500, "19.685", "499.999"},
        {&Entries::BorderX, 20, "0.787", "19.990"},
        {&Entries::MinCycleWidth, 100, "3.9", "99.1"},
        {&Entries::BorderX, 10, "0.500", "12.700"},      // 0.394 held as the minimum
        {&Entries::MinHeight, 2, "0.100", "2.540"},  // 0.079 held as the minimum
    };
    for (const Case& c : cases) {
        Entries e = InitialEntries();
        e.Millimetres = true;
        (e.*c.entry).SetValue(c.mm);
        ConvertLengthEntries(e, false);
        EXPECT_EQ((e.*c.entry).Text, c.inch);
        ConvertLengthEntries(e, true);
        EXPECT_EQ((e.*c.entry).Text, c.back);
    }
    Entries e = InitialEntries();
    e.PanelWidth.SetValue(200);
    ConvertLengthEntries(e, true);
    EXPECT_EQ(e.PanelWidth.Text, "3000.000"); // 5080 mm is beyond the range
}

TEST(UnitSwitch, MetricStartup)
{
    Entries e = InitialEntries();
    ApplyMetricStartup(e);
    const DesignParameters p = ReadParameters(e);
    EXPECT_EQ(p.Units, Unit::Millimetre);
    EXPECT_EQ(p.PanelWidth, 500);
    EXPECT_EQ(p.BorderY, 20);
    EXPECT_EQ(p.MinCycleWidth, 100);
    EXPECT_EQ(p.MaxGrooveHeight, 20);
    EXPECT_EQ(p.GrooveSets, 22);
    EXPECT_EQ(e.Seed.Text, "200");
    EXPECT_EQ(SpacingCaption(p, '.'), "Groove Spacing : 7.576 mm");
}

TEST(FieldTable, OneEntryPerFieldAndTheOrdersTheFrontsRelyOn)
{
    // Every entry of the window once, under a unique key, with help text.
    std::set<std::string> keys;
    for (const Field& f : kFields) {
        EXPECT_TRUE(keys.insert(f.Key).second) << f.Key;
        EXPECT_GT(std::string(f.Help).size(), 20u) << f.Key;
        EXPECT_FALSE(std::string(f.Label).empty()) << f.Key;
        if (f.Kind == FieldKind::Number) {
            EXPECT_LE(f.Min, f.StartInch) << f.Key;
            EXPECT_LE(f.StartMM, f.Max) << f.Key;
        }
        EXPECT_EQ(FindField(f.Key), &f);
    }
    EXPECT_EQ(FindField("no-such-field"), nullptr);

    // The unit switch converts these eight first, in this order, then the
    // machining lengths and the overcut.
    std::vector<std::string> lengths;
    for (const Field* f : LengthFields()) lengths.push_back(f->Key);
    ASSERT_GE(lengths.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lengths.begin(), lengths.begin() + 8),
              (std::vector<std::string>{"panel-width", "panel-height", "border-x", "border-y", "min-cycle-width",
                                        "max-cycle-width", "min-height", "max-height"}));
    for (size_t i = 8; i < lengths.size(); ++i)
        EXPECT_TRUE(FindField(lengths[i])->Machining || FindField(lengths[i])->Output) << lengths[i];
    // The metric start-up sets the same eight and then the groove sets last,
    // so the window's last spacing refresh reads all nine new values.
    std::vector<std::string> metric;
    for (const Field* f : MetricStartupFields()) metric.push_back(f->Key);
    lengths.push_back("groove-sets");
    EXPECT_EQ(metric, lengths);

    // Tooltips name the unit of the current state and the range.
    EXPECT_EQ(FieldTooltip(*FindField("border-x"), true, ','),
              "Border left and right of the material; about 1-2x the cutter diameter. Range 0,5 to 1000 mm (the range "
              "holds in either unit).");
    EXPECT_EQ(FieldTooltip(*FindField("cycle-width"), false, '.'),
              "Spread of the cycle widths as a percentage of the mean cycle width. Range 0 to 100 %.");
}

// A setting is one row of the field table: every row, given a value other
// than its start, reaches each reader of the table. A design file keeps it,
// the equivalent command line names it (where it applies), and the layer
// it is for gets it: the draw's parameters, the machining settings, or the
// regions and the files' name. (The window's controls are made from the
// same rows: the window's tests find each.)
TEST(FieldTable, EveryRowReachesWhatReadsTheTable)
{
    const Entries start = InitialEntries('.');
    for (const Field& f : kFields) {
        if (f.Kind == FieldKind::Units) continue; // (the unit switch converts: its own tests)
        SCOPED_TRACE(f.Key);
        std::string other;
        switch (f.Kind) {
        case FieldKind::Number: other = ShortNumber(f.StartInch == f.Max ? f.Min : f.Max, '.'); break;
        case FieldKind::Switch: other = start.*f.Flag ? "no" : "yes"; break;
        case FieldKind::Choice: other = f.ChoiceKey((f.ChoiceOf(start) + 1) % f.ChoiceCount()); break;
        case FieldKind::Text: other = "Other"; break;
        case FieldKind::Units: break;
        }
        Entries changed = start;
        ASSERT_TRUE(EnterField(f, other, changed).Ok()) << other;

        Design d;
        d.Settings = changed;
        const DesignLoad back = ParseDesignFile(DesignFileText(d), '.');
        ASSERT_TRUE(back.Ok()) << back.Error();
        EXPECT_EQ(DesignFileText(back.Result), DesignFileText(d));
        EXPECT_NE(DesignFileText(d), DesignFileText(Design{start, d.Formats, {}}));

        // (The base name names files, not the design.)
        if ((f.Applies == nullptr || f.Applies(changed)) && f.Kind != FieldKind::Text) {
            EXPECT_NE(EquivalentCommandLine(changed, FormatSet()), EquivalentCommandLine(start, FormatSet()));
        }
        if (f.ShapesPattern()) {
            EXPECT_FALSE(ReadParameters(changed) == ReadParameters(start));
        }
        if (f.Machining) {
            EXPECT_FALSE(MachiningOf(changed) == MachiningOf(start));
        }
        if (f.Output) {
            EXPECT_TRUE(!(GeometryOf(changed) == GeometryOf(start)) || changed.BaseName != start.BaseName);
        }
    }
}
