// Cabinet layouts: one pattern over several panels, each machined on its
// own. The panels' programs are read by the LinuxCNC interpreter and swept
// through the relief model; together they must carve what the whole front
// carves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/CliOptions.h"
#include "tests/CliWords.h"
#include "model/Design.h"
#include "engine/Draw.h"
#include "model/LayoutFile.h"
#include "model/Translate.h"
#include "writers/LayoutSet.h"
#include "cam/Relief.h"
#include "tests/Admesh.h"
#include "tests/Rs274.h"
#include "tests/TestUtil.h"

using namespace grovanta;
namespace fs = std::filesystem;

namespace {

// Three doors in a row 3 mm apart and a drawer front across them above.
const char* const kCabinet = "name,width,height,x,y\n"
                             "Left,100,140,0,0\n"
                             "Middle,100,140,103,0\n"
                             "Right,100,140,206,0\n"
                             "Drawer,306,60,0,143\n";



} // namespace

TEST(Layout, PanelsAreCheckedAndTheirValuesTakenByTheFieldRules)
{
    struct Case {
        const char* csv;
        const char* error; // empty: taken
    };
    const Case cases[] = {
        {kCabinet, ""},
        {"Name , Width,HEIGHT,x,y\r\n\r\n\"Door-1\",10.5,20,0,0\r\nDoor_2,10,20,10.5,0\r\n", ""}, // edges that meet
        {"\xEF\xBB\xBFname,width,height,x,y\nA,1,1,0,0\n", ""},
        // Lines ended by CR alone (an old spreadsheet's) are lines too.
        {"name,width,height,x,y\rA,1,1,0,0\rB,1,1,5,5\r", ""},
        {"name,width,height,x,y\rLeft,100,140,0\r", "line 2: a panel is five values"},
        {"name,width,height,x,y\nLeft,100,140,0,0\nMiddle,100,140,90,0\n", "the panels \"Left\" and \"Middle\" overlap"},
        {"name,width,height,x,y\nTop,50,50,10,10\nInner,10,10,20,20\n", "the panels \"Top\" and \"Inner\" overlap"},
        {"name,width,height,x,y\n", "the layout has no panels"},
        {"", "the layout is empty"},
        {"name;width;height;x;y\nA;1;1;0;0\n", "line 1: the first line must be the header"},
        {"name,width,height,x,y\nLeft,100,140,0\n", "line 2: a panel is five values"},
        {"name,width,height,x,y\nLeft,100,140,0,0\n\nB,abc,140,200,0\n", "line 4: panel \"B\": its width \"abc\" is not a number"},
        {"name,width,height,x,y\nLeft,100,140,-5,0\n", "line 2: panel \"Left\": its x -5 is outside its range, 0 to 3000"},
        {"name,width,height,x,y\nLeft,0.5,140,0,0\n", "its width 0.5 is outside its range, 1 to 3000"},
        {"name,width,height,x,y\nLeft,1,1,0,0\nleft,1,1,5,5\n", "two panels are named \"left\" (and \"Left\")"},
        {"name,width,height,x,y\nLeft door,1,1,0,0\n", "may hold only letters, digits, '-' and '_'"},
        {"name,width,height,x,y\n../x,1,1,0,0\n", "may hold only letters"},
        {"name,width,height,x,y\n,1,1,0,0\n", "a panel has no name"},
    };
    // A value of 100,000 digits is quoted shortened.
    {
        Layout layout;
        const Status s = ParseLayoutCsv("name,width,height,x,y\nA," + std::string(100000, '1') + ",1,0,0\n", layout);
        EXPECT_FALSE(s.Ok());
        EXPECT_NE(s.Error().find("is outside its range"), std::string::npos) << s.Error().substr(0, 300);
        EXPECT_LT(s.Error().size(), 600u);
    }
    for (const Case& c : cases) {
        Layout layout;
        const Status s = ParseLayoutCsv(c.csv, layout);
        if (*c.error == 0) {
            EXPECT_TRUE(s.Ok()) << c.csv << ": " << s.Error();
            continue;
        }
        EXPECT_FALSE(s.Ok()) << c.csv;
        EXPECT_NE(s.Error().find(c.error), std::string::npos) << c.csv << ": " << s.Error();
    }

    // Values are rounded to the thousandth the fields show; the front is
    // the panels' bounding rectangle and becomes the design's panel.
    Layout layout;
    ASSERT_TRUE(ParseLayoutCsv("name,width,height,x,y\nA,10.12345,20,5,7\nB,4,4,20,30\n", layout).Ok());
    EXPECT_FLOAT_EQ(float(layout.Panels[0].Width), 10.123f);
    Entries e = InitialEntries('.');
    ASSERT_TRUE(ApplyLayout(e, layout).Ok());
    EXPECT_EQ(e.PanelWidth.Text, "19.000");  // 5 .. 24
    EXPECT_EQ(e.PanelHeight.Text, "27.000"); // 7 .. 34
    const LayoutFront front = FrontOf(layout);
    EXPECT_DOUBLE_EQ(front.X, 5);
    EXPECT_DOUBLE_EQ(front.Y, 7);

    // A front wider than a panel may be: the farthest panel is named.
    ASSERT_TRUE(ParseLayoutCsv("name,width,height,x,y\nNear,100,10,0,0\nFar,100,10,2950,0\n", layout).Ok());
    const Status outside = ApplyLayout(e, layout);
    ASSERT_FALSE(outside.Ok());
    EXPECT_NE(outside.Error().find("the panel \"Far\" lies outside the page"), std::string::npos) << outside.Error();
    EXPECT_EQ(e.PanelWidth.Text, "19.000") << "a refused layout changes nothing";

    // The unit switch converts the panels as it converts the length fields.
    ASSERT_TRUE(ParseLayoutCsv("name,width,height,x,y\nA,10,20,0,0\nB,10,20,10,0\n", layout).Ok());
    ASSERT_TRUE(ApplyLayout(e, layout).Ok());
    e.Millimetres = true;
    ConvertLengthEntries(e, true);
    EXPECT_EQ(PanelTextOf(e.PanelLayout.Panels[1], '.').X, "254.000");
    EXPECT_EQ(e.PanelWidth.Text, "508.000");
    EXPECT_TRUE(CheckLayout(e.PanelLayout).Ok());
}

