// Programs a machinist can run without reading them: the cut stays in the
// board, no cut goes down faster than the plunge rate, every groove enters
// the wood at zero depth or on a ramp, grooves are cut in one sweep across
// Y and only where they reach the panel, the header's clamp area holds the
// cutter. Checked on the programs as the LinuxCNC interpreter reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/CliOptions.h"
#include "tests/CliWords.h"
#include "engine/Draw.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "tests/Rs274.h"
#include "tests/TestUtil.h"
#include "cam/JobPlan.h"
#include "cam/Toolpath.h"

namespace fs = std::filesystem;
using namespace grovanta;
using testutil::InterpretedMove;

namespace {



// The grooves of a carving program: the feed moves between two rapids.
std::vector<std::vector<InterpretedMove>> Grooves(const std::vector<InterpretedMove>& moves)
{
    std::vector<std::vector<InterpretedMove>> grooves;
    bool open = false;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (!moves[i].feed) {
            open = false;
            continue;
        }
        if (!open) {
            grooves.emplace_back();
            if (i > 0) grooves.back().push_back(moves[i - 1]); // where it starts
            open = true;
        }
        grooves.back().push_back(moves[i]);
    }
    return grooves;
}

// "(keep clamps outside X a to b, Y c to d: ...)"
bool ClampBox(const std::string& program, double& x0, double& x1, double& y0, double& y1)
{
    const std::regex box(R"(\(keep clamps outside X (-?[0-9.]+) to (-?[0-9.]+), Y (-?[0-9.]+) to (-?[0-9.]+):)");
    std::smatch m;
    if (!std::regex_search(program, m, box)) return false;
    x0 = std::stod(m[1]), x1 = std::stod(m[2]), y0 = std::stod(m[3]), y1 = std::stod(m[4]);
    return true;
}

struct CarvedDesign {
    const char* name;
    const char* args;
    bool mm;
    double tool; // diameter
    double vbitAngle; // 0: a ball-nose
    double plunge;
    double ramp; // degrees

    // Half the width of the cut at the surface with the tip at z.
    double HalfWidth(double z) const
    {
        const double depth = std::max(0.0, -z), r = tool / 2;
        if (vbitAngle > 0) return std::min(r, depth * std::tan(vbitAngle / 2 * M_PI / 180));
        return depth >= r ? r : std::sqrt(depth * (2 * r - depth));
    }
};

} // namespace

