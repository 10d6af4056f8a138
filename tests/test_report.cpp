/*
 * Pins the text of the parameter report and the notes line by line. Parameters reach the report
 * from the initial entries through ReadParameters, either untouched, with fields overwritten
 * afterwards, or with the entries edited first. Lines are checked by position, so a line added or
 * dropped in the report shifts the indexes used here.
 */
#include <gtest/gtest.h>

#include "model/Entries.h"
#include "model/Translate.h"
#include "engine/Report.h"

using namespace grovanta;

namespace {
DesignParameters Defaults() { return ReadParameters(InitialEntries()); }
const char* kWarnMin = " **** PROBABLE PROBLEM *** Minimum Groove Height is LESS than Groove Space";
const char* kWarnMax = " **** PROBABLE PROBLEM *** Maximum Groove Height is GREATER than 3x Groove Space";
} // namespace

TEST(ParameterReport, DefaultLines)
{
    const DesignParameters p = Defaults();
    const auto r = ParameterReport(p, '.');
    // The whole vector is compared, so the trailing blanks and the single-space separator lines
    // count too. No warning appears: 0.350 is above the spacing of 0.333, and 0.800 is below three
    // times it.
    const std::vector<std::string> expect = {
        "Random Seed : 200",
        " ",
        "Panel Parameters < all in inch >",
        "   Panel Width, Height : 24.000  24.000 ",
        "   L/R and T/B Borders : 1.000  1.000 ",
        "   Groove Sets : 24 <this gives Groove Space = 0.333 inch>",
        "   Three Layers is CHECKED",
        " ",
        "Groove Parameters < all in inch >",
        "   Minimum & Maximum Groove Height : 0.350  0.800",
        "   Minimum & Maximum Cycle Widths : 4.000   8.000",
        " ",
        "Wobble Controls",
        "   Wobble Amplitude : 0 % of Maximum Groove Height",
        "   Wobbles per Line : 0 ",
        "   Progressive Wobble Shift is UN-CHECKED",
        " ",
        "Groove Shape Controls",
        "   Left / Right Symmetric is CHECKED",
        "   Top Bottom Symmetric is CHECKED",
        "   Variable Heights is UN-CHECKED",
        "   Evolutionary is CHECKED",
        " ",
        "   Cycle Width : 20 %",
        "   Cycle Height : 20 %",
        "   Groove X Offset : 20 %",
        " ",
    };
    EXPECT_EQ(r, expect);
}

TEST(ParameterReport, WarningsAtAndAroundThresholds)
{
    struct Case {
        double minH, maxH, spacing;
        bool warnMin, warnMax;
    } cases[] = {
        {0.5, 1.5, 0.5, false, false},     // equal values: no warnings
        {0.4999, 1.5, 0.5, true, false},   // just below the spacing
        {0.5, 1.5001, 0.5, false, true},   // just above three spacings
        {0.1, 2.0, 0.5, true, true},       // both, in table order
        {0.6, 1.4, 0.5, false, false},
    };
    for (const Case& c : cases) {
        DesignParameters p = Defaults();
        // Set after the translation, so the spacing is the case's own value and not one worked out
        // from the groove sets.
        p.MinGrooveHeight = c.minH;
        p.MaxGrooveHeight = c.maxH;
        p.GrooveSpacing = c.spacing;
        const auto r = ParameterReport(p, '.');
        // Each true flag adds one to the 27 lines of a report without warnings.
        EXPECT_EQ(r.size(), 27u + c.warnMin + c.warnMax);
        // Warnings go in after the cycle widths at index 10, pushing down the blank line that
        // otherwise stands at 11.
        size_t at = 11;
        if (c.warnMin) {
            EXPECT_EQ(r[at++], kWarnMin);
        }
        if (c.warnMax) {
            EXPECT_EQ(r[at++], kWarnMax);
        }
        EXPECT_EQ(r[at], " ");
    }
}

TEST(ParameterReport, SeparatorRoundingAndFlags)
{
    Entries e = InitialEntries();
    e.WobbleAmplitude.Text = "12.5";
    e.WobblesPerLine.SetValue(-7);
    // Two layers widen the spacing from 0.333 to 0.500, which puts the minimum height of 0.350
    // below it and brings in one warning.
    e.ThreeLayers = false;
    e.ProgressiveWobbleShift = true;
    e.Millimetres = true;
    const auto r = ParameterReport(ReadParameters(e), ',');
    EXPECT_EQ(r[2], "Panel Parameters < all in mm >");
    EXPECT_EQ(r[3], "   Panel Width, Height : 24,000  24,000 ");
    EXPECT_EQ(r[5], "   Groove Sets : 24 <this gives Groove Space = 0,500 mm>");
    EXPECT_EQ(r[6], "   Three Layers is UN-CHECKED");
    // That warning moves this line from index 13 to 14. The half in 12.5 rounds up to 13.
    EXPECT_EQ(r[14], "   Wobble Amplitude : 13 % of Maximum Groove Height");
    EXPECT_EQ(r[15], "   Wobbles per Line : -7 ");
    EXPECT_EQ(r[16], "   Progressive Wobble Shift is CHECKED");
}

TEST(NotesText, EighteenLines)
{
    const auto n = NotesText();
    // Stops the test here on a wrong count, since the checks below index up to 17.
    ASSERT_EQ(n.size(), 18u);
    EXPECT_EQ(n[2], std::string(94, '-'));
    EXPECT_EQ(n[7], "");
    EXPECT_EQ(n[17], "12) Save All Files will erase existing files without warning");
}
