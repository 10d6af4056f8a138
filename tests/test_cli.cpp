/*
 * Checks the command line at two depths. Most parsing tests call ParseCli in process through Parse
 * and read the request, warnings or error it hands back, while the program tests start the built
 * executable in a temporary folder and look at its exit code, its two output streams and the files
 * left behind. The exit codes run through both kinds of run: 0 for success, 1 when output could
 * not be written, 2 when the options, a design or the cutting programs are refused. The last test
 * sends one text through the field code, the command line and a design file and expects a single
 * answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/CliOptions.h"
#include "model/Design.h"
#include "model/FieldInput.h"
#include "model/Fields.h"
#include "model/Translate.h"
#include "tests/HostileDesigns.h"
#include "tests/TestUtil.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

// The arguments come by value, so putting the program name in front changes just this copy; tests
// then list options alone. The separator is handed in, which lets a test try comma input without
// switching the locale.
CliParse Parse(std::vector<std::string> args, char sep = '.')
{
    args.insert(args.begin(), "grovanta-cli");
    return ParseCli(args, sep);
}

using CliRun = testutil::ProcessResult;
using testutil::RunCli;

using testutil::TempDir;

} // namespace

// Values out of range or too finely written are adjusted with a warning, not refused. The
// arguments mix the "--name value" and "--name=value" spellings and write one switch in capitals,
// so these forms are covered as well.
TEST(CliParse, ValuesAreCommittedLikeTheFields)
{
    CliParse p = Parse({"--panel-width", "5000", "--seed=123.5", "--min-height", "0.35", "--three-layers", "no",
                        "--evolutionary", "OFF", "--out", "x", "--basename", "B", "--report"});
    ASSERT_TRUE(p.Ok()) << p.Error();
    const Entries& e = p.request.entries;
    EXPECT_EQ(e.PanelWidth.Text, "3000.000");
    EXPECT_EQ(e.Seed.Text, "124"); // shown without decimals, half away from zero
    EXPECT_EQ(e.MinHeight.Text, "0.350");
    EXPECT_FALSE(e.ThreeLayers);
    EXPECT_FALSE(e.Evolutionary);
    EXPECT_EQ(p.request.outDir, "x");
    EXPECT_EQ(p.request.entries.BaseName, "B");
    EXPECT_TRUE(p.request.printReport);
    // Three warnings come from one clamped value, one rounded value and the unlikely page size.
    // 0.35 becoming 0.350 changes the notation and not the value, so it adds none. The check is an
    // ASSERT because the lines below index the list.
    ASSERT_EQ(p.request.warnings.size(), 3u);
    EXPECT_NE(p.request.warnings[0].find("--panel-width"), std::string::npos);
    EXPECT_NE(p.request.warnings[0].find("5000"), std::string::npos);
    EXPECT_NE(p.request.warnings[0].find("3000.000"), std::string::npos);
    // A value rounded by its field is said as a clamped one is; a refused
    // run says it too, before why it was refused (the spindle's 0.4 is 0).
    {
        TempDir dir;
        const CliRun refused = RunCli("--spindle 0.4 --formats gcode", dir.path);
        EXPECT_EQ(refused.code, 2);
        // Comparing the two positions checks the order of the messages. A missing rounding message
        // fails too, since find then gives npos, the largest size_t.
        EXPECT_LT(refused.err.find("--spindle: 0.4 was rounded"), refused.err.find("the spindle speed is 0")) << refused.err;
    }
    EXPECT_NE(p.request.warnings[1].find("--seed: 123.5 was rounded"), std::string::npos) << p.request.warnings[1];
    // A panel 3000 in wide is almost surely meant in millimetres.
    EXPECT_EQ(p.request.warnings[2], "3000 x 24 in is 76.2 x 0.6 m; for millimetres add --mm");
}

// The unit option stands last here and still decides how 250 is read: the metric start values are
// laid down first and the given values go on top. Applied in the order written, --mm would replace
// the 250 with its own start width. Height and groove sets are not given, so they show the metric
// start.
TEST(CliParse, MetricStartupComesFirst)
{
    CliParse p = Parse({"--panel-width", "250", "--mm"});
    ASSERT_TRUE(p.Ok());
    const DesignParameters d = ReadParameters(p.request.entries);
    EXPECT_EQ(d.Units, Unit::Millimetre);
    EXPECT_EQ(d.PanelWidth, 250);
    EXPECT_EQ(d.PanelHeight, 500);
    EXPECT_EQ(d.GrooveSets, 22);
}

TEST(CliParse, Errors)
{
    // Each entry fails for its own reason, among them an unknown option, a value that is missing,
    // a value given to a switch that takes none (--mm=yes), and a word that belongs to no option.
    const std::vector<std::vector<std::string>> bad = {
        {"--panel-width", "abc"}, {"--panel-width"},      {"--frobnicate", "1"}, {"--three-layers", "maybe"},
        {"--seed", "2,5"},        {"--mm=yes"},           {"--out"},             {"stray"},
    };
    for (const auto& args : bad) {
        const CliParse p = Parse(args);
        EXPECT_FALSE(p.Ok()) << args[0];
        EXPECT_FALSE(p.Error().empty());
    }
    // A number beyond any float is clamped like one just outside the range.
    for (const char* huge : {"1e38", "1e99", "1e308", "-1e5000"}) {
        // 1e38 still fits a float, 1e99 and 1e308 fit just a double, and -1e5000 fits neither, so
        // the list crosses each limit at which a conversion could overflow. None of them may turn
        // into a parse error.
        const CliParse p = Parse({"--seed", huge});
        ASSERT_TRUE(p.Ok()) << huge << ": " << p.Error();
        ASSERT_EQ(p.request.warnings.size(), 1u) << huge;
        // The sign picks the end of the range: -1e5000 has to land on 100, the others on 10000.
        EXPECT_NE(p.request.warnings[0].find("is outside 100 to 10000; using " + std::string(huge[0] == '-' ? "100" : "10000")),
                  std::string::npos)
            << p.request.warnings[0];
    }
    // With a comma separator both the comma and the point convert (scripts
    // move between machines); with a point separator the comma does not.
    EXPECT_EQ(Parse({"--min-height", "0,5"}, ',').request.entries.MinHeight.Text, "0,500");
    // The text shown afterwards uses the separator in force, so a typed 0.5 comes back as 0,500.
    EXPECT_EQ(Parse({"--min-height", "0.5"}, ',').request.entries.MinHeight.Text, "0,500");
    EXPECT_FALSE(Parse({"--min-height", "0,5"}, '.').Ok());
}

// With no options the set is EPS and BMP for three layers, one EPS of all layers together, and the
// text report. This looks for the presence of the names; VectorFormatsBesideTheDefaultSet compares
// a whole folder and so catches extra files.
TEST(CliProgram, WritesTheDefaultFileSet)
{
    TempDir dir;
    const CliRun r = RunCli("", dir.path);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* n : {"SaveFile.txt", "SaveFile_L1.BMP", "SaveFile_L2.BMP", "SaveFile_All.EPS", "SaveFile_L1.EPS",
                          "SaveFile_L2.EPS", "SaveFile_L3.BMP", "SaveFile_L3.EPS"})
        EXPECT_TRUE(fs::exists(dir.path / n)) << n;
}

// The runs share one folder, so the order matters: the emptiness check has to follow the refused
// first run, before later runs leave files.
TEST(CliProgram, ExitCodesAndMessages)
{
    TempDir dir;
    CliRun r = RunCli("--seed x", dir.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--seed"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path)); // nothing written
    r = RunCli("--out missing/folder --formats eps", dir.path); // made when missing
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "missing/folder/SaveFile_All.EPS"));
    testutil::WriteFile(dir.path / "plain", "x");
    r = RunCli("--out plain/folder", dir.path); // a file in the way
    // The options themselves were fine and the writing failed, hence 1 and not 2. The message has
    // to name the path that could not be made.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("plain/folder"), std::string::npos) << r.err;
    r = RunCli("--seed 50 --three-layers false --report --out .", dir.path);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("warning: --seed: 50"), std::string::npos) << r.err;
    // The 18 characters are the first report line with its newline. They show that the clamped
    // seed (50 became 100) is the one used, and that warnings stay on the error stream, leaving
    // standard output to begin with the report.
    EXPECT_EQ(r.out.substr(0, 18), "Random Seed : 100\n");
    // This means something because no earlier run wrote layer files directly into this folder: one
    // was refused, one wrote to missing/folder and one failed.
    EXPECT_FALSE(fs::exists(dir.path / "SaveFile_L3.EPS"));
    r = RunCli("--help", dir.path);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--groove-x-offset"), std::string::npos);
    EXPECT_NE(r.out.find("1 to 3000, default 24.000 (500.000) inch (mm)"), std::string::npos) << r.out;
    // Every option of the field table is named, choices with their keys.
    for (const Field& f : kFields) EXPECT_NE(r.out.find("--" + std::string(f.Key) + " "), std::string::npos) << f.Key;
    EXPECT_NE(r.out.find("--origin page|panel|panel-centre"), std::string::npos) << r.out;
    r = RunCli("--version", dir.path);
    EXPECT_EQ(r.code, 0);
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" test.
    EXPECT_EQ(r.out.rfind("grovanta-cli ", 0), 0u);
}

TEST(CliProgram, CommaLocale)
{
    // The exit status is that of grep, the last command of the pipe: nonzero means the locale is
    // not installed. The pattern accepts both utf8 and utf-8, as systems list the name
    // differently.
    if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf-\\?8$'") != 0) GTEST_SKIP() << "de_DE.UTF-8 missing";
    TempDir dir;
    const std::string german = "LC_ALL=de_DE.UTF-8";
    CliRun r = RunCli("--report --min-height 0,5 --basename De", dir.path, german);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Minimum & Maximum Groove Height : 0,500  0,800"), std::string::npos) << r.out;
    // An empty result means no line of the EPS holds a comma. PostScript numbers need a point, so
    // the locale may show in the report but must not leak into the drawing.
    EXPECT_EQ(testutil::FirstLineWithComma(testutil::ReadFile(dir.path / "De_All.EPS")), "");
    r = RunCli("--report --min-height 0.5", dir.path, german); // a point too, whatever the locale
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Minimum & Maximum Groove Height : 0,500  0,800"), std::string::npos) << r.out;
    // Hexadecimal is no accepted notation, although C's strtod would read it. The refusal names
    // the separator in force, so the user learns what a number should look like here.
    r = RunCli("--min-height 0x5", dir.path, german);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("decimal separator ','"), std::string::npos) << r.err;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ in builds with -fsanitize=address. Such programs reserve a huge
// range of addresses for shadow memory, so under ulimit -v they would fail before doing any work.
#define GROVANTA_UNDER_ASAN 1
#endif

TEST(CliProgram, LowMemoryGivesDocumentsWithoutPreviews)
{
#ifdef GROVANTA_UNDER_ASAN
    GTEST_SKIP() << "address space limits do not mix with the address sanitizer";
#endif
    // 19685 x 19685 previews (145 MB) and 67 MB of documents in a 170 MB
    // address space: the documents win, the previews are skipped with a word.
    TempDir dir;
    // The page is 3000 + 2 x 1000 = 5000 mm a side, or 196.85 in, which gives 19685 pixels at 100
    // to the inch. At one bit a pixel a layer takes about 48 MB, and three layers 145 MB. ulimit
    // -v counts in KiB and binds the shell that starts the program, not the test process.
    const CliRun r = RunCli("--mm --panel-width 3000 --panel-height 3000 --border-x 1000 --border-y 1000 "
                            "--groove-sets 200",
                            dir.path, "ulimit -v 170000 &&");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("SaveFile: warning: previews skipped"), std::string::npos) << r.err;
    for (const char* n : {"SaveFile.txt", "SaveFile_All.EPS", "SaveFile_L1.EPS", "SaveFile_L2.EPS", "SaveFile_L3.EPS"})
        EXPECT_TRUE(fs::exists(dir.path / n)) << n;
    EXPECT_FALSE(fs::exists(dir.path / "SaveFile_L1.BMP"));
    // Existing is not enough, as a file cut short by lack of memory would exist too; the size
    // shows that the large drawing was really written out.
    EXPECT_GT(fs::file_size(dir.path / "SaveFile_All.EPS"), 30000000u);
    // Without the BMP previews asked for, their loss is no news.
    TempDir other;
    // The same page under the same limit, but with EPS alone, so that the missing warning can be
    // put down to the choice of formats.
    const CliRun eps = RunCli("--mm --panel-width 3000 --panel-height 3000 --border-x 1000 --border-y 1000 "
                              "--groove-sets 200 --formats eps",
                              other.path, "ulimit -v 170000 &&");
    EXPECT_EQ(eps.code, 0) << eps.err;
    EXPECT_EQ(eps.err.find("previews skipped"), std::string::npos) << eps.err;
}

TEST(CliParse, OutputChoices)
{
    // Rows with ok false carry filler in the remaining members, because the loop leaves them
    // before comparing. An empty format list and a trailing comma are refused and do not fall back
    // to the default formats.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* formats; // e b s d
        bool merge;
        TrimMode trim;
        double overcut;
    } cases[] = {
        {{}, true, "eb", true, TrimMode::Page, 0},
        {{"--formats", "eps,bmp,svg,dxf"}, true, "ebsd", true, TrimMode::Page, 0},
        {{"--formats=dxf", "--merge", "no", "--trim", "material", "--overcut", "3.5"}, true, "d", false,
         TrimMode::Material, 3.5},
        {{"--formats", "svg", "--trim", "none"}, true, "s", true, TrimMode::None, 0},
        {{"--formats", "svg,png"}, false, "", true, TrimMode::Page, 0},
        {{"--formats", ""}, false, "", true, TrimMode::Page, 0},
        {{"--formats", "svg,"}, false, "", true, TrimMode::Page, 0},
        {{"--trim", "edge"}, false, "", true, TrimMode::Page, 0},
        {{"--merge", "perhaps"}, false, "", true, TrimMode::Page, 0},
        {{"--overcut", "-1"}, false, "", true, TrimMode::Page, 0},
        {{"--overcut", "x"}, false, "", true, TrimMode::Page, 0},
        {{"--overcut"}, false, "", true, TrimMode::Page, 0},
    };
    for (const Case& c : cases) {
        const CliParse p = Parse(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        // A row that parses differently than expected ends the test here, so the request of a
        // failed parse is not compared with the table.
        ASSERT_EQ(p.Ok(), c.ok) << what << ": " << p.Error();
        if (!c.ok) continue;
        const FormatSet& s = p.request.formats;
        // The choices are read back from the options the save gets, not from the parsed entries.
        // An option that is parsed but lost on the way to the writers therefore fails here.
        const FileSetOptions f = SaveOptionsOf(p.request.entries, s);
        // The letters are put together in the fixed order e, b, s, d, the order the table uses,
        // whatever order the option named the formats in.
        const std::string formats = std::string(s.Has("eps") ? "e" : "") + (s.Has("bmp") ? "b" : "") +
                                    (s.Has("svg") ? "s" : "") + (s.Has("dxf") ? "d" : "");
        EXPECT_EQ(formats, c.formats) << what;
        EXPECT_EQ(f.Geometry.Merge, c.merge) << what;
        EXPECT_EQ(f.Geometry.Trim, c.trim) << what;
        // 0 and 3.5 have exact binary forms, so the comparison needs no tolerance.
        EXPECT_EQ(double(f.Geometry.Overcut), c.overcut) << what;
    }
}

TEST(CliProgram, VectorFormatsBesideTheDefaultSet)
{
    // A sorted set makes the comparison independent of the order in which the folder lists its
    // files.
    auto names = [](const fs::path& dir) {
        const std::vector<std::string> v = testutil::FolderNames(dir);
        return std::set<std::string>(v.begin(), v.end());
    };
    TempDir dir;
    CliRun r = RunCli("--formats eps,bmp,svg,dxf", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    // These are the 8 default files; the loop adds SVG and DXF for three layers and the combined
    // drawing, 4 x 2 = 8 more. Comparing all 16 names at once means a stray or temporary file
    // fails the test as well as a missing one.
    std::set<std::string> expected = {"SaveFile.txt",     "SaveFile_L1.BMP", "SaveFile_L2.BMP", "SaveFile_All.EPS",
                                      "SaveFile_L1.EPS",  "SaveFile_L2.EPS", "SaveFile_L3.BMP", "SaveFile_L3.EPS"};
    for (const char* layer : {"_L1", "_L2", "_L3", "_All"})
        for (const char* ext : {".svg", ".dxf"}) expected.insert(std::string("SaveFile") + layer + ext);
    EXPECT_EQ(names(dir.path), expected);
    // The metadata says how to make the design again.
    const std::string svg = testutil::ReadFile(dir.path / "SaveFile_L1.svg");
    EXPECT_NE(svg.find("Random Seed : 200"), std::string::npos);
    EXPECT_NE(svg.find("grovanta-cli --panel-width 24.000"), std::string::npos);

    TempDir two;
    // Without the third layer there is no _L3 file, and the report is written although no format
    // asks for it.
    r = RunCli("--three-layers no --formats svg", two.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(names(two.path), (std::set<std::string>{"SaveFile.txt", "SaveFile_L1.svg", "SaveFile_L2.svg",
                                                      "SaveFile_All.svg"}));
    r = RunCli("--formats svg,gif", two.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("gif"), std::string::npos) << r.err;
}

TEST(CliParse, SeedsAndBaseNames)
{
    // Order is kept as written and a repeated seed counts once, at its first place:
    // 150,100-102,150 gives 150, 100, 101, 102. A range that reaches past 100 or 10000 is refused
    // as a whole, unlike a single --seed, which is clamped.
    struct Case {
        const char* text;
        std::vector<int> seeds; // empty: an error
    } cases[] = {
        {"100-103", {100, 101, 102, 103}}, {"7000,420,3000", {7000, 420, 3000}}, {"150,100-102,150", {150, 100, 101, 102}},
        {"200", {200}},                    {"5-1", {}},                        {"x", {}},
        {"", {}},                          {"100-", {}},                       {"99-101", {}},
        {"9999-10001", {}},                {"1,,2", {}},                       {"-5", {}},
    };
    for (const Case& c : cases) {
        const Result<std::vector<int>> seeds = ParseSeeds(c.text);
        EXPECT_EQ(seeds.Ok(), !c.seeds.empty()) << c.text << ": " << seeds.Error();
        if (seeds) {
            EXPECT_EQ(seeds.Value(), c.seeds) << c.text;
        } else {
            EXPECT_FALSE(seeds.Error().empty());
        }
    }
    // Four digits is a least width: 42 is padded to 0042, while 10000 keeps all five digits.
    EXPECT_EQ(SeedBaseName("Panel", 42), "Panel_S0042");
    EXPECT_EQ(SeedBaseName("Panel", 10000), "Panel_S10000");

    // The first list spells out its type so that the type of the others can be deduced. Each list
    // needs at least two strings, because the message below reads bad[1].
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--basename", ""}, {"--basename", "a/b"}, {"--basename", "a\nb"}, {"--seeds", "5-1"},
          {"-j", "0"}, {"--jobs", "x"}, {"--mm", "--design", "x.grovanta"}, {"--", "extra"}}) {
        const CliParse p = Parse(bad);
        EXPECT_FALSE(p.Ok()) << bad[0] << " " << bad[1];
        EXPECT_EQ(p.Error().find('\n'), std::string::npos) << "control characters are shown escaped: " << p.Error();
    }
    // A value is never read as an option; "--" ends the options.
    CliParse p = Parse({"--basename", "--mm"});
    ASSERT_TRUE(p.Ok()) << p.Error();
    // The word after --basename was taken as its value, and the unit flag shows it was not also
    // acted on as an option.
    EXPECT_EQ(p.request.entries.BaseName, "--mm");
    EXPECT_FALSE(p.request.entries.Millimetres);
    p = Parse({"--basename", "--help"});
    ASSERT_TRUE(p.Ok()) << p.Error();
    EXPECT_FALSE(p.request.help);
    p = Parse({"--seed", "300", "--"});
    ASSERT_TRUE(p.Ok()) << p.Error();
    EXPECT_EQ(p.request.entries.Seed.Text, "300");
}

// One folder carries the whole story: the first run leaves the design and report that the later
// runs read, so the runs cannot be reordered.
TEST(CliProgram, DesignFilesAndReportsDriveTheCommandLine)
{
    TempDir dir;
    // Keep a design, then make it again from the design and from the report.
    CliRun r = RunCli("--mm --panel-width 300 --seed 4711 --formats eps,svg --basename First --save-design door.grovanta",
                      dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(dir.path / "door.grovanta"));
    r = RunCli("--design door.grovanta --out again", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing whole drawings; the file
    // name is enough. Matching names also show that the design brought back the base name and the
    // formats, neither of which was given again.
    for (const char* f : {"First.txt", "First_All.EPS", "First_L2.EPS", "First_All.svg"})
        EXPECT_TRUE(testutil::ReadFile(dir.path / f) == testutil::ReadFile(dir.path / "again" / f)) << f;
    // A report does not carry the output choices, so the format is named again here. The pattern
    // and units do come from it, which the equal EPS shows.
    r = RunCli("--design First.txt --basename Second --formats eps", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(testutil::ReadFile(dir.path / "Second_All.EPS"), testutil::ReadFile(dir.path / "First_All.EPS"));
    // Options after the design override it.
    r = RunCli("--design door.grovanta --seed 4712 --basename Third --report", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 19), "Random Seed : 4712\n");
    // A run refused (the programs would cut through a 1 mm stock) writes
    // nothing, its design file neither: the design kept before stays.
    const std::string kept = testutil::ReadFile(dir.path / "door.grovanta");
    // The design is read from and saved to the same path, with another seed and base name. If it
    // were saved before the refusal, the kept text would differ in both.
    r = RunCli("--design door.grovanta --seed 999 --stock-thickness 1 --formats gcode --basename Fourth "
               "--save-design door.grovanta",
               dir.path);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(testutil::ReadFile(dir.path / "door.grovanta"), kept);
    EXPECT_FALSE(fs::exists(dir.path / "Fourth.txt"));
    // A bad design: exit 2, nothing written.
    TempDir empty;
    testutil::WriteFile(empty.path / "bad.grovanta", "{\"format\": \"grovanta-design\", \"version\": 1, \"fields\": {");
    r = RunCli("--design bad.grovanta --out out", empty.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.grovanta"), std::string::npos) << r.err;
    // Not even the output folder may be made: the design has to be read and accepted before
    // anything is created.
    EXPECT_FALSE(fs::exists(empty.path / "out"));
}

TEST(CliProgram, HostileDesignsAreRefusedShortlyAndWriteNothing)
{
    TempDir dir;
    for (const testutil::HostileDesign& h : testutil::MakeHostileDesigns(dir.path)) {
        // (timeout: a pipe that were waited on would hang the test, not fail it)
        const CliRun r = RunCli("--design '" + h.path + "' --out out", dir.path, "timeout 20 ");
        // If timeout has to stop the program the exit code is 124, so a hang shows up here as a
        // failed comparison.
        EXPECT_EQ(r.code, 2) << h.name << ": " << r.err;
        EXPECT_NE(r.err.find(h.says), std::string::npos) << h.name << ": " << r.err;
        // A hostile file may hold very long texts; the bound makes sure the message does not
        // repeat them in full.
        EXPECT_LT(r.err.size(), 600u) << h.name;
        EXPECT_FALSE(fs::exists(dir.path / "out")) << h.name;
    }
    // What is taken, with a word: a byte order mark, many unknown keys (the
    // first ten named), a value too long to repeat, a number beyond any float.
    std::string keys;
    for (int i = 0; i < 5000; ++i) keys += "\"k" + std::to_string(i) + "\":1,";
    // The first three bytes are the UTF-8 byte order mark. The brace after them is no hex digit,
    // so the last escape ends there. The seed has 100000 digits, to show that its warning gives
    // the length and not the whole value.
    testutil::WriteFile(dir.path / "taken.grovanta", "\xEF\xBB\xBF{" + keys +
                        "\"format\":\"grovanta-design\",\"version\":1,\"fields\":{\"seed\":\"" +
                        std::string(100000, '9') + "\",\"panel-width\":\"1e308\"}}");
    const CliRun r = RunCli("--design taken.grovanta --formats svg --out taken", dir.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_LT(r.err.size(), 3000u);
    // 5000 unknown keys less the ten that are named leave 4990.
    EXPECT_NE(r.err.find("... and 4990 more unknown keys ignored"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bytes in all"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("field \"panel-width\": 1e308 is outside its range; using 3000.000"), std::string::npos) << r.err;
    // A report names what it does not hold; a depth of 0 says what it means.
    const CliRun report = RunCli("--design taken/SaveFile.txt --depth-l2 0.0001 --formats svg --out again", dir.path);
    EXPECT_EQ(report.code, 0) << report.err;
    EXPECT_NE(report.err.find("a report holds only the pattern"), std::string::npos) << report.err;
    // Depths keep three decimals, so 0.0001 rounds to 0.000. That value has a meaning of its own,
    // and the warning has to tell the user which one.
    EXPECT_NE(report.err.find("using 0.000 (0: the depth of every layer)"), std::string::npos) << report.err;
}

TEST(CliProgram, BatchesOfSeeds)
{
    TempDir dir;
    // The range gives four seeds and the list one more, so five sets are shared between two jobs.
    CliRun r = RunCli("--seeds 100-103,4711 -j 2 --formats eps --basename B --three-layers no", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("5 of 5 sets written"), std::string::npos) << r.err;
    for (int s : {100, 101, 102, 103, 4711}) {
        const std::string base = SeedBaseName("B", s);
        ASSERT_TRUE(fs::exists(dir.path / (base + "_All.EPS"))) << base;
        // Each set is the one a single run with that seed writes.
        TempDir one;
        // The single run gets the same base name as the batch gave the set, so even a name written
        // inside a file cannot make the two differ.
        ASSERT_EQ(RunCli("--seed " + std::to_string(s) + " --formats eps --basename " + base + " --three-layers no",
                         one.path)
                      .code,
                  0);
        EXPECT_EQ(testutil::ReadFile(dir.path / (base + "_All.EPS")), testutil::ReadFile(one.path / (base + "_All.EPS")));
        EXPECT_EQ(testutil::ReadFile(dir.path / (base + ".txt")), testutil::ReadFile(one.path / (base + ".txt")));
    }
    // The worst of the sets decides: one set cannot be written.
    fs::create_directory(dir.path / "B_S0101_All.EPS.d");
    // The file has to go before the folder takes its name, as a folder cannot be renamed over a
    // regular file. The folder in its place then blocks the writing of seed 101.
    fs::remove(dir.path / "B_S0101_All.EPS");
    fs::rename(dir.path / "B_S0101_All.EPS.d", dir.path / "B_S0101_All.EPS");
    r = RunCli("--seeds 100-102 --formats eps --basename B --three-layers no", dir.path);
    EXPECT_EQ(r.code, 1);
    // One failure does not stop the batch: seeds 100 and 102 are still written and counted.
    EXPECT_NE(r.err.find("2 of 3 sets written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("B_S0101_All.EPS"), std::string::npos) << r.err;
    // Programs refused (cutting through the stock) are worse than a file
    // not written, as the help says.
    r = RunCli("--seeds 100-101 --formats gcode --stock-thickness 0.1 --basename C --three-layers no", dir.path);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("through the stock"), std::string::npos) << r.err;
}

TEST(CliProgram, ReportWarningsAndStandardOutput)
{
    TempDir dir;
    // A probable problem in the design is just a warning; the files are written and the exit code
    // stays 0.
    CliRun r = RunCli("--min-height 0.1 --formats eps", dir.path);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("warning: **** PROBABLE PROBLEM *** Minimum Groove Height is LESS than Groove Space"),
              std::string::npos)
        << r.err;
    // Output that cannot be written is an error, not a silent loss.
    for (const char* args : {"--help", "--version", "--report --formats eps"}) {
        // On Linux each write to /dev/full fails for lack of space. Short output may sit in a
        // buffer until it is flushed, so the program has to notice the failure at the end too.
        // Only standard output is redirected, which leaves the error message readable.
        const CliRun full = testutil::RunCommand("{ '" GROVANTA_CLI_PATH "' " + std::string(args) + " >/dev/full; }", dir.path);
        EXPECT_EQ(full.code, 1) << args;
        EXPECT_NE(full.err.find("standard output"), std::string::npos) << args;
    }
}

// A text reaches a field by one road: the command line and a design file
// take it or refuse it alike, and take it to the same value.
TEST(FieldInput, TheCommandLineAndDesignFilesTakeATextAlike)
{
    // The last member is compared for number fields that were taken, so refused rows leave it
    // empty.
    struct Case {
        const char* key;
        const char* text;
        Refusal refused;
        bool adjusted;   // clamped or rounded, with a warning
        const char* now; // the field's text once taken
    };
    const Case cases[] = {
        {"panel-width", "20", Refusal::None, false, "20.000"},
        {"panel-width", "0.5", Refusal::None, true, "1.000"},           // clamped
        {"min-height", "0.123456", Refusal::None, true, "0.123"},       // rounded
        // Below the smallest float, or the smallest extended number: rounded to 0, and said.
        {"max-depth", "1e-46", Refusal::None, true, "0.000"},
        {"max-depth", "1e-5000", Refusal::None, true, "0.000"},
        {"max-depth", "1e-308", Refusal::None, true, "0.000"},
        {"spindle", "0.4", Refusal::None, true, "0"},
        {"max-depth", "0e5", Refusal::None, false, "0.000"},
        {"panel-width", "wide", Refusal::NotANumber, false, ""},
        {"overcut", "2000", Refusal::OutsideRange, false, ""},          // strict: refused, not clamped
        {"overcut", "1e30", Refusal::OutsideRange, false, ""},
        {"trim", "edge", Refusal::NotAChoice, false, ""},
        {"basename", "a/b", Refusal::Unacceptable, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        // The pointer is used unchecked, so each key in the table has to name a real field.
        const Field& f = *FindField(c.key);
        Entries e = Parse({}).request.entries;
        const FieldInput in = EnterField(f, c.text, e);
        EXPECT_EQ(in.Refused, c.refused);
        EXPECT_EQ(in.Adjusted(), c.adjusted);

        const CliParse cli = Parse({std::string("--") + c.key, c.text});
        EXPECT_EQ(cli.Ok(), c.refused == Refusal::None) << cli.Error();
        // Output fields sit in another section of the design file than pattern fields, so the
        // field itself picks the section. The text goes into the JSON unescaped; a case with a
        // quote or a backslash would break the file instead of testing the field.
        const std::string design = std::string(R"({"format": "grovanta-design", "version": 1, "units": "inch", )") +
                                   (f.Output ? R"("output": {")" : R"("fields": {")") + c.key + R"(": ")" + c.text +
                                   R"("}})";
        const DesignLoad file = ParseDesignFile(design, '.');
        EXPECT_EQ(file.Ok(), c.refused == Refusal::None) << file.Error();
        if (c.refused != Refusal::None) continue;
        // Exactly one warning for an adjusted value: a second one, or one for a value taken as it
        // stands, is an error as well.
        EXPECT_EQ(cli.request.warnings.size(), c.adjusted ? 1u : 0u);
        EXPECT_EQ(file.Warnings.size(), c.adjusted ? 1u : 0u);
        // The Entry member pointer belongs to number fields; other kinds keep their value
        // elsewhere and must not be read through it.
        if (f.Kind == FieldKind::Number) {
            EXPECT_EQ((e.*f.Entry).Text, c.now);
            EXPECT_EQ((cli.request.entries.*f.Entry).Text, c.now);
            EXPECT_EQ((file.Result.Settings.*f.Entry).Text, c.now);
        }
    }
}