// The start designs (and a multi-pass V-bit, whose grooves at the page's
// corners begin below the surface) from the outside: no word on standard
// error for the start tools, and in every program no descent faster than the
// plunge rate, no straight plunge into the wood, grooves in one sweep across
// Y that all reach the panel, every move's cutter inside the clamp area.
TEST(SafeCarving, TheProgramsKeepToThePlungeRateTheRampsThePanelAndTheClampArea)
{
    const CarvedDesign designs[] = {
        {"inch", "", false, 1, 0, 60, 3},
        {"mm", "--mm", true, 25, 0, 1500, 3},
        // Wobbling grooves leave the page's top and bottom: lines that begin
        // mid-groove, below the surface, in several passes.
        {"vbit",
         "--mm --tool-shape vbit --vbit-angle 60 --step-down 1.5 --stock-thickness 30 --wobbles-per-line 3 "
         "--wobble-amplitude 60",
         true, 25, 60, 1500, 3},
    };
    for (const CarvedDesign& d : designs) {
        SCOPED_TRACE(d.name);
        testutil::TempDir dir("grovanta_safe");
        const testutil::ProcessResult r = testutil::RunCli(std::string(d.args) + " --formats gcode --basename S", dir.path);
        ASSERT_EQ(r.code, 0) << r.err;
        if (std::string_view(d.name) != "vbit") {
            EXPECT_EQ(r.err, "") << "the start design warns";
        }
        const double unit = d.mm ? 1e-3 : 1e-4; // the last decimal of the programs or of the interpreter's output
        const CliParse parse = testutil::ParseWords(d.args);
        ASSERT_TRUE(parse.Ok());
        const Entries& e = parse.request.entries;
        const double panelW = e.PanelWidth.Value(), panelH = e.PanelHeight.Value(), r2 = d.tool / 2;
        for (int layer = 1; layer <= 3; ++layer) {
            SCOPED_TRACE(layer);
            const fs::path program = dir.path / ("S_L" + std::to_string(layer) + ".nc");
            std::string failure;
            const std::vector<InterpretedMove> moves = testutil::Interpret(program, d.tool, d.mm, &failure);
            ASSERT_TRUE(failure.empty()) << failure;
            ASSERT_FALSE(moves.empty());
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            ASSERT_TRUE(ClampBox(testutil::ReadFile(program), x0, x1, y0, y1));
            int slow = 0, plunges = 0;
            for (size_t i = 1; i < moves.size(); ++i) {
                const InterpretedMove &a = moves[i - 1], &b = moves[i];
                if (!b.feed) continue;
                EXPECT_TRUE(b.x - r2 >= x0 - unit && b.x + r2 <= x1 + unit && b.y - r2 >= y0 - unit &&
                            b.y + r2 <= y1 + unit)
                    << "the cutter at " << b.x << " " << b.y << " leaves the clamp area";
                const double dz = a.z - b.z, flat = std::hypot(b.x - a.x, b.y - a.y);
                if (dz <= 0) continue;
                // Going down: no faster than the plunge rate, allowing for
                // the rounding of the written positions.
                const double vertical = b.rate * std::max(0.0, dz - 2 * unit) / (std::hypot(flat, dz) + 2 * unit);
                if (vertical > d.plunge * 1.0001 && slow++ == 0)
                    ADD_FAILURE() << "from " << a.x << " " << a.y << " " << a.z << " to " << b.x << " " << b.y << " "
                                  << b.z << " at " << b.rate << ": " << vertical << " down per minute";
                // Into the wood: never straight down.
                if (b.z < -unit && flat < unit && dz > 2 * unit) ++plunges;
            }
            EXPECT_EQ(slow, 0) << "descents faster than the plunge rate";
            EXPECT_EQ(plunges, 0) << "straight plunges into the wood";
            // Grooves: each starts at zero depth or goes down on a ramp (its
            // first move into the wood no steeper than the ramp angle); all
            // reach the panel (origin at its lower-left corner); lower ones first.
            const auto grooves = Grooves(moves);
            ASSERT_GT(grooves.size(), 10u);
            double lastY = -1e9;
            for (const auto& g : grooves) {
                double into = 0; // the first move below the surface
                for (size_t i = 1; i < g.size(); ++i)
                    if (g[i].z < -unit) {
                        const double dz = g[i - 1].z - g[i].z;
                        const double flat = std::hypot(g[i].x - g[i - 1].x, g[i].y - g[i - 1].y);
                        if (g[i - 1].z < -unit) into = dz / std::max(flat, 1e-12); // starts in the wood
                        break;
                    }
                EXPECT_LE(into, std::tan(d.ramp * M_PI / 180) * 1.01 + 1e-9) << "a steep entry at " << g[0].x << " "
                                                                               << g[0].y;
                bool reaches = false;
                double sum = 0;
                for (const InterpretedMove& m : g) {
                    sum += m.y;
                    // (Origin at the panel's lower-left corner.)
                    const double dx = std::max({0.0, -m.x, m.x - panelW}), dy = std::max({0.0, -m.y, m.y - panelH});
                    reaches = reaches || std::hypot(dx, dy) < d.HalfWidth(m.z) - unit;
                }
                EXPECT_TRUE(reaches) << "a groove that never comes near the panel, at Y " << g[1].y;
                const double meanY = sum / double(g.size());
                // (A ramp's to and fro moves a line's mean a little.)
                EXPECT_GE(meanY, lastY - 0.5 * r2) << "the sweep across Y turns back";
                lastY = std::max(lastY, meanY);
            }
        }
    }
}