TEST(Layout, DesignFilesKeepTheLayoutAndFilesWithoutOneStayAsTheyWere)
{
    Design d = StartDesign(true, '.');
    EXPECT_EQ(DesignFileText(d).find("layout"), std::string::npos);
    Layout layout;
    ASSERT_TRUE(ParseLayoutCsv(kCabinet, layout).Ok());
    ASSERT_TRUE(ApplyLayout(d.Settings, layout).Ok());
    const std::string text = DesignFileText(d);
    const DesignLoad back = ParseDesignFile(text, ',');
    ASSERT_TRUE(back.Ok()) << back.Error();
    EXPECT_EQ(back.Result.Settings.PanelLayout, layout);
    EXPECT_EQ(back.Result.Settings.PanelWidth.Text, "306,000");
    EXPECT_EQ(back.Result.Settings.PanelHeight.Text, "203,000");

    // The layout is read last: a panel size in the fields does not win.
    std::string edited = std::regex_replace(text, std::regex("\"panel-width\": \"306.000\""), "\"panel-width\": \"50\"");
    ASSERT_NE(edited, text);
    EXPECT_EQ(ParseDesignFile(edited, '.').Result.Settings.PanelWidth.Text, "306.000");

    struct Broken {
        const char* from;
        const char* to;
        const char* error;
    };
    const Broken broken[] = {
        {"\"x\": \"103.000\"", "\"x\": \"90\"", "the panels \"Left\" and \"Middle\" overlap"},
        {"\"name\": \"Drawer\"", "\"name\": 7", "\"name\" must be a text"},
        {"\"y\": \"143.000\"", "\"why\": \"143.000\"", "has no \"y\""},
    };
    for (const Broken& b : broken) {
        std::string t = text;
        const size_t at = t.find(b.from);
        ASSERT_NE(at, std::string::npos) << b.from;
        t.replace(at, std::strlen(b.from), b.to);
        const DesignLoad r = ParseDesignFile(t, '.');
        EXPECT_FALSE(r.Ok()) << b.to;
        EXPECT_NE(r.Error().find(b.error), std::string::npos) << r.Error();
    }
    // --layout with a design kept in the other unit: its panels converted
    // as the unit switch converts them.
    testutil::TempDir dir("grovanta_layout_unit");
    Design inch = StartDesign(false, '.');
    Layout small;
    ASSERT_TRUE(ParseLayoutCsv("name,width,height,x,y\nA,10,20,0,0\nB,10,20,10.5,0\n", small).Ok());
    ASSERT_TRUE(ApplyLayout(inch.Settings, small).Ok());
    ASSERT_TRUE(SaveDesign(inch, (dir.path / "inch.grovanta").string()).Ok());
    Layout got;
    ASSERT_TRUE(LoadLayout((dir.path / "inch.grovanta").string(), '.', true, got).Ok());
    EXPECT_EQ(PanelTextOf(got.Panels[1], '.').X, "266.700");
    EXPECT_EQ(PanelTextOf(got.Panels[0], '.').Height, "508.000");
    ASSERT_TRUE(LoadLayout((dir.path / "inch.grovanta").string(), '.', false, got).Ok());
    EXPECT_EQ(got, small);

    const std::string empty = std::regex_replace(text, std::regex("\"layout\": \\[[^\\]]*\\]"), "\"layout\": []");
    ASSERT_NE(empty, text);
    const DesignLoad none = ParseDesignFile(empty, '.');
    EXPECT_FALSE(none.Ok());
    EXPECT_NE(none.Error().find("\"layout\" has no panels"), std::string::npos) << none.Error();
}

