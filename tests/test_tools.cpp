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

// Applies each starter tool to fresh entries, once in inches and once in millimetres, and compares
// the fields with the tool's own figures.
TEST(ToolLibrary, EveryStarterToolFillsTheFieldsInEitherUnit)
{
    const ToolLibrary lib = StarterLibrary();
    ASSERT_GE(lib.Tools.size(), 5u);
    for (const LibraryTool& t : lib.Tools) {
        SCOPED_TRACE(t.Name);
        EXPECT_FALSE(t.Source.empty()) << "where its figures come from";
        // Each material must have feeds, so the softwood figures read below are present.
        for (size_t m = 0; m < kMaterialCount; ++m) {
            ASSERT_TRUE(t.Feeds[m].Given) << MaterialKeys()[m];
            EXPECT_GT(t.Feeds[m].Feed, t.Feeds[m].Plunge);
        }
        for (const bool mm : {false, true}) {
            // New entries on each pass keep one tool's values from hiding a field the next one
            // failed to fill.
            Entries e = InitialEntries('.');
            // The switch to metric comes before the tool, because the lengths and feeds are
            // expected in the unit the entries are then in.
            if (mm) ApplyMetricStartup(e);
            std::vector<std::string> warnings;
            ASSERT_TRUE(ApplyTool(t, lib.Units, Material::Softwood, e, warnings).Ok());
            // The streamed message is evaluated only when the check fails, so front() is not
            // reached on an empty list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            // Takes the library's figures to be in inches: a diameter of 0.25 must fill the metric
            // field with 6.35. The tolerances below grow with it.
            const double scale = mm ? 25.4 : 1;
            EXPECT_EQ(e.ToolShape, t.Shape);
            EXPECT_NEAR(e.ToolDiameter.Value(), t.Diameter * scale, 1e-3 * scale);
            EXPECT_NEAR(e.Feed.Value(), t.Feeds[size_t(Material::Softwood)].Feed * scale, 0.1 * scale);
            EXPECT_NEAR(e.Plunge.Value(), t.Feeds[size_t(Material::Softwood)].Plunge * scale, 0.1 * scale);
            // Spindle speed has no length in it, so it is not scaled and must match exactly, once
            // cast to the field's float.
            EXPECT_EQ(e.Spindle.Value(), float(t.Feeds[size_t(Material::Softwood)].Spindle));
            EXPECT_EQ(e.Flutes.IntValue(), t.Flutes);
            // The angle is compared for V-bits alone, as the other shapes don't use it here.
            if (t.Shape == ToolShape::VBit) {
                EXPECT_EQ(e.VbitAngle.Value(), float(t.VbitAngle));
            }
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
    // The feed is the tool's figure for mdf, which no option overrides, while the spindle speed on
    // the next line comes from the option.
    EXPECT_EQ(p.request.entries.Feed.Value(), 430.0f);
    EXPECT_EQ(p.request.entries.Spindle.Value(), 16000.0f);
    const CliParse before = ParseCli({"grovanta-cli", "--feed", "100", "--tool", "1 in ball-nose"}, '.');
    ASSERT_TRUE(before.Ok()) << before.Error();
    // --feed stands before --tool here, so a tool that was applied strictly in the order of the
    // words would have replaced the 100.
    EXPECT_EQ(before.request.entries.Feed.Value(), 100.0f) << "an option wins wherever it stands";

    // The smallest tool that is accepted, with feeds for hardwood alone; that is why the mdf case
    // below is refused.
    const std::string tool = R"({"name": "t", "shape": "flat", "diameter": 0.25, "feeds": {"hardwood": {"feed": 100, "plunge": 30, "spindle": 18000}}})";
    // Wraps tools in an otherwise valid library, so a refusal comes from the tools themselves. An
    // empty string leaves an empty list, which is refused too.
    auto library = [](const std::string& tools) {
        return std::string(R"({"format": "grovanta-tools", "version": 1, "unit": "inch", "tools": [)") + tools + "]}";
    };
    // Each says is a part of the error text that names the cause, so a case refused for another
    // reason fails. Tools are numbered from 1 in these messages: the repeated one is tool 2.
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
        // The cases share one folder, so output left by an earlier case would otherwise be blamed
        // on this one.
        fs::remove_all(dir.path / "out");
        const testutil::ProcessResult r =
            testutil::RunCli("--tool-library tools.json " + c.args + " --out out", dir.path);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
        // is_empty throws on a path that does not exist, so existence is tested first. A folder
        // that was made but left empty is accepted.
        EXPECT_TRUE(!fs::exists(dir.path / "out") || fs::is_empty(dir.path / "out")) << c.says;
    }
    // A good one: its tool's programs.
    testutil::WriteFile(dir.path / "tools.json", library(tool));
    // The accepted library shows that the refusals above come from their faults and not from the
    // way the library is passed.
    const testutil::ProcessResult ok = testutil::RunCli(
        "--tool-library tools.json --tool t --strategy pocket --groove-sets 3 --formats gcode --out out", dir.path);
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(testutil::ReadFile(dir.path / "out" / "SaveFile_L1.nc").find("(tool: 0.2500 in end mill"), std::string::npos);
}

// The starter library out as a LinuxCNC tool table and as FreeCAD's tool
// bits and library, read by readers of those formats' own rules, and read
// back as a library: the same tools (the others hold no feeds).
TEST(ToolLibrary, ALibraryGoesToLinuxCncAndFreeCadAndComesBack)
{
    testutil::TempDir dir("grovanta_tool_export");
    // Only the name differs between the two runs: shop.tbl gives a tool table, and Tools a folder
    // that holds Library and Bit.
    ASSERT_EQ(testutil::RunCli("--export-tools shop.tbl", dir.path).code, 0);
    ASSERT_EQ(testutil::RunCli("--export-tools Tools", dir.path).code, 0);
    // The script prints a line for each tool, marked tbl or fc, with the diameter in inches to
    // four decimals, so both formats can be checked against the same text. A failed assert, or a
    // bit whose diameter is not in mm, ends it with an error that the exit code shows.
    const char* const reader = R"PY(
import json, os, sys
# LinuxCNC: "T# P# ... D# ;remark" a tool; ";" lines comments; T and P required.
for line in open("shop.tbl"):
    body, _, remark = line.partition(";")
    words = {w[0].upper(): float(w[1:]) for w in body.split()}
    if not words: continue
    assert "T" in words and "P" in words, line
    print("tbl", int(words["T"]), "%.4f" % words["D"], remark.strip())
# FreeCAD: the library's tools by number, each bit in the Bit folder beside Library.
lib = json.load(open("Tools/Library/grovanta.fctl"))
assert lib["version"] == 1
for t in lib["tools"]:
    bit = json.load(open(os.path.join("Tools", "Bit", t["path"])))
    assert bit["version"] == 2
    p = bit["parameter"]
    d = float(p["Diameter"].split()[0]) / 25.4 if p["Diameter"].endswith(" mm") else None
    angle = p.get("CuttingEdgeAngle", "-").split()[0]
    print("fc", t["nr"], bit["shape-type"], "%.4f" % d, angle, bit["name"])
)PY";
    testutil::WriteFile(dir.path / "read.py", reader);
    const testutil::ProcessResult read = testutil::RunCommand("/usr/bin/python3 read.py", dir.path);
    ASSERT_EQ(read.code, 0) << read.err;
    const ToolLibrary lib = StarterLibrary();
    for (const LibraryTool& t : lib.Tools) {
        char diameter[32];
        // Four decimals, as the script prints them, since the lines are compared as text: 0.25
        // must read 0.2500.
        std::snprintf(diameter, sizeof diameter, "%.4f", t.Diameter);
        // The closing newline makes the name match to its end, so a longer name that begins alike
        // does not pass.
        EXPECT_NE(read.out.find("tbl " + std::to_string(t.Number) + " " + diameter + " " + t.Name + "\n"), std::string::npos)
            << t.Name << "\n" << read.out;
        const char* kind = t.Shape == ToolShape::Ball ? "Ballend" : t.Shape == ToolShape::VBit ? "VBit" : "Endmill";
        // The angle is built from whole degrees, so 90 is looked for as 90.0000; a V-bit with a
        // fraction of a degree would need another format here. The dash is what the script prints
        // for a bit without an angle.
        const std::string angle = t.Shape == ToolShape::VBit ? std::to_string(int(t.VbitAngle)) + ".0000" : "-";
        EXPECT_NE(read.out.find("fc " + std::to_string(t.Number) + " " + kind + " " + diameter + " " + angle + " " + t.Name),
                  std::string::npos)
            << t.Name << "\n" << read.out;
    }
    // Read back: the same tools, sizes and shapes (a table's tools are end mills).
    const Result<ToolLibrary> table = LoadToolLibrary((dir.path / "shop.tbl").string(), Unit::Inch);
    const Result<ToolLibrary> freecad = LoadToolLibrary((dir.path / "Tools" / "Library" / "grovanta.fctl").string());
    ASSERT_TRUE(table.Ok()) << table.Error();
    ASSERT_TRUE(freecad.Ok()) << freecad.Error();
    // Equal counts are asserted, not just expected, because the loop uses one index for all three
    // lists.
    ASSERT_EQ(table.Value().Tools.size(), lib.Tools.size());
    ASSERT_EQ(freecad.Value().Tools.size(), lib.Tools.size());
    for (size_t k = 0; k < lib.Tools.size(); ++k) {
        // Tools are paired by position, so both formats must also keep the library's order.
        const LibraryTool &t = lib.Tools[k], &a = table.Value().Tools[k], &b = freecad.Value().Tools[k];
        EXPECT_EQ(a.Name, t.Name);
        EXPECT_EQ(a.Number, t.Number);
        // The tolerance allows for sizes written with four decimals.
        EXPECT_NEAR(a.Diameter, t.Diameter, 1e-4);
        EXPECT_EQ(b.Name, t.Name);
        EXPECT_EQ(b.Shape, t.Shape);
        EXPECT_NEAR(b.Diameter / 25.4, t.Diameter, 1e-4) << "FreeCAD's in millimetres";
        if (t.Shape == ToolShape::VBit) {
            EXPECT_EQ(b.VbitAngle, t.VbitAngle);
        }
        EXPECT_FALSE(b.Feeds[0].Given);
    }
    // A FreeCAD bit that is no tool of ours, a table line without its P: said.
    testutil::WriteFile(dir.path / "drill.fctb", R"({"version": 2, "name": "d", "shape-type": "Drill", "parameter": {"Diameter": "3 mm"}})");
    testutil::WriteFile(dir.path / "bad.tbl", "T1 D6.35 ;no pocket\n");
    for (const auto& [file, says] : {std::pair{"drill.fctb", "a \"drill\" bit, which this program does not cut with"},
                                     {"bad.tbl", "line 1: a tool needs its T and its P"}}) {
        // Neither file offers a usable tool d, yet the error must be about the file's contents:
        // loading fails before the name is looked up.
        const testutil::ProcessResult r = testutil::RunCli(std::string("--tool-library ") + file + " --tool d", dir.path);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }
}