// The limits from the outside: a board too thin is refused before anything
// is written, a maximum depth holds every cut, a spindle at 0 makes no
// program, an option of the other strategy or tool is named.
TEST(SafeCarving, LimitsAreKeptOrRefusedBeforeAnythingIsWritten)
{
    testutil::TempDir dir("grovanta_limits");
    // A 30 degree V-bit would go 37.32 mm deep into a 19 mm board.
    const fs::path refused = dir.path / "refused";
    testutil::ProcessResult r = testutil::RunCli("--mm --panel-width 400 --panel-height 700 --tool-shape vbit --vbit-angle 30 "
                                    "--formats eps,bmp,gcode --out '" + refused.string() + "' --basename V",
                                    dir.path);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("layer 3 cuts 37.32 mm deep, through the stock of 19.00 mm"), std::string::npos) << r.err;
    EXPECT_TRUE(!fs::exists(refused) || fs::is_empty(refused)) << "files were written";

    // Carving held to 0.1 in: no feed move deeper (the profile goes to 0.2).
    r = testutil::RunCli("--max-depth 0.1 --formats gcode --basename D", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("held at the maximum depth"), std::string::npos) << r.out;
    double deepest = 0;
    for (int layer = 1; layer <= 3; ++layer) {
        std::string failure;
        for (const InterpretedMove& m :
             testutil::Interpret(dir.path / ("D_L" + std::to_string(layer) + ".nc"), 1, false, &failure)) {
            ASSERT_TRUE(failure.empty()) << failure;
            if (m.feed) deepest = std::min(deepest, m.z);
        }
    }
    EXPECT_GE(deepest, -0.1 - 1e-9);
    EXPECT_LE(deepest, -0.1 + 1e-9) << "the limit should be reached";

    // A spindle that does not turn: no program.
    r = testutil::RunCli("--spindle 0 --formats gcode --basename Z", dir.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("the spindle speed is 0"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "Z.txt"));
    // (Without programs the spindle does not matter.)
    EXPECT_EQ(testutil::RunCli("--spindle 0 --formats svg --basename Z", dir.path).code, 0);

    // Options the settings do not use are named, once each.
    struct Unused {
        const char* args;
        const char* says; // nullptr: no warning
    } unused[] = {
        {"--stepover 30", "--stepover is not used: only pocketing uses it"},
        {"--depth 0.05 --depth 0.06", "--depth is not used: only pocketing uses it"},
        {"--vbit-angle 60", "--vbit-angle is not used: only a V-bit has it"},
        {"--strategy pocket --tool-shape flat --tool-diameter 0.25 --max-depth 0.1",
         "--max-depth is not used: only carving uses it"},
        {"--strategy pocket --tool-shape flat --tool-diameter 0.25 --three-layers no --depth-l3 0.1",
         "--depth-l3 is not used: the design has two layers"},
        {"--tool-shape vbit --vbit-angle 60 --max-depth 0.1", nullptr},
        {"--strategy pocket --tool-shape flat --tool-diameter 0.25 --stepover 30 --depth 0.1", nullptr},
    };
    for (const Unused& u : unused) {
        const CliParse p = testutil::ParseWords(u.args);
        ASSERT_TRUE(p.Ok()) << p.Error();
        std::string all;
        for (const std::string& w : p.request.warnings) all += w + "\n";
        if (u.says == nullptr) {
            EXPECT_EQ(all, "") << u.args;
        } else {
            EXPECT_NE(all.find(u.says), std::string::npos) << u.args << ":\n" << all;
            EXPECT_EQ(all.find(u.says), all.rfind(u.says)) << "said twice: " << all;
        }
    }
}

// A size implausible in its unit is said with its other reading.
TEST(SafeCarving, UnitSlipsAreSaidWithTheOtherReading)
{
    struct Slip {
        const char* args;
        const char* says; // nullptr: nothing
    } slips[] = {
        {"--panel-width 400 --panel-height 700", "400 x 700 in is 10.2 x 17.8 m; for millimetres add --mm"},
        {"--tool-diameter 6", "a tool of 6.000 in is 152 mm across; for millimetres add --mm"},
        {"--feed 2000", "a feed of 2000 in/min is 50.8 m/min; for millimetres add --mm"},
        {"--mm --panel-width 24 --panel-height 20", "24.000 x 20.000 mm is 0.945 x 0.787 in; for inches leave out --mm"},
        {"--mm --tool-diameter 0.5", "a tool of 0.500 mm is 0.0197 in across; for inches leave out --mm"},
        {"--mm --feed 40", "a feed of 40.0 mm/min is 1.57 in/min; for inches leave out --mm"},
        {"", nullptr},
        {"--mm", nullptr},
        {"--panel-width 120 --panel-height 96", nullptr},
        {"--mm --panel-width 30 --panel-height 20 --tool-diameter 1", nullptr},
    };
    for (const Slip& s : slips) {
        const CliParse p = testutil::ParseWords(s.args);
        ASSERT_TRUE(p.Ok()) << p.Error();
        std::string all;
        for (const std::string& w : p.request.warnings) all += w + "\n";
        if (s.says == nullptr) {
            EXPECT_EQ(all, "") << s.args;
        } else {
            EXPECT_NE(all.find(s.says), std::string::npos) << s.args << ":\n" << all;
        }
    }
}

