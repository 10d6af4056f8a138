// Designs that can be kept: the design file, reopening the report of an
// earlier save, and what a bad file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "model/Design.h"
#include "engine/Draw.h"
#include "model/Fields.h"
#include "model/Translate.h"
#include "writers/FileSet.h"
#include "tests/TestUtil.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

// Draws the design, saves it and returns the bytes of each file under its name without the base,
// so R_L1.EPS is found as "_L1.EPS". Drawing has to come first, because it fills the report that
// is saved along with the layers. The folder should be fresh, as older files with the same base
// would be picked up too. EXPECT is used because ASSERT cannot stand in a function that returns a
// value.
std::map<std::string, std::string> SaveAll(const Entries& e, const testutil::TempDir& dir, const std::string& base)
{
    // One drawing serves all calls, so anything left over from an earlier design would show as a
    // difference in the bytes.
    static Drawing d;
    const DesignParameters p = DrawDesign(d, e, '.');
    EXPECT_TRUE(SaveFileSet(d, d.Report, dir.Prefix(), base, p.ThreeLayers).Ok());
    std::map<std::string, std::string> files;
    for (const auto& f : fs::directory_iterator(dir.path))
        if (f.path().filename().string().rfind(base, 0) == 0)
            files[f.path().filename().string().substr(base.size())] = testutil::ReadFile(f.path());
    return files;
}

// Turns the entries into key and text pairs, so that two designs compare in one EXPECT_EQ and a
// failure shows which field differs. It walks the field table, so a field added there is compared
// without a change here.
std::map<std::string, std::string> Texts(const Entries& e)
{
    std::map<std::string, std::string> m;
    for (const Field& f : kFields) switch (f.Kind) {
        case FieldKind::Number: m[f.Key] = (e.*f.Entry).Text; break;
        case FieldKind::Switch:
        case FieldKind::Units: m[f.Key] = e.*f.Flag ? "1" : "0"; break;
        case FieldKind::Choice: m[f.Key] = f.ChoiceKey(f.ChoiceOf(e)); break;
        case FieldKind::Text: m[f.Key] = e.*f.Text; break;
        }
    return m;
}

// A design drawn at random over every field's range (kept to small pages
// so that many can be drawn).
Entries RandomEntries(std::mt19937& rng, bool mm)
{
    Entries e = StartDesign(mm, '.').Settings;
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    // The ranges below are in inches; a width of 2 to 30 becomes 50.8 to 762 in millimetres.
    const double unit = mm ? 25.4 : 1;
    // Values go in as text, the way a user types them, and so are rounded to what the field shows.
    // The report holds those rounded figures, and without this step it could not give the same
    // drawing again. Minimum and maximum are drawn separately, so a minimum above its maximum
    // occurs too.
    auto set = [&](FloatEntry& f, double v) { EnterNumber(f, std::to_string(v)); };
    set(e.PanelWidth, uniform(2, 30) * unit);
    set(e.PanelHeight, uniform(2, 30) * unit);
    set(e.BorderX, uniform(0.5, 3) * unit);
    set(e.BorderY, uniform(0.5, 3) * unit);
    set(e.GrooveSets, uniform(1, 30));
    set(e.MinCycleWidth, uniform(1, 10) * unit);
    set(e.MaxCycleWidth, uniform(1, 10) * unit);
    set(e.MinHeight, uniform(0.1, 2) * unit);
    set(e.MaxHeight, uniform(0.1, 2) * unit);
    set(e.Seed, uniform(100, 10000));
    set(e.WobblesPerLine, uniform(-20, 20));
    set(e.WobbleAmplitude, uniform(0, 100));
    set(e.CycleWidth, uniform(0, 100));
    set(e.CycleHeight, uniform(0, 100));
    set(e.GrooveXOffset, uniform(0, 100));
    // Pointers to members let one loop set all six switches, each by its own draw from the
    // generator.
    for (bool Entries::*flag : {&Entries::ThreeLayers, &Entries::ProgressiveWobbleShift, &Entries::SymmetricLeftRight,
                                &Entries::VariableHeights, &Entries::SymmetricTopBottom, &Entries::Evolutionary})
        e.*flag = rng() % 2 == 0;
    return e;
}

} // namespace

