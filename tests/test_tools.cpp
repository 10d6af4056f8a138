// The tool library: the starter library's tools fill the fields, options
// after --tool win, and hostile libraries are refused with nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/FieldInput.h"
#include "model/Fields.h"
#include "model/ToolLibrary.h"
#include "tests/CliWords.h"
#include "tests/TestUtil.h"

using namespace grovanta;
namespace fs = std::filesystem;

TEST(ToolLibrary, EveryStarterToolFillsTheFieldsInEitherUnit)
{
    const ToolLibrary lib = StarterLibrary();
    ASSERT_GE(lib.Tools.size(), 5u);
    for (const LibraryTool& t : lib.Tools) {
        SCOPED_TRACE(t.Name);
        EXPECT_FALSE(t.Source.empty()) << "where its figures come from";
        for (size_t m = 0; m < kMaterialCount; ++m) {
            ASSERT_TRUE(t.Feeds[m].Given) << MaterialKeys()[m];
            EXPECT_GT(t.Feeds[m].Feed, t.Feeds[m].Plunge);
        }
        for (const bool mm : {false, true}) {
            Entries e = InitialEntries('.');
            if (mm) ApplyMetricStartup(e);
            std::vector<std::string> warnings;
            ASSERT_TRUE(ApplyTool(t, lib.Units, Material::Softwood, e, warnings).Ok());
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            const double scale = mm ? 25.4 : 1;
            EXPECT_EQ(e.ToolShape, t.Shape);
            EXPECT_NEAR(e.ToolDiameter.Value(), t.Diameter * scale, 1e-3 * scale);
            EXPECT_NEAR(e.Feed.Value(), t.Feeds[size_t(Material::Softwood)].Feed * scale, 0.1 * scale);
            EXPECT_NEAR(e.Plunge.Value(), t.Feeds[size_t(Material::Softwood)].Plunge * scale, 0.1 * scale);
            EXPECT_EQ(e.Spindle.Value(), float(t.Feeds[size_t(Material::Softwood)].Spindle));
            EXPECT_EQ(e.Flutes.IntValue(), t.Flutes);
            if (t.Shape == ToolShape::VBit) EXPECT_EQ(e.VbitAngle.Value(), float(t.VbitAngle));
        }
    }
}

TEST(ToolLibrary, ToolsComeBeforeTheOptionsAndHostileLibrariesAreRefused)
{
    // The options after --tool change what it filled; the material picks the feeds.
    const CliParse p = ParseCli({"grovanta-cli", "--tool", "1/4 in 2-flute spiral end mill", "--material", "mdf",
                                 "--spindle", "16000"},
                                '.');
    ASSERT_TRUE(p.Ok()) << p.Error();
    EXPECT_EQ(p.request.entries.ToolShape, ToolShape::Flat);
    EXPECT_EQ(p.request.entries.Feed.Value(), 430.0f);
    EXPECT_EQ(p.request.entries.Spindle.Value(), 16000.0f);
    const CliParse before = ParseCli({"grovanta-cli", "--feed", "100", "--tool", "1 in ball-nose"}, '.');
    ASSERT_TRUE(before.Ok()) << before.Error();
    EXPECT_EQ(before.request.entries.Feed.Value(), 100.0f) << "an option wins wherever it stands";

    const std::string tool = R"({"name": "t", "shape": "flat", "diameter": 0.25, "feeds": {"hardwood": {"feed": 100, "plunge": 30, "spindle": 18000}}})";
    auto library = [](const std::string& tools) {
        return std::string(R"({"format": "grovanta-tools", "version": 1, "unit": "inch", "tools": [)") + tools + "]}";
    };
    const struct {
        std::string text, args;
        const char* says;
    } cases[] = {
        {"not json", "--tool t", "not a JSON object"},
        {R"({"format": "other"})", "--tool t", "its \"format\" is not \"grovanta-tools\""},
        {R"({"format": "grovanta-tools", "version": 2, "unit": "inch", "tools": []})", "--tool t", "version 1"},
        {R"({"format": "grovanta-tools", "version": 1, "unit": "cubit", "tools": []})", "--tool t", "\"inch\" or \"mm\""},
        {library(""), "--tool t", "no \"tools\" list"},
        {library(tool + "," + tool), "--tool t", "tool 2 (\"t\"): a second tool of that name"},
        {library(R"({"name": "t", "shape": "router", "diameter": 0.25})"), "--tool t", "the shape is \"ball\", \"vbit\" or \"flat\""},
        {library(R"({"name": "t", "shape": "flat", "diameter": -1})"), "--tool t", "\"diameter\" is not a number from 0"},
        {library(R"({"name": "t", "shape": "flat"})"), "--tool t", "has no \"diameter\""},
        {library(R"({"name": "t", "shape": "flat", "diameter": 0.25, "feeds": {"oak": {}}})"), "--tool t", "\"oak\" is no material"},
        {library(tool), "--tool t --material mdf", "the tool \"t\" has no feeds for mdf"},
        {library(tool), "--tool u", "the library has no tool \"u\"; its tools: \"t\""},
        {library(tool), "--tool t --material oak", "\"oak\" is not one of hardwood, softwood, mdf, plastic"},
    };
    testutil::TempDir dir("grovanta_tools");
    for (const auto& c : cases) {
        testutil::WriteFile(dir.path / "tools.json", c.text);
        fs::remove_all(dir.path / "out");
        const testutil::ProcessResult r =
            testutil::RunCli("--tool-library tools.json " + c.args + " --out out", dir.path);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
        EXPECT_TRUE(!fs::exists(dir.path / "out") || fs::is_empty(dir.path / "out")) << c.says;
    }
    // A good one: its tool's programs.
    testutil::WriteFile(dir.path / "tools.json", library(tool));
    const testutil::ProcessResult ok = testutil::RunCli(
        "--tool-library tools.json --tool t --strategy pocket --groove-sets 3 --formats gcode --out out", dir.path);
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(testutil::ReadFile(dir.path / "out" / "SaveFile_L1.nc").find("(tool: 0.2500 in end mill"), std::string::npos);
}