// One program for the job: every layer in its run order, each part opened
// by a comment, one start block and one end; the interpreter reads it, its
// cuts are the layers' programs' cuts, and its estimate is the parts' sum.
TEST(SafeCarving, TheJobProgramIsTheLayersInOne)
{
    for (const char* strategy : {"", "--strategy pocket --tool-shape flat --tool-diameter 0.25 --feed 150 "
                                     "--groove-sets 6 --depth-l1 0.2 --layer-order deepest "}) {
        SCOPED_TRACE(strategy);
        testutil::TempDir dir("grovanta_job");
        ASSERT_EQ(testutil::RunCli(std::string(strategy) + "--formats gcode --basename L", dir.path).code, 0);
        const testutil::ProcessResult job =
            testutil::RunCli(std::string(strategy) + "--formats gcode --program job --basename J", dir.path);
        ASSERT_EQ(job.code, 0) << job.err;
        EXPECT_FALSE(fs::exists(dir.path / "J_L1.nc"));
        const std::string text = testutil::ReadFile(dir.path / "J_Job.nc");
        EXPECT_NE(text.find("(layer 1 of 3"), std::string::npos);
        EXPECT_NE(text.find("(layer 3 of 3"), std::string::npos);
        size_t starts = 0, ends = 0;
        for (size_t at = 0; (at = text.find(" M3\n", at)) != std::string::npos; ++at) ++starts;
        for (size_t at = 0; (at = text.find("M30\n", at)) != std::string::npos; ++at) ++ends;
        EXPECT_EQ(starts, 1u);
        EXPECT_EQ(ends, 1u);
        std::string failure;
        const std::vector<InterpretedMove> all = testutil::Interpret(dir.path / "J_Job.nc", 0.25, false, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // The cuts: the layers' programs' in their run order (pocketing:
        // deepest first, so layer 1 first here).
        std::vector<InterpretedMove> layers;
        for (int layer : {1, 2, 3}) {
            const std::vector<InterpretedMove> one =
                testutil::Interpret(dir.path / ("L_L" + std::to_string(layer) + ".nc"), 0.25, false, &failure);
            ASSERT_TRUE(failure.empty()) << failure;
            for (const InterpretedMove& m : one)
                if (m.feed) layers.push_back(m);
        }
        std::vector<InterpretedMove> cuts;
        for (const InterpretedMove& m : all)
            if (m.feed) cuts.push_back(m);
        ASSERT_EQ(cuts.size(), layers.size());
        for (size_t i = 0; i < cuts.size(); ++i) {
            ASSERT_NEAR(cuts[i].x, layers[i].x, 1e-9) << i;
            ASSERT_NEAR(cuts[i].y, layers[i].y, 1e-9) << i;
            ASSERT_NEAR(cuts[i].z, layers[i].z, 1e-9) << i;
        }
        // The time of the moves as read, at the rapid rate of the estimates,
        // with the one dwell: the estimate's (the parts' sum) to the second.
        const std::regex dwell(R"(G4 P([0-9.]+))");
        std::smatch d;
        ASSERT_TRUE(std::regex_search(text, d, dwell));
        double minutes = std::stod(d[1]) / 60;
        for (size_t i = 1; i < all.size(); ++i) {
            const double len = std::hypot(all[i].x - all[i - 1].x, all[i].y - all[i - 1].y, all[i].z - all[i - 1].z);
            minutes += len / (all[i].feed ? all[i].rate : 400);
        }
        const CliParse parse = testutil::ParseWords(std::string(strategy) + "--program job");
        ASSERT_TRUE(parse.Ok());
        Drawing drawing;
        DrawDesign(drawing, parse.request.entries, '.');
        double estimate = 0;
        for (const ToolpathSummary& s :
             EstimateJob(drawing.Grooves, MachiningOf(parse.request.entries), GeometryOf(parse.request.entries)))
            estimate += s.Minutes;
        // (The interpreter's positions are the written ones, to 5 decimals.)
        EXPECT_NEAR(minutes, estimate, estimate * 1e-4 + 1.0 / 60) << minutes << " " << estimate;
        EXPECT_NE(job.out.find("job: cutting"), std::string::npos);
        EXPECT_NE(job.out.find(DurationText(estimate)), std::string::npos) << job.out;
    }
}

TEST(SafeCarving, TimesAreSaidOneWayEverywhere)
{
    const std::pair<double, const char*> times[] = {
        {0, "0 min 0 s"},          {12.5, "12 min 30 s"},       {59.99, "59 min 59 s"},
        {59.995, "1 h 0 min"},     {140.4, "2 h 20 min"},       {140.5, "2 h 21 min"},
        {60 * 30 + 0.2, "30 h 0 min"},
    };
    for (const auto& [minutes, text] : times) EXPECT_EQ(DurationText(minutes), text) << minutes;
}

// A summary counts what its strategy cuts, in the singular or plural.
TEST(SafeCarving, SummariesCountWhatTheyCut)
{
    ToolpathSummary s;
    s.Carving = true;
    EXPECT_EQ(SummaryLine(s, Unit::Inch).substr(0, 14), "L1: 0 grooves,");
    s.Grooves = 1, s.TooWide = 1, s.Shortfall = 0.25;
    EXPECT_NE(SummaryLine(s, Unit::Inch).find("L1: 1 groove, "), std::string::npos) << SummaryLine(s, Unit::Inch);
    EXPECT_NE(SummaryLine(s, Unit::Inch).find("; 1 groove wider than the cutter reaches (by up to 0.250 in each side)"),
              std::string::npos);
    ToolpathSummary pocket;
    pocket.Layer = 1;
    EXPECT_EQ(SummaryLine(pocket, Unit::Millimetre).substr(0, 14), "L2: 0 regions,");
    pocket.Regions = 1, pocket.Plunges = 1;
    EXPECT_NE(SummaryLine(pocket, Unit::Millimetre).find("L2: 1 region, "), std::string::npos);
    EXPECT_NE(SummaryLine(pocket, Unit::Millimetre).find("; 1 straight plunge (no room to ramp)"), std::string::npos);
}

// Settings that cannot cut what is asked are refused before anything is
// written; those at their limit are taken. (Hostile inputs from a review.)
TEST(SafeCarving, SettingsThatCannotCutAreRefusedUpFront)
{
    testutil::TempDir dir("grovanta_refused");
    struct Case {
        const char* args;
        int code;
        const char* says;
    } cases[] = {
        // Every format made from the tool paths refuses an end mill that
        // carves in the same words.
        {"--formats relief --tool-shape flat", 2, "grovanta-cli: no tool paths with these settings: carving follows"},
        {"--formats stl --tool-shape flat", 2, "grovanta-cli: no tool paths with these settings: carving follows"},
        {"--formats gcode --tool-shape flat", 2, "grovanta-cli: no tool paths with these settings: carving follows"},
        {"--formats relief --tool-shape vbit --tool-diameter 1 --vbit-tip 2", 2, "it has no cone"},
        // Pocketing never swaps the chosen tool for an end mill unsaid.
        {"--formats gcode --strategy pocket --tool-shape ball --tool-diameter 0.25", 2,
         "pocketing clears each layer flat to straight walls, which needs an end mill (--tool-shape flat); a ball "},
        {"--formats stl --strategy pocket --tool-shape vbit", 2, "needs an end mill (--tool-shape flat); a V-bit "},
        {"--formats relief --strategy pocket", 2, "needs an end mill (--tool-shape flat)"},
        // The finishing ring takes at most the tool's radius.
        {"--formats gcode --strategy pocket --tool-shape flat --tool-diameter 0.25 --feed 150 --finish-allowance 0.2",
         2, "the finish allowance (0.2) is more than the tool's radius (0.125)"},
        {"--formats gcode --strategy pocket --tool-shape flat --tool-diameter 0.25 --feed 150 --groove-sets 4 "
         "--finish-allowance 0.125",
         0, nullptr},
        // The least of the board a program may leave (the start: 0.125 in).
        {"--formats gcode --stock-thickness 0.25", 2,
         "layer 2 cuts 0.200 in deep, leaving 0.050 in of the 0.250 in stock, less than the 0.125 in it must keep "
         "(--min-thickness)"},
        {"--formats gcode --stock-thickness 0.25 --min-thickness 0.05", 0, nullptr},
        {"--formats stl --mm --stock-thickness 7 --max-depth 5", 2, "less than the 3.00 mm it must keep"},
        // Programs of sizes in the other unit run the machine at 25.4 times
        // the size or the feed: refused unless forced (they were written).
        {"--formats gcode --panel-width 600 --panel-height 400", 2,
         "the sizes look typed in the other unit (600 x 400 in is 15.2 x 10.2 m): nothing was written (--force writes "
         "them all the same)"},
        {"--formats gcode --panel-width 600 --panel-height 400 --force", 0, nullptr},
        {"--formats svg --panel-width 600 --panel-height 400", 0, nullptr},
        {"--mm --formats gcode --feed 60", 2, "the sizes look typed in the other unit (a feed of 60.0 mm/min is 2.36 in/min)"},
        // A machine's travel: a job beyond it is refused, one within it written.
        {"--formats gcode --mm --machine grbl-router --panel-width 1000 --panel-height 600", 2,
         "the job spans 1065 x 648 x 10 mm (the cutter's reach included), more than the Hobby GRBL router's travel of "
         "800 x 800 x 100 mm in X (--machine)"},
        {"--formats gcode --machine grbl-router", 0, nullptr},
        {"--formats gcode --mm --machine linuxcnc-router --panel-width 1000 --panel-height 600", 0, nullptr},
        {"--formats gcode --machine nowhere.txt", 2, "is neither grbl-router nor linuxcnc-router, nor a profile file"},
        // Fitted arcs may stray a fiftieth of the tool's diameter at most.
        {"--formats gcode --arc-tolerance 0.5", 2, "the arc tolerance (0.5) is more than 0.02"},
        {"--formats gcode --arc-tolerance 0.02", 0, nullptr},
    };
    for (const Case& c : cases) {
        const fs::path out = dir.path / "out";
        fs::remove_all(out);
        const testutil::ProcessResult r = testutil::RunCli(std::string(c.args) + " --basename R --out out", dir.path);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        if (c.says != nullptr) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
            EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out)) << c.args << ": something was written";
        }
    }
}