TEST(DesignFile, SaveOpenSaveGivesTheSameBytes)
{
    for (bool mm : {false, true}) {
        Design d = StartDesign(mm, '.');
        EnterNumber(d.Settings.PanelWidth, mm ? "612.5" : "20.25");
        EnterNumber(d.Settings.Seed, "4711");
        d.Settings.VariableHeights = true;
        // Both formats are moved away from the default of EPS and BMP, and the trim below away
        // from the page, so a value that was dropped on saving cannot come back right by chance.
        d.Formats.Set("svg", true);
        d.Formats.Set("bmp", false);
        d.Settings.Trim = TrimMode::Material;
        EnterNumber(d.Settings.Overcut, "0.125");
        d.Settings.BaseName = "Door 3";
        testutil::TempDir dir("grovanta_design");
        const std::string path = (dir.path / "door.grovanta").string();
        const Status saved = SaveDesign(d, path);
        ASSERT_TRUE(saved) << saved.Error();
        const DesignLoad back = LoadDesign(path, '.');
        ASSERT_TRUE(back.Ok()) << back.Error();
        EXPECT_TRUE(back.Warnings.empty());
        EXPECT_EQ(Texts(back.Result.Settings), Texts(d.Settings));
        EXPECT_EQ(back.Result.Settings.BaseName, "Door 3");
        // The formats are not part of the settings compared above; writing the loaded design out
        // again and comparing the bytes covers them as well.
        EXPECT_EQ(DesignFileText(back.Result), testutil::ReadFile(path));
        // The same design draws the same files.
        testutil::TempDir a("grovanta_design"), b("grovanta_design");
        // Both saves use the base name X, so they need folders of their own.
        EXPECT_EQ(SaveAll(d.Settings, a, "X"), SaveAll(back.Result.Settings, b, "X"));
    }
}

TEST(DesignFile, ACommaLocaleFileReadsAnywhere)
{
    Design d = StartDesign(false, ',');
    EnterNumber(d.Settings.MinHeight, "0,375");
    // The file is written with a point whatever the separator of the design, which is what lets it
    // move between machines. Each reader then shows the value with its own separator: 0.375 or
    // 0,375.
    const std::string text = DesignFileText(d);
    EXPECT_NE(text.find("\"min-height\": \"0.375\""), std::string::npos) << text;
    const DesignLoad point = ParseDesignFile(text, '.'), comma = ParseDesignFile(text, ',');
    ASSERT_TRUE(point.Ok() && comma.Ok());
    EXPECT_EQ(point.Result.Settings.MinHeight.Text, "0.375");
    EXPECT_EQ(comma.Result.Settings.MinHeight.Text, "0,375");
}

TEST(DesignFile, MissingKeysKeepTheStartUnknownOnesWarn)
{
    const DesignLoad r = ParseDesignFile(R"({"format": "grovanta-design", "version": 1, "units": "mm",
        "fields": {"seed": "300", "colour": "red"}, "made-by": "hand", "output": {"basename": "P", "speed": 3}})",
                                         '.');
    ASSERT_TRUE(r.Ok()) << r.Error();
    EXPECT_EQ(r.Result.Settings.Seed.Text, "300");
    EXPECT_EQ(r.Result.Settings.PanelWidth.Text, "500.000"); // the metric start value
    EXPECT_TRUE(r.Result.Settings.Millimetres);
    EXPECT_EQ(r.Result.Settings.BaseName, "P");
    // The order follows the reader's checks and not the text: "made-by" stands after the fields in
    // the file but is reported first, then the unknown field, then the unknown output key.
    ASSERT_EQ(r.Warnings.size(), 3u);
    EXPECT_NE(r.Warnings[0].find("made-by"), std::string::npos);
    EXPECT_NE(r.Warnings[1].find("colour"), std::string::npos);
    EXPECT_NE(r.Warnings[2].find("speed"), std::string::npos);
}

TEST(DesignFile, BadFilesSayWhatIsWrong)
{
    // A complete, valid design; its first half serves below as a file cut short.
    const std::string good = DesignFileText(StartDesign(false, '.'));
    // Each row pairs a broken file with a part of the message that has to point at the fault. The
    // types are strict in both directions: the version must be a number, so "1" is refused, while
    // a field's number must be a text, so 24 is refused.
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {good.substr(0, good.size() / 2), "not a design file"},
        {"", "not a design file"},
        {"5E5005223153", "not a design file"}, // a number beyond any range (found by fuzzing)
        {"[1, 2]", "no JSON object"},
        {R"({"format": "other", "version": 1})", "\"format\""},
        {R"({"format": "grovanta-design", "version": 2})", "version 2 is not known"},
        {R"({"format": "grovanta-design", "version": "1"})", "\"version\""},
        {R"({"format": "grovanta-design", "version": 1, "units": "cm"})", "\"units\""},
        {R"({"format": "grovanta-design", "version": 1, "fields": {"panel-width": 24}})", "\"panel-width\" must be a text"},
        {R"({"format": "grovanta-design", "version": 1, "fields": {"panel-width": "wide"}})",
         "field \"panel-width\": \"wide\" is not a number"},
        {R"({"format": "grovanta-design", "version": 1, "fields": {"three-layers": "yes"}})", "\"three-layers\""},
        {R"({"format": "grovanta-design", "version": 1, "fields": []})", "\"fields\""},
        {R"({"format": "grovanta-design", "version": 1, "output": {"trim": "edge"}})", "\"trim\""},
        {R"({"format": "grovanta-design", "version": 1, "output": {"formats": ["eps", "pdf"]}})", "\"pdf\""},
        {R"({"format": "grovanta-design", "version": 1, "output": {"basename": "a/b"}})", "path separator"},
        {R"({"format": "grovanta-design", "version": 1, "output": {"overcut": "-1"}})", "\"overcut\""},
    };
    for (const auto& c : cases) {
        const DesignLoad r = ParseDesignFile(c.text, '.');
        EXPECT_FALSE(r.Ok()) << c.text;
        EXPECT_NE(r.Error().find(c.says), std::string::npos) << c.text << " -> " << r.Error();
    }
    testutil::TempDir dir("grovanta_design");
    const DesignLoad none = LoadDesign((dir.path / "missing.grovanta").string(), '.');
    EXPECT_FALSE(none.Ok());
    // The message has to name the file that could not be read.
    EXPECT_NE(none.Error().find("missing.grovanta"), std::string::npos);
}