// The acceptance case: every panel's programs, read by rs274 and swept
// through the relief model, carve what the whole front's relief holds on
// that panel; a groove crossing a gap is as deep on both sides.
TEST(Layout, EachPanelsProgramsCarveTheFrontsReliefOnThatPanel)
{
    testutil::TempDir dir("grovanta_layout");
    testutil::WriteFile(dir.path / "cabinet.csv", kCabinet);
    const std::string words = "--mm --border-x 20 --border-y 20 --groove-sets 3 --seed 321 --wobbles-per-line 1";
    const testutil::ProcessResult run =
        testutil::RunCli(words + " --layout cabinet.csv --formats eps,gcode,svg,dxf,relief --basename K --out out", dir.path);
    ASSERT_EQ(run.code, 0) << run.err;

    // The files: the front's own once, the per-panel formats per panel.
    const std::vector<std::string> files = testutil::FolderNames(dir.path / "out");
    auto has = [&](const std::string& n) { return std::find(files.begin(), files.end(), n) != files.end(); };
    for (const char* n : {"K.txt", "K_All.EPS", "K_L3.EPS", "K_Layout.png", "K_Layout.txt"}) EXPECT_TRUE(has(n)) << n;
    for (const char* n : {"K_L1.nc", "K_L1.svg", "K_All.dxf", "K_Relief.png", "K_L1.BMP"}) EXPECT_FALSE(has(n)) << n;
    for (const char* p : {"Left", "Middle", "Right", "Drawer"})
        for (const char* s : {"_L1.nc", "_L3.nc", "_L1.svg", "_All.svg", "_L2.dxf", "_Relief.png", "_Height.png", "_Height8.png"})
            EXPECT_TRUE(has(std::string("K_") + p + s)) << p << s;
    EXPECT_EQ(files.size(), 5u + 2u + 4u * 14u);

    // The front as the design draws it.
    const CliParse parse = testutil::ParseWords(words + " --layout " + (dir.path / "cabinet.csv").string());
    ASSERT_TRUE(parse.Ok()) << parse.Error();
    Drawing d;
    const DesignParameters p = DrawDesign(d, parse.request.entries, '.');
    EXPECT_EQ(p.PanelWidth, 306);
    EXPECT_EQ(p.PanelHeight, 203);
    const FileSetOptions opts = SaveOptionsOf(parse.request.entries, parse.request.formats);
    const MachiningSettings& m = opts.Machining;
    const Pattern& front = d.Grooves;
    const double ppu = 2; // the panels' corners fall on the pixel grid
    const HeightMap whole = CarvedRelief(front, m, opts.Geometry, ppu);
    const double pageH = double(front.PageHeight()), bx = double(front.BorderX), by = double(front.BorderY);
    const double tolerance = 0.05; // mm, or a pixel's depth step where the surface is steeper
    const Layout& layout = parse.request.entries.PanelLayout;

    std::vector<HeightMap> swept;
    for (const LayoutPanel& panel : layout.Panels) {
        HeightMap sim = PageHeightMap(front, ppu);
        {
            ReliefSweep sweep(sim, m.Profile());
            for (int k = 0; k < 3; ++k) {
                std::string failure;
                const fs::path program = dir.path / "out" / ("K_" + panel.Name + "_L" + std::to_string(k + 1) + ".nc");
                const auto moves = testutil::Interpret(program, m.ToolDiameter, true, &failure);
                ASSERT_TRUE(failure.empty()) << failure;
                ASSERT_FALSE(moves.empty());
                // Each groove (feed moves between rapids) cuts into its panel:
                // the others, whole in the front's borders or on another
                // panel, are not in its programs.
                const double r = m.ToolDiameter / 2;
                bool inGroove = false, reaches = true;
                for (const testutil::InterpretedMove& mv : moves) {
                    if (!mv.feed) {
                        EXPECT_TRUE(!inGroove || reaches) << panel.Name << ": a groove that never reaches it";
                        inGroove = false;
                        continue;
                    }
                    if (!inGroove) inGroove = true, reaches = false;
                    const double depth = std::min(r, std::max(0.0, -mv.z));
                    const double dx = std::max({0.0, -mv.x, mv.x - panel.Width});
                    const double dy = std::max({0.0, -mv.y, mv.y - panel.Height});
                    reaches = reaches || std::hypot(dx, dy) < std::sqrt(depth * (2 * r - depth)) - 1e-3;
                }
                std::vector<Move> onFront;
                // X0 Y0 is the panel's own lower-left corner.
                for (const testutil::InterpretedMove& mv : moves)
                    onFront.push_back({mv.feed ? MoveKind::Feed : MoveKind::Rapid, mv.x + bx + panel.X,
                                       mv.y + by + panel.Y, mv.z, 0});
                sweep.Add(onFront.data(), onFront.size());
            }
        }
        // The panel's pixels on the front's grid.
        const int c0 = int(std::lround((bx + panel.X) * ppu)), c1 = int(std::lround((bx + panel.X + panel.Width) * ppu));
        const int r0 = int(std::lround((pageH - by - panel.Y - panel.Height) * ppu));
        const int r1 = int(std::lround((pageH - by - panel.Y) * ppu));
        long close = 0, total = 0, cut = 0;
        double worst = 0;
        for (int y = r0; y < r1; ++y)
            for (int x = c0; x < c1; ++x) {
                const double s = sim.At(x, y), w = whole.At(x, y);
                double step = 0;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    step = std::max(step, std::fabs(w - whole.At(x + dx, y + dy)));
                worst = std::max(worst, std::fabs(s - w));
                ++total;
                close += std::fabs(s - w) <= std::max(tolerance, step);
                cut += w < -0.1;
            }
        EXPECT_GE(double(close) / double(total), 0.99) << panel.Name << ": worst difference " << worst << " mm";
        RecordProperty(panel.Name + " share within tolerance", std::to_string(double(close) / double(total)));
        EXPECT_GT(double(cut) / double(total), 0.3) << panel.Name << ": the front is carved there";
        swept.push_back(std::move(sim));
    }

    // The gaps: each side's program runs its grooves on into its border and
    // over the gap; there both cut the same grooves at the same depth.
    struct Gap {
        int a, b;           // panels on either side
        double x, y, w, h;  // the gap, in the front
    };
    const Gap gaps[] = {{0, 1, 100, 0, 3, 140}, {1, 2, 203, 0, 3, 140}, {0, 3, 0, 140, 100, 3}};
    for (const Gap& g : gaps) {
        const int c0 = int(std::lround((bx + g.x) * ppu)), c1 = int(std::lround((bx + g.x + g.w) * ppu));
        const int r0 = int(std::lround((pageH - by - g.y - g.h) * ppu)), r1 = int(std::lround((pageH - by - g.y) * ppu));
        long same = 0, total = 0, cut = 0;
        for (int y = r0; y < r1; ++y)
            for (int x = c0; x < c1; ++x) {
                const double a = swept[g.a].At(x, y), b = swept[g.b].At(x, y), w = whole.At(x, y);
                double step = 0;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    step = std::max(step, std::fabs(w - whole.At(x + dx, y + dy)));
                ++total;
                same += std::fabs(a - b) <= std::max(tolerance, step);
                cut += a < -0.5 && b < -0.5;
            }
        EXPECT_GE(double(same) / double(total), 0.99) << layout.Panels[g.a].Name << " / " << layout.Panels[g.b].Name;
        EXPECT_GT(cut, 0) << "no groove crosses the gap beside " << layout.Panels[g.a].Name;
    }
}