// A job of weeks is planned for nothing unasked: a relief of it is refused
// at once, a layout's cut list goes without its times. (Before, both
// planned every panel's pocketing for hours.)
TEST(SafeCarving, AJobOfWeeksIsNeverPlannedUnasked)
{
    testutil::TempDir dir("grovanta_weeks");
    testutil::WriteFile(dir.path / "ok.csv", "name,width,height,x,y\nA,100,100,0,0\nB,100,100,103,0\n");
    const std::string runaway = "--mm --strategy pocket --tool-shape flat --tool-diameter 0.01 --step-down 0.001 ";
    testutil::ProcessResult r = testutil::RunCli(runaway + "--layout ok.csv --formats svg --basename L", dir.path);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string list = testutil::ReadFile(dir.path / "L_Layout.txt");
    EXPECT_NE(list.find("No machining times: the tool paths of panel \"A\" would cut for about "), std::string::npos)
        << list;
    EXPECT_NE(list.find("none were planned (--force plans them)"), std::string::npos) << list;
    r = testutil::RunCli(runaway + "--formats relief --basename R", dir.path);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("the relief's tool paths would cut for about"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "R.txt"));
    r = testutil::RunCli(runaway + "--layout ok.csv --formats relief --basename LR", dir.path);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "LR.txt"));
}
