// Under a comma-decimal locale the documents keep the point, while the
// texts shown to the user take the separator they are given.
#include <gtest/gtest.h>

#include <clocale>

#include "engine/Draw.h"
#include "tests/DrawTestUtil.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "base/NumberFormat.h"
#include "tests/TestUtil.h"

using namespace grovanta;

namespace {
struct GermanLocale {
    std::string saved;
    bool ok;
    GermanLocale() : saved(std::setlocale(LC_ALL, nullptr)), ok(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {}
    ~GermanLocale() { std::setlocale(LC_ALL, saved.c_str()); }
};
} // namespace

TEST(Locale, CommaLocaleKeepsPointsInDocuments)
{
    GermanLocale de;
    if (!de.ok) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    static Drawing d;
    Entries e = InitialEntries(',');
    e.MinHeight.Text = "0,35";
    e.WobbleAmplitude.Text = "12,5";
    const DesignParameters p = DrawDesign(d, e, ',');
    EXPECT_EQ(p.MinGrooveHeight, double(0.35f));
    EXPECT_EQ(d.Report[3], "   Panel Width, Height : 24,000  24,000 ");
    EXPECT_EQ(d.Report[13], "   Wobble Amplitude : 13 % of Maximum Groove Height");
    EXPECT_EQ(SpacingCaption(p, ','), "Groove Spacing : 0,333 inch");
    EXPECT_EQ(testutil::FirstLineWithComma(EpsDocumentText(d.Grooves, kAllLayers)), "");
    EXPECT_EQ(DocLines(d, kAllLayers)[13], " 0.000  0.000  25.000  25.000 rectclip ");
    // Entry texts: the comma converts, the point does not.
    e.MinHeight.Text = "2,5";
    EXPECT_EQ(e.MinHeight.Value(), 2.5f);
    e.MinHeight.Text = "2.5";
    EXPECT_EQ(e.MinHeight.Value(), 0.1f); // unconvertible: the minimum
    EXPECT_EQ(FormatFixed(2.5L, 3), "2.500");
}