TEST(Layout, AnOverviewAndACutListOfTheFront)
{
    testutil::TempDir dir("grovanta_layout_overview");
    testutil::WriteFile(dir.path / "cabinet.csv", kCabinet);
    const testutil::ProcessResult run = testutil::RunCli(
        "--mm --border-x 20 --border-y 20 --groove-sets 3 --layout cabinet.csv --formats svg --basename V", dir.path);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Layout V: 4 panels, the cut list in V_Layout.txt"), std::string::npos) << run.out;

    // Pillow: the picture's size, and the colour along each panel's outline
    // and in the gaps.
    const char* const script = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
print(im.size[0], im.size[1])
for x, y in [(int(a), int(b)) for a, b in (p.split(",") for p in sys.argv[2:])]:
    print(*im.getpixel((x, y)))
)PY";
    testutil::WriteFile(dir.path / "look.py", script);
    // The previews' resolution, 100 per inch: the page 346 x 243 mm. The
    // left door's outline at its left edge and at its top, the middle of the
    // gap beside it, the door's middle.
    const double ppu = 100 / 25.4;
    auto at = [&](double x, double y) { // page millimetres, y up
        return std::to_string(int(std::lround(x * ppu))) + "," + std::to_string(int(std::lround((243 - y) * ppu)));
    };
    auto atFloor = [&](double x, double y) {
        return std::to_string(int(std::lround(x * ppu))) + "," + std::to_string(int(std::floor((243 - y) * ppu)));
    };
    const testutil::ProcessResult look =
        testutil::RunCommand("/usr/bin/python3 look.py V_Layout.png " + at(20, 90) + " " + at(70, 160) + " " +
                                 atFloor(121.5, 90) + " " + at(70, 60),
                             dir.path);
    ASSERT_EQ(look.code, 0) << look.err;
    std::istringstream in(look.out);
    int w = 0, h = 0;
    in >> w >> h;
    EXPECT_EQ(w, int(std::ceil(346 * ppu)));
    EXPECT_EQ(h, int(std::ceil(243 * ppu)));
    int rgb[4][3] = {};
    for (auto& px : rgb) in >> px[0] >> px[1] >> px[2];
    for (int k : {0, 1})
        EXPECT_TRUE(rgb[k][0] == 30 && rgb[k][1] == 40 && rgb[k][2] == 90)
            << "outline " << k << ": " << rgb[k][0] << " " << rgb[k][1] << " " << rgb[k][2];
    // The gap is faded towards grey: its colour channels closer together
    // than on the wood.
    auto tint = [](const int* c) { return double(c[0] - c[2]) / std::max(1, c[0]); };
    EXPECT_LT(tint(rgb[2]), tint(rgb[3])) << "gap against panel";

    // The cut list: each panel as given, its three layers' times and its
    // total, and the total of all; the times are those the programs of a
    // G-code save report.
    const std::string list = testutil::ReadFile(dir.path / "V_Layout.txt");
    for (const char* row : {"Left      100.000    140.000    0.000      0.000", "Middle    100.000    140.000    103.000    0.000",
                            "Drawer    306.000    60.000     0.000      143.000"})
        EXPECT_NE(list.find(row), std::string::npos) << list;
    const testutil::ProcessResult gcode = testutil::RunCli("--mm --border-x 20 --border-y 20 --groove-sets 3 --layout cabinet.csv "
                                              "--formats gcode --basename G", dir.path);
    ASSERT_EQ(gcode.code, 0) << gcode.err;
    // "G-code G_Left L1: 9 grooves, cutting 1234.5 mm, rapid 45.6 mm, about 2 min 3 s"
    std::smatch m;
    const std::regex l1("G-code G_Left L1: .*about (\\d+) min (\\d+) s");
    ASSERT_TRUE(std::regex_search(gcode.out, m, l1)) << gcode.out;
    const std::string time = m[1].str() + " min " + m[2].str() + " s";
    const size_t row = list.find("\nLeft ");
    ASSERT_NE(row, std::string::npos);
    // (The L1 column follows the name's 10 characters and four of 11.)
    EXPECT_EQ(list.substr(row + 1 + 54, time.size()), time) << "L1 of Left is " << time << " in:\n" << list;
    EXPECT_NE(list.find("\nall panels"), std::string::npos) << list;
}