TEST(ReportReopen, RandomDesignsSaveAgainToTheSameBytes)
{
    // A fixed seed repeats the same run of designs, so the number printed with a failure leads
    // back to the same design on the same build.
    std::mt19937 rng(20261217);
    for (int i = 0; i < 40; ++i) {
        // Even turns are in inches and odd ones in millimetres, 20 designs of each.
        const bool mm = i % 2 == 1;
        const Entries e = RandomEntries(rng, mm);
        testutil::TempDir first("grovanta_reopen"), again("grovanta_reopen");
        const auto files = SaveAll(e, first, "R");
        const DesignLoad back = LoadDesign((first.path / "R.txt").string(), '.');
        ASSERT_TRUE(back.Ok()) << back.Error();
        EXPECT_EQ(back.Result.Settings.Millimetres, mm);
        const auto files2 = SaveAll(back.Result.Settings, again, "R");
        // The sizes must agree before the loop: at() throws when a suffix is missing, which would
        // end the test without naming the design.
        ASSERT_EQ(files.size(), files2.size()) << i;
        for (const auto& [suffix, bytes] : files) EXPECT_TRUE(bytes == files2.at(suffix)) << "design " << i << " " << suffix;
    }
}

TEST(ReportReopen, CommaReportsAndBrokenOnes)
{
    // A report written with a comma separator reads with either setting.
    static Drawing d;
    Entries e = InitialEntries(',');
    EnterNumber(e.MinHeight, "0,375");
    DrawDesign(d, e, ',');
    std::string text;
    // The lines are joined with CR LF here and with a bare LF in the helper below, so both line
    // endings are read.
    for (const std::string& l : d.Report) text += l + "\r\n";
    for (char sep : {'.', ','}) {
        const DesignLoad r = ParseReport(text, sep);
        ASSERT_TRUE(r.Ok()) << r.Error();
        // 0.375 is 3/8 and exact in a float, so equality holds without a tolerance.
        EXPECT_EQ(r.Result.Settings.MinHeight.Value(), 0.375f);
    }
    // Lines missing or spoiled: an error naming what is wrong.
    auto without = [&](const std::string& start) {
        std::string t;
        // Leaves out each line that begins with the given text. The match is at the very start, so
        // an indented line has to be named with its leading spaces, as "   Evolutionary" is.
        for (const std::string& l : d.Report)
            if (l.rfind(start, 0) != 0) t += l + "\n";
        return t;
    };
    EXPECT_NE(ParseReport(without("Random Seed"), '.').Error().find("Random Seed"), std::string::npos);
    EXPECT_NE(ParseReport(without("Panel Parameters"), '.').Error().find("unit system"), std::string::npos);
    EXPECT_NE(ParseReport(without("   Evolutionary"), '.').Error().find("evolutionary"), std::string::npos);
    std::string spoiled = text;
    // 14 is the length of the text replaced, two numbers of six characters and two spaces. If the
    // report ever printed the size differently, find would give npos and replace would throw, so
    // the test cannot pass on an unspoiled report.
    spoiled.replace(spoiled.find("24,000  24,000"), 14, "24,000  wide");
    EXPECT_NE(ParseReport(spoiled, '.').Error().find("panel size"), std::string::npos);
}

TEST(BaseName, WhatCanNameTheFilesOfASet)
{
    EXPECT_TRUE(CheckBaseName("Door 3.v2").Ok());
    EXPECT_NE(CheckBaseName("").Error().find("empty"), std::string::npos);
    EXPECT_NE(CheckBaseName("a/b").Error().find("path separator"), std::string::npos);
    EXPECT_NE(CheckBaseName("a\nb").Error().find("control character"), std::string::npos);
    EXPECT_NE(CheckBaseName("a\x1b[2Jb").Error().find("control character"), std::string::npos);
    // A report of that name would be the cut list of layout "S".
    EXPECT_NE(CheckBaseName("S_Layout").Error().find("cut list"), std::string::npos);
    // The ending is compared without regard to case, so a spelling that differs just in capitals
    // is refused too.
    EXPECT_FALSE(CheckBaseName("s_LAYOUT").Ok());
    // The underscore is part of the reserved ending, and the ending has to close the name; so
    // Layout alone and S_Layouts are both accepted.
    EXPECT_TRUE(CheckBaseName("Layout").Ok());
    EXPECT_TRUE(CheckBaseName("S_Layouts").Ok());
}