// --roughing-tool: a library end mill's diameter and feed for the material
// (in the design's unit), or a diameter; any other shape, or a name the
// library lacks, refused with nothing written.
TEST(ToolLibrary, TheRoughingToolIsALibraryEndMillOrADiameter)
{
    testutil::TempDir dir("grovanta_roughing_tool");
    // The first case takes its feed from the library's mdf figures. The second shows 0.25 in
    // converted to 6.350 mm for a metric design. The third names a bare diameter, which has no
    // library feed, and gives its own with --roughing-feed.
    const struct {
        const char* args;
        const char* header; // in NAME_L1_Rough.nc
    } taken[] = {
        {"--roughing-tool '1/2 in 2-flute spiral end mill' --material mdf", "tool T3, 0.5000 in end mill, feed 720.0"},
        {"--mm --roughing-tool '1/4 in 2-flute spiral end mill'", "tool T2, 6.350 mm end mill"},
        {"--roughing-tool 0.375 --roughing-feed 100", "tool T2, 0.3750 in end mill, feed 100.0"},
    };
    for (const auto& c : taken) {
        // Clears the last case's T_L1_Rough.nc, which has the same name and could otherwise be
        // read in place of a new one.
        fs::remove_all(dir.path / "out");
        const testutil::ProcessResult r =
            testutil::RunCli(std::string(c.args) + " --groove-sets 4 --formats gcode --basename T --out out", dir.path);
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
        const std::string program = testutil::ReadFile(dir.path / "out" / "T_L1_Rough.nc");
        EXPECT_NE(program.find(c.header), std::string::npos) << c.args << "\n" << program.substr(0, 600);
    }
    // The causes are a tool of the wrong shape, a name the library lacks and the option repeated.
    // The single quotes keep a name with blanks as one argument.
    const struct {
        const char* args;
        const char* says;
    } refused[] = {
        {"--roughing-tool '1 in ball-nose'", "--roughing-tool: the roughing tool is an end mill; \"1 in ball-nose\" is not"},
        {"--roughing-tool 'no such bit'", "--roughing-tool: the library has no tool \"no such bit\""},
        {"--roughing-tool 0.25 --roughing-tool 0.5", "--roughing-tool is given twice"},
    };
    for (const auto& c : refused) {
        fs::remove_all(dir.path / "out");
        const testutil::ProcessResult r = testutil::RunCli(std::string(c.args) + " --formats gcode --out out", dir.path);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        // Stricter than the library test above: the output folder must not even have been created.
        EXPECT_FALSE(fs::exists(dir.path / "out")) << c.args;
    }
}