TEST(Layout, ABadLayoutIsAClearErrorAndWritesNothing)
{
    struct Case {
        const char* name;
        const char* csv;
        const char* error;
    };
    const Case cases[] = {
        {"overlapping", "name,width,height,x,y\nLeft,100,140,0,0\nMiddle,100,140,90,0\n",
         "--layout: \"cabinet.csv\": the panels \"Left\" and \"Middle\" overlap"},
        {"outside the page", "name,width,height,x,y\nLeft,100,140,0,0\nFar,100,140,2950,0\n",
         "the panel \"Far\" lies outside the page"},
        {"below the page", "name,width,height,x,y\nLeft,100,140,0,-3\n", "its y -3 is outside its range"},
        {"empty", "name,width,height,x,y\n", "the layout has no panels"},
        {"a bad line", "name,width,height,x,y\nLeft,100,140,0,0\nRight,100,140;206,0\n",
         "line 3: a panel is five values"},
        {"an unknown outline", "name,width,height,x,y,outline\nLeft,100,140,0,0,hexagon\n",
         "line 2: panel \"Left\": its outline \"hexagon\" is none of rectangle, rounded, arched, cathedral, oval or drawn"},
        {"an outline without its column", "name,width,height,x,y\nLeft,100,140,0,0,oval\n",
         "line 2: a panel is five values"},
        {"an arch the panel cannot hold", "name,width,height,x,y,outline\nLeft,100,140,0,0,\nLow,100,40,103,0,arched\n",
         "panel \"Low\": no tool paths with these settings: the arch's rise (75.00 mm) is above 0 and at most the panel's "
         "height (40.00 mm) (--arch-rise); nothing was written"},
    };
    for (const Case& c : cases) {
        testutil::TempDir dir("grovanta_layout_bad");
        testutil::WriteFile(dir.path / "cabinet.csv", c.csv);
        const testutil::ProcessResult run =
            testutil::RunCli("--mm --layout cabinet.csv --formats eps,bmp,gcode,svg,relief --out out --basename B", dir.path);
        EXPECT_EQ(run.code, 2) << c.name;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.name << ": " << run.err;
        EXPECT_TRUE(!fs::exists(dir.path / "out") || fs::is_empty(dir.path / "out")) << c.name << ": something was written";
    }
    // A layout in a design file is checked as well.
    testutil::TempDir dir("grovanta_layout_bad");
    testutil::WriteFile(dir.path / "d.grovanta",
                        R"({"format": "grovanta-design", "version": 1, "units": "mm",
                           "layout": [{"name": "A", "width": "10", "height": "10", "x": "0", "y": "0"},
                                      {"name": "B", "width": "10", "height": "10", "x": "5", "y": "5"}]})");
    const testutil::ProcessResult run = testutil::RunCli("--design d.grovanta --out out", dir.path);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("the panels \"A\" and \"B\" overlap"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path / "out"));
}

