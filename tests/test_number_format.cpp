#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "base/NumberFormat.h"

using namespace grovanta;

TEST(FormatFixed, RoundsHalfAwayFromZeroOnDecimalDigits)
{
    struct Case {
        long double v;
        int decimals, width;
        const char* expect;
    } cases[] = {
        {0.0625L, 3, 0, "0.063"},   {-0.0625L, 3, 0, "-0.063"}, {2.5L, 0, 0, "3"},
        {-2.5L, 0, 0, "-3"},        {0.25L, 1, 0, "0.3"},       {0.35L, 1, 0, "0.4"},
        {1800, 3, 5, "1800.000"},   {0, 3, 5, "0.000"},         {-1.5L, 3, 5, "-1.500"},
        {72, 9, 5, "72.000000000"}, {0.1L, 3, 5, "0.100"},      {1.0L / 3, 3, 4, "0.333"},
        {0.5L, 3, 7, "  0.500"},    {123456789.0L, 0, 0, "123456789"},
        {1e-30L, 3, 0, "0.000"},    {-0.0004L, 3, 0, "0.000"},  {-0.4L, 0, 0, "0"},
        {-0.0L, 3, 0, "0.000"},     {999.9995L, 3, 0, "1000.000"}, {9.5L, 0, 0, "10"},
        {1e20L, 1, 0, "100000000000000000000.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.v, c.decimals, c.width), c.expect) << double(c.v) << " d=" << c.decimals;
}

TEST(FormatFixed, TakesEighteenSignificantDigitsFirst)
{
    // 0.1249999999999999999 (19 nines region) becomes 0.125 at 18 digits, so
    // two decimals give 0.13 where exact rounding would give 0.12.
    const long double v = 0.12499999999999999999L;
    EXPECT_EQ(FormatFixed(v, 2), "0.13");
    // The double nearest 2.675 lies below it and keeps doing so at 18 digits.
    EXPECT_EQ(FormatFixed(2.675, 2), "2.67");
    // Single-precision values as the entry fields hold them.
    EXPECT_EQ(FormatFixed(0.35f, 3), "0.350");
    EXPECT_EQ(FormatFixed(0.3499999940395355L, 17), "0.34999999403953550");
}

TEST(FormatFixed, SeparatorAndLocaleIndependence)
{
    EXPECT_EQ(FormatFixed(2.5L, 3, 0, ','), "2,500");
    EXPECT_EQ(FormatFixed(-0.0625L, 3, 0, ','), "-0,063");
    // The process locale never leaks into the helper.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(FormatFixed(2.5L, 3), "2.500");
        EXPECT_EQ(FormatFixed(1e-25L, 30), "0.000000000000000000000000100000");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FormatFixed, AgreesWithExactPrintfAwayFromTies)
{
    // Away from ties, half-away and the C library's exact rounding agree; a
    // sweep over many magnitudes checks the digit generation.
    unsigned s = 12345;
    for (int i = 0; i < 20000; ++i) {
        s = s * 1103515245u + 12345u;
        const long double v = (static_cast<long double>(s) / 4294967296.0L - 0.5L) *
                              std::pow(10.0L, static_cast<int>(s % 14) - 4);
        char ref[128];
        std::snprintf(ref, sizeof ref, "%.3Lf", v);
        const std::string mine = FormatFixed(v, 3);
        // Skip values within 1e-12 of a tie.
        const long double scaled = std::fabs(v) * 1000;
        if (std::fabs(scaled - std::floor(scaled) - 0.5L) < 1e-6L) continue;
        std::string r = ref;
        if (r == "-0.000") r = "0.000";
        EXPECT_EQ(mine, r) << double(v);
    }
}

TEST(FormatFixed, TinyAndHugeMagnitudes)
{
    // Below 1e-9 the digits come from the long fraction walk; compare with
    // the C library where 18 digits cannot matter (9 significant shown).
    unsigned s = 777;
    for (int i = 0; i < 5000; ++i) {
        s = s * 1103515245u + 12345u;
        const int k = static_cast<int>(s % 6);
        const long double v = (static_cast<long double>(s) / 4294967296.0L + 0.1L) * std::pow(10.0L, -10 - k);
        const int decimals = 19 + k; // at most 9 significant digits shown
        char ref[128];
        std::snprintf(ref, sizeof ref, "%.*Lf", decimals, v);
        EXPECT_EQ(FormatFixed(v, decimals), ref) << double(v);
    }
    // Beyond 2^64 only 18 digits survive, the rest are zeros.
    EXPECT_EQ(FormatFixed(std::ldexp(1.0L, 70), 0), "1180591620717411300000");
    EXPECT_EQ(FormatFixed(-std::ldexp(1.0L, 70), 1), "-1180591620717411300000.0");
    EXPECT_EQ(FormatFixed(1e300L, 0), "1" + std::string(300, '0'));
    EXPECT_EQ(FormatFixed(1e-300L, 3), "0.000");
    EXPECT_EQ(FormatFixed(-1e-300L, 3), "0.000");
}

TEST(FormatInt, PadsOnTheLeft)
{
    EXPECT_EQ(FormatInt(0, 5), "    0");
    EXPECT_EQ(FormatInt(-12, 5), "  -12");
    EXPECT_EQ(FormatInt(123456, 5), "123456");
    EXPECT_EQ(FormatInt(-2147483647LL - 1, 0), "-2147483648");
}

TEST(RealFormat, ParsesThePlaceholderAndLiterals)
{
    RealFormat f = ParseRealFormat("%.3f");
    ASSERT_TRUE(f.valid);
    EXPECT_EQ(f.decimals, 3);
    EXPECT_EQ(ApplyRealFormat(ParseRealFormat("%4.3f"), 0.5L, '.'), "0.500");
    EXPECT_EQ(ApplyRealFormat(ParseRealFormat("%.0f %%"), 12.5L, '.'), "13 %");
    EXPECT_EQ(ApplyRealFormat(ParseRealFormat("%7.1f"), 3.25L, ','), "    3,3");
    EXPECT_FALSE(ParseRealFormat("%d").valid);
    EXPECT_FALSE(ParseRealFormat("%.3f%.3f").valid);
    EXPECT_FALSE(ParseRealFormat("abc").valid);
}
