/*
 * Checks a number field kept as text: the text is converted and clamped to the limits when read,
 * and formatted again when written. Value and IntValue work from the current Text, so tests assign
 * it directly, as typing would; SetValue and the steps report whether it changed. Convert and
 * AcceptChar take the decimal separator as an argument, so a comma locale is tested without
 * switching the process's own.
 */
#include <gtest/gtest.h>

#include "model/FloatEntry.h"

using namespace grovanta;

namespace {
// Text is not touched here: it stays at a new entry's "0.0", even below min, until the test sets
// it.
FloatEntry Entry(const char* format, float min, float max)
{
    FloatEntry f;
    f.SetFormatStr(format);
    f.MinValue = min;
    f.MaxValue = max;
    return f;
}
} // namespace

TEST(FloatEntry, CreatedUnlimited)
{
    FloatEntry f;
    EXPECT_EQ(f.Text, "0.0");
    EXPECT_EQ(f.FormatStr(), "%.3f");
    f.Text = "123456.5";
    EXPECT_EQ(f.Value(), 123456.5f);
    f.Text = "-1e30";
    EXPECT_EQ(f.Value(), -1e30f);
    // Text that does not convert reads as MinValue, here 0.
    f.Text = "abc";
    EXPECT_EQ(f.Value(), 0);
}

TEST(FloatEntry, ConversionGrammar)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"2.5", true, 2.5},   {"  -2.5  ", true, -2.5}, {"+3", true, 3},   {".5", true, 0.5},
        {"5.", true, 5},      {".", true, 0},           {"1e3", true, 1000}, {"1E-2", true, 0.01},
        {"1e+2", true, 100},  {"", false, 0},           {"-", false, 0},   {"+", false, 0},
        {"1e", false, 0},     {"1.2.3", false, 0},      {"2,5", false, 0}, {"1 2", false, 0},
        {"abc", false, 0},    {"e5", false, 0},         {"0x10", false, 0}, {"\t1", false, 0},
        {"1e400", false, 0},  {"4e38", false, 0},       {"--1", false, 0}, {"inf", false, 0},
    };
    for (const Case& c : cases) {
        // Matching 0.01 exactly takes more than float precision in the result, yet the range is a
        // float's: 4e38 fits a double but exceeds the float maximum of about 3.4e38. Outer spaces
        // are skipped, a tab is not.
        const auto v = FloatEntry::Convert(c.text, '.');
        EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
        if (v && c.ok) {
            EXPECT_EQ(double(*v), c.value) << c.text;
        }
    }
    // A comma locale: the comma is the separator and the point is not.
    EXPECT_EQ(double(*FloatEntry::Convert("2,5", ',')), 2.5);
    EXPECT_FALSE(FloatEntry::Convert("2.5", ',').has_value());
}

TEST(FloatEntry, ReadingClampsButLeavesTheText)
{
    FloatEntry f = Entry("%.3f", 1, 3000);
    f.Text = "5000";
    EXPECT_EQ(f.Value(), 3000);
    EXPECT_EQ(f.Text, "5000");
    EXPECT_TRUE(f.SetValue(f.Value())); // the commit when the focus leaves
    EXPECT_EQ(f.Text, "3000.000");
    f.Text = "";
    EXPECT_EQ(f.Value(), 1); // unconvertible reads as MinValue
    // MinValue above MaxValue: below MinValue gives MinValue, all else MaxValue.
    FloatEntry g = Entry("%.3f", 5, 2);
    EXPECT_EQ(g.ClampValue(1), 5);
    EXPECT_EQ(g.ClampValue(3), 5);
    EXPECT_EQ(g.ClampValue(6), 2);
    EXPECT_EQ(g.ClampValue(9), 2);
}

TEST(FloatEntry, WritingFormatsAndReportsRealChangesOnly)
{
    FloatEntry f = Entry("%.0f", -20, 20);
    f.Text = "2.5";
    // Two roundings meet: IntValue takes halves to even, so 2.5 gives 2, while SetValue's text
    // takes them away from zero and becomes "3". Plain printf would write "2" here, and "-0" for
    // the -0.4 below.
    EXPECT_EQ(f.IntValue(), 2);
    EXPECT_TRUE(f.SetValue(f.Value()));
    EXPECT_EQ(f.Text, "3");
    EXPECT_EQ(f.IntValue(), 3);
    f.Text = "-0.4";
    f.SetValue(f.Value());
    EXPECT_EQ(f.Text, "0");
    EXPECT_FALSE(f.SetValue(0)); // same text: no change
    FloatEntry g = Entry("%.1f", 0, 1);
    g.SetValue(0.25f);
    EXPECT_EQ(g.Text, "0.3");
}

TEST(FloatEntry, IntValueHalvesToEven)
{
    // With both limits at 0 nothing is clamped, so 1e20 gets through and is held at the largest
    // int.
    FloatEntry f = Entry("%.1f", 0, 0);
    const std::pair<const char*, int> cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"0.5", 0},
                                                 {"1.5", 2}, {"2.6", 3}, {"1e20", 2147483647}};
    for (auto [text, expect] : cases) {
        f.Text = text;
        EXPECT_EQ(f.IntValue(), expect) << text;
    }
}

TEST(FloatEntry, Steps)
{
    FloatEntry f = Entry("%.3f", 1, 3000);
    f.SetValue(3000);
    // A step adds 1 to the value as read, then clamps: 3001 falls back to 3000, the text stays the
    // same and the result is false.
    EXPECT_FALSE(f.StepUp()); // at the limit nothing changes
    EXPECT_TRUE(f.StepDown());
    EXPECT_EQ(f.Text, "2999.000");
    f.Text = "junk";
    EXPECT_TRUE(f.StepUp()); // from MinValue
    EXPECT_EQ(f.Text, "2.000");
    FloatEntry s = Entry("%.0f", 100, 10000);
    s.SetValue(200);
    s.StepUp();
    EXPECT_EQ(s.IntValue(), 201);
}

TEST(AcceptChar, Table)
{
    // Characters are judged one at a time, so "1.2.3" can be typed and is left for Convert to
    // refuse. A typed space is refused although Convert would skip it at the ends.
    for (unsigned char c : std::string("+-0123456789Ee."))
        EXPECT_TRUE(AcceptChar(c, '.', true)) << c;
    for (unsigned char c : std::string("aZ ,/xX"))
        EXPECT_FALSE(AcceptChar(c, '.', true)) << c;
    EXPECT_TRUE(AcceptChar(',', ',', true));
    EXPECT_FALSE(AcceptChar('.', ',', true));
    EXPECT_FALSE(AcceptChar(13, '.', true)); // Enter always refused
    EXPECT_TRUE(AcceptChar(8, '.', true));   // Backspace
    EXPECT_TRUE(AcceptChar(3, '.', true));   // Ctrl+C
    // Editor disabled: only control characters other than Enter and Backspace.
    EXPECT_FALSE(AcceptChar('5', '.', false));
    EXPECT_FALSE(AcceptChar(8, '.', false));
    EXPECT_FALSE(AcceptChar(13, '.', false));
    EXPECT_TRUE(AcceptChar(3, '.', false));
}