// A layout's cut list never takes another set's report: a set may not be
// named NAME_Layout, and a report of that name (from an earlier version) is
// neither replaced by a layout's save nor removed by a save without one.
TEST(Layout, ACutListNeverTakesAReportsName)
{
    testutil::TempDir dir("grovanta_layout_names");
    testutil::WriteFile(dir.path / "two.csv", "name,width,height,x,y\nA,100,100,0,0\nB,100,100,103,0\n");
    testutil::ProcessResult run = testutil::RunCli("--mm --groove-sets 3 --formats eps --basename S_Layout", dir.path);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("ends in \"_Layout\""), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path / "S_Layout.txt"));
    const std::string report = "Random Seed : 200\r\n(a report of a set named S_Layout)\r\n";
    testutil::WriteFile(dir.path / "S_Layout.txt", report);
    run = testutil::RunCli("--mm --groove-sets 3 --layout two.csv --formats svg --basename S", dir.path);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("is not a cut list of this layout"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path / "S.txt")) << "nothing was written";
    EXPECT_EQ(testutil::ReadFile(dir.path / "S_Layout.txt"), report);
    run = testutil::RunCli("--mm --groove-sets 3 --formats eps --basename S", dir.path);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(testutil::ReadFile(dir.path / "S_Layout.txt"), report);
}

// A panel renamed only in case is the same panel: its files under the old
// name go (they stood beside the new ones), but a folder that takes both
// names for one file keeps it.
TEST(Layout, APanelRenamedInCaseLeavesNoFilesOfItsOldName)
{
    testutil::TempDir dir("grovanta_layout_case");
    testutil::WriteFile(dir.path / "old.csv", "name,width,height,x,y\nDoor1,100,100,0,0\nB,100,100,103,0\n");
    testutil::WriteFile(dir.path / "new.csv", "name,width,height,x,y\ndoor1,100,100,0,0\nB,100,100,103,0\n");
    ASSERT_EQ(testutil::RunCli("--mm --groove-sets 3 --layout old.csv --formats svg --basename S", dir.path).code, 0);
    ASSERT_TRUE(fs::exists(dir.path / "S_Door1_L1.svg"));
    const testutil::ProcessResult run =
        testutil::RunCli("--mm --groove-sets 3 --layout new.csv --formats svg --basename S", dir.path);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.path / "S_door1_L1.svg"));
    EXPECT_TRUE(fs::exists(dir.path / "S_B_L1.svg"));
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find("S_Door1"), std::string::npos) << e.path();
    EXPECT_NE(run.err.find("removed from an earlier save of this set"), std::string::npos) << run.err;
}

// A layout taken into the other unit is checked as one typed there: panels
// too small for the panel fields are refused (nothing written), and panels
// that touch still touch, whatever the rounding of large values.
TEST(Layout, ALayoutConvertedToTheOtherUnitIsOneOrIsRefused)
{
    testutil::TempDir dir("grovanta_layout_units");
    struct Case {
        const char* panels;
        const char* error; // nullptr: taken
    } cases[] = {
        {R"({"name": "A", "width": "10", "height": "50", "x": "0", "y": "0"})",
         "panel \"A\": its width 0.394 is outside its range, 1 to 3000"},
        {R"({"name": "A", "width": "1", "height": "1", "x": "0", "y": "0"},
            {"name": "B", "width": "1", "height": "1", "x": "1", "y": "0"})",
         "its width 0.039 is outside its range"},
        {R"({"name": "A", "width": "100", "height": "50", "x": "0", "y": "0"})", nullptr},
    };
    for (const Case& c : cases) {
        testutil::WriteFile(dir.path / "strips.grovanta",
                            std::string(R"({"format": "grovanta-design", "version": 1, "units": "mm", "layout": [)") +
                                c.panels + "]}");
        const testutil::ProcessResult run = testutil::RunCli("--layout strips.grovanta --formats svg --out out", dir.path);
        if (c.error == nullptr) {
            EXPECT_EQ(run.code, 0) << run.err;
        } else {
            EXPECT_EQ(run.code, 2) << c.panels;
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(dir.path / "out"));
        }
        fs::remove_all(dir.path / "out");
    }
    // Inch panels that touch, taken into millimetres above 2048 mm, where
    // single precision rounds to a quarter of a thousandth.
    Entries e = InitialEntries();
    Layout inch;
    inch.Panels = {{"A", 5.974, 10, 89.059, 0, {}}, {"B", 5.974, 10, 95.033, 0, {}}};
    ASSERT_TRUE(ApplyLayout(e, inch));
    ConvertLengthEntries(e, true);
    EXPECT_TRUE(CheckLayout(e.PanelLayout)) << CheckLayout(e.PanelLayout).Error();
    EXPECT_EQ(e.PanelLayout.Panels.size(), 2u);
}

TEST(Layout, ABatchWritesEachSeedsPanelsAndAnotherLayoutReplacesTheSizeGiven)
{
    testutil::TempDir dir("grovanta_layout_batch");
    testutil::WriteFile(dir.path / "two.csv", "name,width,height,x,y\nA,60,40,0,0\nB,60,40,63,0\n");
    const testutil::ProcessResult run =
        testutil::RunCli("--mm --panel-width 400 --layout two.csv --border-x 15 --border-y 15 --groove-sets 2 --seeds 101,102 "
            "-j 2 --formats gcode --basename S --out out",
            dir.path);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("the panel's size is the layout's front, 123.000 x 40.000"), std::string::npos) << run.err;
    for (const char* seed : {"S_S0101", "S_S0102"})
        for (const char* f : {"_A_L1.nc", "_B_L3.nc", "_Layout.png", "_Layout.txt", ".txt"})
            EXPECT_TRUE(fs::exists(dir.path / "out" / (std::string(seed) + f))) << seed << f;
    // Different seeds: different grooves on the same panel.
    EXPECT_NE(testutil::ReadFile(dir.path / "out" / "S_S0101_A_L1.nc"), testutil::ReadFile(dir.path / "out" / "S_S0102_A_L1.nc"));
    // The panel's programs say which panel they cut.
    EXPECT_NE(testutil::ReadFile(dir.path / "out" / "S_S0101_B_L1.nc")
                  .find("(panel B of a layout: 60.000 x 40.000 mm, its lower-left corner at 63.000, 0.000 in the front)"),
              std::string::npos);
}

// A panel row may name its own outline: each door of a cabinet its own
// arch, sized by the design's outline settings to the panel. Its solid
// follows it (admesh), the front is no door, and a design file keeps each
// row's outline.
TEST(Layout, EachPanelMayNameItsOwnOutline)
{
    testutil::TempDir dir("grovanta_layout_outline");
    testutil::WriteFile(dir.path / "cab.csv",
                        "name,width,height,x,y,outline\nLeft,300,500,0,0,arched\nRight,300,500,303,0,\n"
                        "Drawer,603,150,0,503,oval\n");
    const std::string args = "--mm --groove-sets 8 --arch-rise 60 --layout cab.csv --formats stl,svg --basename K";
    const testutil::ProcessResult run = testutil::RunCli(args + " --out a --save-design a/K.grovanta", dir.path);
    ASSERT_EQ(run.code, 0) << run.err;
    const double thickness = 19; // the start stock in mm
    // The arch: 60 mm over the 300 mm width.
    const double r = (150.0 * 150.0 + 60.0 * 60.0) / 120.0, half = std::asin(150.0 / r);
    const double archCut = 300.0 * 60.0 - (r * r * half - 150.0 * (r - 60.0)); // the corners above it
    const double ovalCut = 603.0 * 150.0 * (1 - std::acos(-1.0) / 4);
    const testutil::Admesh left = testutil::RunAdmesh(dir.path / "a" / "K_Left.stl");
    const testutil::Admesh right = testutil::RunAdmesh(dir.path / "a" / "K_Right.stl");
    const testutil::Admesh drawer = testutil::RunAdmesh(dir.path / "a" / "K_Drawer.stl");
    for (const testutil::Admesh* a : {&left, &right, &drawer}) {
        EXPECT_EQ(a->parts, 1);
        EXPECT_EQ(a->disconnected + a->degenerate + a->backwards, 0);
    }
    // The arched door lacks the corners above its arch: less their stock,
    // and more than that less what grooves and ramps take of it.
    EXPECT_LT(right.volume - left.volume, archCut * thickness);
    EXPECT_GT(right.volume - left.volume, archCut * thickness * 0.6);
    EXPECT_LT(drawer.volume, 603.0 * 150.0 * thickness - ovalCut * thickness * 0.9);
    EXPECT_EQ(testutil::ReadFile(dir.path / "a" / "K_All.svg").find("id=\"door\""), std::string::npos)
        << "the front is no door";
    EXPECT_NE(testutil::ReadFile(dir.path / "a" / "K_Left_All.svg").find("id=\"door\""), std::string::npos);
    EXPECT_EQ(testutil::ReadFile(dir.path / "a" / "K_Right_All.svg").find("id=\"door\""), std::string::npos);
    // The design file names each row's outline and writes the same files.
    const std::string design = testutil::ReadFile(dir.path / "a" / "K.grovanta");
    EXPECT_NE(design.find("\"outline\": \"arched\""), std::string::npos) << design;
    EXPECT_NE(design.find("\"outline\": \"oval\""), std::string::npos) << design;
    const testutil::ProcessResult again =
        testutil::RunCli("--design a/K.grovanta --formats stl --out b --basename K", dir.path);
    ASSERT_EQ(again.code, 0) << again.err;
    for (const char* panel : {"K_Left.stl", "K_Right.stl", "K_Drawer.stl"})
        EXPECT_TRUE(testutil::ReadFile(dir.path / "a" / panel) == testutil::ReadFile(dir.path / "b" / panel)) << panel;
}

