// Tool paths as G-code, read by the LinuxCNC interpreter (rs274) and cut in
// a simulation: the tool's disc swept along every feed move below the top.
#include <gtest/gtest.h>

#include <clipper.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "cli/CliOptions.h"
#include "tests/CliWords.h"
#include "engine/Draw.h"
#include "writers/FileSet.h"
#include "cam/Regions.h"
#include "tests/TestUtil.h"
#include "writers/GcodeWriter.h"
#include "writers/Post.h"
#include "writers/GcodeDialects.h"
#include "tests/Rs274.h"
#include "cam/Toolpath.h"
#include "model/Translate.h"

using namespace grovanta;

namespace fs = std::filesystem;

using testutil::Interpret;
using testutil::InterpretedMove;

namespace {

// Pixels of the page at `scale` per unit, pixel centres sampled.
struct Grid {
    int W, H;
    double scale;
    std::vector<double> depth; // lowest Z cut, 0 where nothing is cut
    std::vector<uint8_t> inside, deep; // the region, the region less the tool radius
    double& At(int x, int y) { return depth[size_t(y) * W + x]; }
};

void Fill(const ClipperLib::Paths& paths, double unitsPerDesign, Grid& g, std::vector<uint8_t>& mask)
{
    mask.assign(size_t(g.W) * g.H, 0);
    for (int row = 0; row < g.H; ++row) {
        const double y = (row + 0.5) / g.scale * unitsPerDesign;
        std::vector<double> xs;
        for (const ClipperLib::Path& p : paths)
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                const double ay = double(p[j].Y), by = double(p[i].Y);
                if ((ay <= y) != (by <= y)) xs.push_back(p[j].X + (y - ay) * double(p[i].X - p[j].X) / (by - ay));
            }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int c = std::max(0, int(std::ceil(xs[k] / unitsPerDesign * g.scale - 0.5)));
                 c < g.W && (c + 0.5) / g.scale * unitsPerDesign < xs[k + 1]; ++c)
                mask[size_t(row) * g.W + c] = 1;
    }
}

// The simulated cut as a picture (binary PPM, top row first): uncut
// material light, the cut the darker the deeper, the tool centre's feed
// moves in blue and its rapid moves in red.
void WritePicture(const fs::path& file, Grid& g, const std::vector<InterpretedMove>& moves, double depth)
{
    std::vector<uint8_t> rgb(size_t(g.W) * g.H * 3);
    for (int y = 0; y < g.H; ++y)
        for (int x = 0; x < g.W; ++x) {
            uint8_t* px = &rgb[(size_t(g.H - 1 - y) * g.W + x) * 3];
            const double d = depth > 0 ? std::min(1.0, -g.At(x, y) / depth) : 0;
            const uint8_t grey = g.At(x, y) < 0 ? uint8_t(200 - 110 * d) : 0;
            px[0] = g.At(x, y) < 0 ? grey : 240, px[1] = g.At(x, y) < 0 ? grey : 226, px[2] = g.At(x, y) < 0 ? grey : 196;
        }
    double px = 0, py = 0;
    for (const InterpretedMove& mv : moves) {
        const double ax = px * g.scale, ay = py * g.scale, bx = mv.x * g.scale, by = mv.y * g.scale;
        const int steps = int(std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const int x = int(ax + (bx - ax) * i / steps), y = int(ay + (by - ay) * i / steps);
            if (x < 0 || y < 0 || x >= g.W || y >= g.H) continue;
            uint8_t* q = &rgb[(size_t(g.H - 1 - y) * g.W + x) * 3];
            if (mv.feed) q[0] = 30, q[1] = 70, q[2] = 200;
            else if ((i / 4) % 2 == 0) q[0] = 220, q[1] = 40, q[2] = 40;
        }
        px = mv.x, py = mv.y;
    }
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << g.W << " " << g.H << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
}

struct Case {
    const char* name;
    const char* args;
    size_t tilePoints = 0; // 0: the program's own threshold
};

const Case kCases[] = {
    {"mm_defaults", "--mm --panel-width 100 --panel-height 60 --border-x 10 --border-y 10 --groove-sets 4 "
                    "--min-cycle-width 20 --max-cycle-width 40"},
    {"inch_two_layers", "--panel-width 4 --panel-height 3 --border-x 0.5 --border-y 0.5 --groove-sets 3 "
                        "--min-cycle-width 1 --max-cycle-width 2 --three-layers no --depth 0.05 --step-down 0.1"},
    {"tool_wider_than_some", "--mm --panel-width 100 --panel-height 60 --border-x 10 --border-y 10 --groove-sets 4 "
                             "--min-cycle-width 20 --max-cycle-width 40 --min-height 4 --max-height 14 "
                             "--variable-heights yes --tool-diameter 8"},
    {"stepover_10", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                    "--min-cycle-width 20 --max-cycle-width 30 --stepover 10 --depth 1 --step-down 2"},
    {"stepover_90_deep", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                         "--min-cycle-width 20 --max-cycle-width 30 --stepover 90 --depth 4.5 --step-down 1 "
                         "--depth-l2 2"},
    {"trim_material", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                      "--min-cycle-width 20 --max-cycle-width 30 --trim material"},
    {"trim_material_overcut", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                              "--min-cycle-width 20 --max-cycle-width 30 --trim material --overcut 4"},
    {"tool_wider_than_all", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                            "--min-cycle-width 20 --max-cycle-width 30 --tool-diameter 40"},
    // Straight plunges instead of ramps, and steep ramps over a deep layer.
    {"plunges", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                "--min-cycle-width 20 --max-cycle-width 30 --ramp-angle 90"},
    {"steep_ramps_deep", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                         "--min-cycle-width 20 --max-cycle-width 30 --ramp-angle 45 --depth 5 --step-down 2"},
    // Conventional milling, and walls left for a last pass at full depth.
    {"conventional", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                     "--min-cycle-width 20 --max-cycle-width 30 --cut-direction conventional"},
    {"finish_allowance", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                         "--min-cycle-width 20 --max-cycle-width 30 --finish-allowance 0.5 --depth 3 --step-down 1.5"},
    // Large regions are pocketed in overlapping tiles; small ones force it here.
    {"tiled_mm", "--mm --panel-width 100 --panel-height 60 --border-x 10 --border-y 10 --groove-sets 8 "
                 "--min-cycle-width 20 --max-cycle-width 40 --tool-diameter 2", 40},
    {"tiled_inch_stepover_90", "--panel-width 4 --panel-height 3 --border-x 0.5 --border-y 0.5 --groove-sets 6 "
                               "--min-cycle-width 1 --max-cycle-width 2 --tool-diameter 0.1 --stepover 90", 40},
    {"tiled_trim_material_overcut", "--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 "
                                    "--groove-sets 6 --min-cycle-width 20 --max-cycle-width 30 --trim material "
                                    "--overcut 4 --tool-diameter 2", 40},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
class Gcode : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(Gcode, PocketsAreReadByTheInterpreterAndTheCutStaysInTheRegion)
{
    const Case& c = GetParam();
    // Pocketing with an end mill of 1/4 inch or 6 mm unless the case says otherwise.
    const bool metric = std::string(c.args).find("--mm") != std::string::npos;
    std::vector<std::string> args = {"grovanta-cli", "--formats", "gcode", "--strategy", "pocket", "--tool-shape", "flat",
                                     "--tool-diameter", metric ? "6" : "0.25"};
    std::istringstream words(c.args);
    for (std::string w; words >> w;) args.push_back(w);
    CliParse parse = ParseCli(args, '.');
    ASSERT_TRUE(parse.Ok()) << parse.Error();
    static Drawing d;
    const DesignParameters p = DrawDesign(d, parse.request.entries, '.');
    FileSetOptions files = SaveOptionsOf(parse.request.entries, parse.request.formats);
    if (c.tilePoints > 0) files.Machining.TilePoints = c.tilePoints;
    testutil::TempDir dir("grovanta_gcode");
    const FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "G", p.ThreeLayers, files);
    ASSERT_TRUE(r.Ok()) << r.Error();
    const Pattern& pat = d.Grooves;
    const bool mm = pat.Units == Unit::Millimetre;
    const MachiningSettings& m = files.Machining;
    const int layers = p.ThreeLayers ? 3 : 2;
    ASSERT_EQ(r.Estimates.size(), size_t(layers));
    const double unitsPerDesign = mm ? 1e4 : 254e3;

    // The layers in the order their programs run: each leaves out what
    // those before it cut as deep or deeper, so the cut so far is kept.
    std::vector<double> cutSoFar;            // per pixel, the depth the programs run so far reached
    std::vector<std::vector<uint8_t>> insideOf(static_cast<size_t>(layers)); // per layer, its region's pixels
    for (int k : LayerRunOrder(pat, m)) {
        const std::string what = std::string(c.name) + " layer " + std::to_string(k + 1);
        const fs::path program = dir.path / ("G_L" + std::to_string(k + 1) + ".nc");
        const std::string text = testutil::ReadFile(program);
        for (unsigned char ch : text) ASSERT_TRUE(ch < 0x80) << what << ": not ASCII";
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            if (!l.empty() && l[0] != '(') {
                ASSERT_EQ(l.find_first_of("eE"), std::string::npos) << what << ": a number with an exponent: " << l;
            }
        EXPECT_NE(text.find("seed " + std::to_string(p.Seed)), std::string::npos) << what;
        // The end block: the spindle off, then to the park position (the
        // origin unless set) and the end.
        ASSERT_GE(text.size(), 4u);
        EXPECT_EQ(text.substr(text.size() - 4), "M30\n") << what;
        const size_t off = text.rfind("M5\n");
        ASSERT_NE(off, std::string::npos) << what;
        for (const char* cut : {"\nG1", "\nG2", "\nG3"}) {
            const size_t last = text.rfind(cut);
            EXPECT_TRUE(last == std::string::npos || last < off) << what << ": cuts after the spindle stops";
        }
        std::string failure;
        std::vector<InterpretedMove> moves = Interpret(program, m.ToolDiameter, mm, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // X0 Y0 is the panel's lower-left corner: back on the page.
        for (InterpretedMove& mv : moves) mv.x += double(pat.BorderX), mv.y += double(pat.BorderY);
        // Entries ramp down along a pass; straight plunges into stock only
        // where a ring had no room, as the estimates count them. (The tool
        // comes down at rapid speed to the clearance above what is cut: 0.5
        // mm or 0.02 in. A finishing pass goes down that far into the
        // cleared pocket.)
        const double clearance = mm ? 0.5 : 0.02;
        int plunges = 0, ramps = 0;
        for (size_t i = 1; i < moves.size(); ++i) {
            const InterpretedMove &a = moves[i - 1], &b = moves[i];
            if (!b.feed || b.z >= a.z || b.z >= 0) continue;
            const bool vertical = std::fabs(b.x - a.x) < 1e-9 && std::fabs(b.y - a.y) < 1e-9;
            plunges += vertical && a.z - b.z > clearance * 1.01;
            ramps += !vertical;
        }
        EXPECT_EQ(plunges, r.Estimates[size_t(k)].Plunges) << what;
        // (What is left of a layer after the layers before it is often
        // strips too narrow to ramp in.)
        if (m.RampAngle < 90 && r.Estimates[size_t(k)].Regions > r.Estimates[size_t(k)].UncutRegions &&
            LayersLeftOut(pat, m, k).empty()) {
            EXPECT_GT(ramps, 2 * plunges) << what;
        }

        // The region, and the region less the tool radius, as our geometry has them.
        const LayerGeometry geo = BuildLayerGeometry(pat, k, files.Geometry);
        ClipperLib::Paths region;
        for (const Region& reg : geo.Regions) {
            ClipperLib::Path outer;
            for (const Point2& q : reg.Outer) outer.emplace_back(llround(q.x * unitsPerDesign), llround(q.y * unitsPerDesign));
            region.push_back(outer);
            for (const Outline& h : reg.Holes) {
                ClipperLib::Path hole;
                for (const Point2& q : h) hole.emplace_back(llround(q.x * unitsPerDesign), llround(q.y * unitsPerDesign));
                region.push_back(hole);
            }
        }
        ClipperLib::ClipperOffset o;
        o.AddPaths(region, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths deep;
        o.Execute(deep, -m.ToolDiameter / 2 * unitsPerDesign);

        Grid g;
        g.scale = mm ? 10 : 254; // 10 pixels per millimetre
        double rect[4];
        TrimRectangle(pat, files.Geometry, rect);
        g.W = int(std::ceil(double(pat.PageWidth()) * g.scale)) + 2;
        g.H = int(std::ceil(double(pat.PageHeight()) * g.scale)) + 2;
        g.depth.assign(size_t(g.W) * g.H, 0);
        Fill(region, unitsPerDesign, g, g.inside);
        Fill(deep, unitsPerDesign, g, g.deep);

        // Sweep the disc along every feed move below the top.
        const double rpx = m.ToolDiameter / 2 * g.scale;
        double deepest = 0, px = 0, py = 0, pz = 0;
        for (const InterpretedMove& mv : moves) {
            if (mv.feed && (mv.z < 0 || pz < 0)) {
                const double z = std::max(mv.z, pz) < 0 ? std::max(mv.z, pz) : std::min(mv.z, pz);
                // The capsule the disc sweeps from (ax, ay) to (bx, by), in pixels.
                const double ax = px * g.scale, ay = py * g.scale, bx = mv.x * g.scale, by = mv.y * g.scale;
                const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
                for (int y = std::max(0, int(std::min(ay, by) - rpx)); y <= std::min(g.H - 1, int(std::max(ay, by) + rpx) + 1); ++y)
                    for (int x = std::max(0, int(std::min(ax, bx) - rpx)); x <= std::min(g.W - 1, int(std::max(ax, bx) + rpx) + 1);
                         ++x) {
                        const double qx = x + 0.5 - ax, qy = y + 0.5 - ay;
                        const double t = len2 > 0 ? std::clamp((qx * dx + qy * dy) / len2, 0.0, 1.0) : 0;
                        if (std::hypot(qx - t * dx, qy - t * dy) <= rpx) g.At(x, y) = std::min(g.At(x, y), z);
                    }
                deepest = std::min(deepest, mv.z);
            }
            px = mv.x, py = mv.y, pz = mv.z;
        }

        // For the documentation: GROVANTA_TOOLPATH_PICTURE=FILE.ppm draws the
        // first layer of the case "mm_defaults".
        if (const char* pic = std::getenv("GROVANTA_TOOLPATH_PICTURE"); pic != nullptr && std::string(c.name) == "mm_defaults" && k == 0)
            WritePicture(pic, g, moves, m.Depth[k]);

        if (cutSoFar.empty()) cutSoFar.assign(g.depth.size(), 0);
        const std::vector<int> leftOut = LayersLeftOut(pat, m, k);
        long deepPixels = 0, deepCut = 0, strayCut = 0, cutHere = 0;
        for (int y = 0; y < g.H; ++y)
            for (int x = 0; x < g.W; ++x) {
                const size_t i = size_t(y) * g.W + x;
                if (g.deep[i]) {
                    ++deepPixels;
                    deepCut += g.depth[i] < 0 || cutSoFar[i] <= -m.Depth[k] + 1e-9;
                    cutHere += g.depth[i] < 0;
                }
                // Over ground a program left out the tool may run: cut as
                // deep already.
                bool overCut = false;
                for (int before : leftOut) overCut = overCut || insideOf[size_t(before)][i];
                if (g.depth[i] < 0 && !g.inside[i] && !overCut) {
                    bool near = false; // one pixel of slack at the edges
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1 && !near; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            near = nx >= 0 && ny >= 0 && nx < g.W && ny < g.H && g.inside[size_t(ny) * g.W + nx];
                        }
                    strayCut += !near;
                }
            }
        EXPECT_EQ(strayCut, 0) << what << ": cut outside the region";
        for (size_t i = 0; i < cutSoFar.size(); ++i) cutSoFar[i] = std::min(cutSoFar[i], g.depth[i]);
        insideOf[size_t(k)] = g.inside;
        if (deepPixels > 0) {
            EXPECT_GE(double(deepCut) / deepPixels, 0.99) << what;
            if (cutHere > 0) {
                EXPECT_NEAR(deepest, -m.Depth[k], mm ? 1e-3 : 1e-4) << what;
            }
        } else {
            EXPECT_EQ(deepest, 0) << what << ": nothing can be cut, nothing is";
            EXPECT_EQ(r.Estimates[k].UncutRegions, r.Estimates[k].Regions) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Gcode, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(GcodeProgram, AnEmptyLayerIsAValidProgram)
{
    Pattern p;
    p.Units = Unit::Millimetre;
    const LayerGeometry empty;
    const LayerToolpath program = MakeLayerToolpath(p, 0, empty, MachiningSettings{}, {"empty (layer)"});
    const ToolpathSummary& s = program.Summary;
    const std::string text = GcodeText(program);
    testutil::TempDir dir("grovanta_gcode");
    testutil::WriteFile(dir.path / "e.nc", text);
    std::string failure;
    const auto moves = Interpret(dir.path / "e.nc", 6, true, &failure);
    EXPECT_TRUE(failure.empty()) << failure;
    for (const InterpretedMove& mv : moves) EXPECT_FALSE(mv.feed);
    EXPECT_EQ(s.Regions, 0);
    EXPECT_EQ(s.CutLength, 0);
    EXPECT_NE(text.find("(empty  layer )"), std::string::npos) << "parentheses in comments are replaced";
}

// Depth levels are even: n = ceil(depth / step-down) levels of depth / n,
// so that no last level shaves a sliver. Pocketing cuts each level flat;
// carving scales each groove's line to k / n of its depth.
TEST(GcodeProgram, DepthLevelsAreEven)
{
    const struct {
        const char* args;
        std::vector<double> levels; // pocketing, below the top
    } cases[] = {
        {"--depth 0.125 --step-down 0.06", {0.125 / 3, 0.25 / 3, 0.125}},
        {"--depth 0.12 --step-down 0.06", {0.06, 0.12}},
        {"--depth 0.1 --step-down 0.2", {0.1}},
        {"--mm --depth 3 --step-down 0.7", {0.6, 1.2, 1.8, 2.4, 3}},
    };
    for (const auto& c : cases) {
        const CliParse parse = testutil::ParseWords(
            std::string(c.args) + " --strategy pocket --tool-shape flat --tool-diameter 0.25 --groove-sets 3");
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        DrawDesign(d, parse.request.entries, '.');
        const MachiningSettings m = MachiningOf(parse.request.entries);
        const LayerToolpath pocket = MakeLayerToolpath(
            d.Grooves, 0, BuildLayerGeometry(d.Grooves, 0, GeometryOf(parse.request.entries)), m, {});
        // The levels: the depths of the level moves (the ramps down to them slope).
        std::vector<double> seen;
        double before = 1;
        for (const Move& mv : pocket.Moves) {
            if (mv.Kind == MoveKind::Feed && mv.Z < 0 && mv.Z == before &&
                std::none_of(seen.begin(), seen.end(), [&](double z) { return std::fabs(z + mv.Z) < 1e-7; }))
                seen.push_back(-mv.Z);
            if (mv.Kind == MoveKind::Feed || mv.Kind == MoveKind::Rapid) before = mv.Z;
        }
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), c.levels.size()) << c.args;
        for (size_t k = 0; k < seen.size(); ++k) EXPECT_NEAR(seen[k], c.levels[k], 1e-6) << c.args; // (float settings)

        // Carving with a ball: each pass of a groove reaches k / n of its deepest point.
        MachiningSettings carve = m;
        carve.Strategy = CutStrategy::Carve;
        carve.Shape = ToolShape::Ball;
        carve.ToolDiameter = d.Grooves.Units == Unit::Millimetre ? 25 : 1;
        const LayerToolpath carved = MakeLayerToolpath(d.Grooves, 0, {}, carve, {});
        // The deepest point of each pass, by groove (a rapid between grooves;
        // each pass runs along X the other way).
        std::vector<std::vector<double>> grooves;
        bool between = true;
        double x = 0;
        int way = 0;
        for (const Move& mv : carved.Moves) {
            if (mv.Kind == MoveKind::Rapid) between = true;
            if (mv.Kind != MoveKind::Feed) {
                x = mv.X;
                continue;
            }
            const int now = mv.X > x ? 1 : mv.X < x ? -1 : 0;
            x = mv.X;
            if (between) {
                grooves.emplace_back(1, 0.0);
                between = false;
                way = now;
            } else if (now != 0 && way != 0 && now != way) {
                grooves.back().push_back(0);
            }
            if (now != 0) way = now;
            grooves.back().back() = std::max(grooves.back().back(), -mv.Z);
        }
        size_t runs = 0;
        for (const std::vector<double>& passes : grooves) {
            const size_t n = passes.size();
            for (size_t k = 0; k < n; ++k)
                EXPECT_NEAR(passes[k], passes.back() * double(k + 1) / double(n), 1e-9) << c.args;
            EXPECT_LE(passes.front(), carve.StepDown + 1e-9) << c.args;
            runs += n > 1;
        }
        if (c.levels.size() > 1) {
            EXPECT_GT(runs, 3u) << "grooves in several passes: " << c.args;
        }
    }
}

// Where X0 Y0 is: the page's corner, the panel's corner (the start value,
// where machinists zero) or the panel's centre. The programs are the same
// moves shifted by exactly that, start and end over X0 Y0, and say in their
// header where the origin is and the box they stay in.
TEST(GcodeProgram, TheOriginIsWhereTheHeaderSaysAndTheExtentsHoldTheMoves)
{
    for (const char* design : {"--mm --panel-width 300 --panel-height 200 --border-x 40 --border-y 25 --groove-sets 6",
                               "--strategy pocket --tool-shape flat --tool-diameter 0.25 --groove-sets 4"}) {
        const struct {
            const char* key;
            const char* says;
        } origins[] = {{"page", "the page's lower-left corner"},
                       {"panel", "the panel's lower-left corner"},
                       {"panel-centre", "the panel's centre"}};
        std::vector<std::vector<InterpretedMove>> programs;
        struct {
            double BorderX = 0, BorderY = 0, PanelWidth = 0, PanelHeight = 0;
            bool Millimetres = false;
        } pat;
        for (const auto& o : origins) {
            const CliParse parse = testutil::ParseWords(std::string(design) + " --origin " + o.key + " --formats gcode");
            ASSERT_TRUE(parse.Ok()) << parse.Error();
            Drawing d;
            const DesignParameters p = DrawDesign(d, parse.request.entries, '.');
            pat = {double(d.Grooves.BorderX), double(d.Grooves.BorderY), d.Grooves.PanelWidth, d.Grooves.PanelHeight,
                   d.Grooves.Units == Unit::Millimetre};
            testutil::TempDir dir("grovanta_origin");
            const FileSetOptions files = SaveOptionsOf(parse.request.entries, parse.request.formats);
            ASSERT_TRUE(SaveFileSet(d, d.Report, dir.Prefix(), "O", p.ThreeLayers, files).Ok());
            const std::string text = testutil::ReadFile(dir.path / "O_L1.nc");
            EXPECT_NE(text.find(std::string("(origin: X0 Y0 at ") + o.says), std::string::npos) << design << o.key;
            double x0, x1, y0, y1, z0, z1;
            const size_t at = text.find("(extents: ");
            ASSERT_NE(at, std::string::npos) << design;
            ASSERT_EQ(std::sscanf(text.c_str() + at, "(extents: X %lf to %lf, Y %lf to %lf, Z %lf to %lf)", &x0, &x1, &y0,
                                  &y1, &z0, &z1),
                      6)
                << text.substr(at, 120);
            std::string failure;
            const std::vector<InterpretedMove> moves =
                Interpret(dir.path / "O_L1.nc", files.Machining.ToolDiameter, pat.Millimetres, &failure);
            ASSERT_TRUE(failure.empty()) << failure;
            ASSERT_FALSE(moves.empty());
            // Over X0 Y0 at the start and the end.
            EXPECT_NEAR(moves.front().x, 0, 1e-9);
            EXPECT_NEAR(moves.front().y, 0, 1e-9);
            EXPECT_NEAR(moves.back().x, 0, 1e-9);
            EXPECT_NEAR(moves.back().y, 0, 1e-9);
            // Every position in the box, and the cuts reaching its sides
            // (to a decimal of the program).
            const double e = pat.Millimetres ? 0.0011 : 0.00011;
            double fx0 = 1e300, fx1 = -1e300, fz0 = 0;
            for (const InterpretedMove& mv : moves) {
                EXPECT_TRUE(mv.x >= x0 - e && mv.x <= x1 + e && mv.y >= y0 - e && mv.y <= y1 + e && mv.z >= z0 - e &&
                            mv.z <= z1 + e)
                    << design << " " << o.key << ": " << mv.x << ", " << mv.y << ", " << mv.z;
                if (mv.feed) fx0 = std::min(fx0, mv.x), fx1 = std::max(fx1, mv.x), fz0 = std::min(fz0, mv.z);
            }
            EXPECT_NEAR(fz0, z0, e) << design << " " << o.key;
            if (std::string(design).find("pocket") == std::string::npos) {
                EXPECT_NEAR(fx1, x1, e) << design << " " << o.key;
                EXPECT_NEAR(fx0, std::min(x0, fx0), e) << design << " " << o.key;
            }
            programs.push_back(moves);
        }
        // The same moves, shifted by the border and by half the panel.
        const double bx = double(pat.BorderX), by = double(pat.BorderY);
        const double shift[3][2] = {{0, 0}, {bx, by}, {bx + pat.PanelWidth / 2, by + pat.PanelHeight / 2}};
        for (int k = 1; k < 3; ++k) {
            ASSERT_EQ(programs[size_t(k)].size(), programs[0].size()) << design;
            const double e = pat.Millimetres ? 0.0011 : 0.00011;
            for (size_t i = 1; i + 1 < programs[0].size(); ++i) {
                ASSERT_NEAR(programs[size_t(k)][i].x + shift[k][0], programs[0][i].x, e) << design << " move " << i;
                ASSERT_NEAR(programs[size_t(k)][i].y + shift[k][1], programs[0][i].y, e) << design << " move " << i;
                ASSERT_EQ(programs[size_t(k)][i].z, programs[0][i].z) << design << " move " << i;
            }
        }
    }
}

// Climb milling with the spindle turning clockwise keeps the wall on the
// cutter's right: the pocket's outer rings go round anticlockwise (seen from
// above, X right, Y up), conventional milling clockwise; the rings are the
// same either way.
TEST(GcodeProgram, ClimbAndConventionalGoRoundTheRingsOppositeWays)
{
    double signedArea[2] = {0, 0};
    double length[2] = {0, 0};
    for (int conventional = 0; conventional < 2; ++conventional) {
        const CliParse parse = testutil::ParseWords(
            std::string("--mm --panel-width 80 --panel-height 40 --border-x 8 --border-y 8 --groove-sets 3 "
                        "--strategy pocket --tool-shape flat --tool-diameter 6 --ramp-angle 90 --cut-direction ") +
            (conventional ? "conventional" : "climb"));
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        DrawDesign(d, parse.request.entries, '.');
        const MachiningSettings m = MachiningOf(parse.request.entries);
        const LayerToolpath t =
            MakeLayerToolpath(d.Grooves, 0, BuildLayerGeometry(d.Grooves, 0, GeometryOf(parse.request.entries)), m, {});
        // Each ring: the feed moves at one depth from a point until the tool
        // is back on it (shoelace sum of its edges).
        const std::vector<Move>& mv = t.Moves;
        for (size_t i = 0; i < mv.size(); ++i) {
            if (mv[i].Kind != MoveKind::Feed || mv[i].Z >= 0) continue;
            size_t j = i + 1;
            double a = 0, l = 0;
            while (j < mv.size() && mv[j].Kind == MoveKind::Feed && mv[j].Z == mv[i].Z) {
                a += mv[j - 1].X * mv[j].Y - mv[j].X * mv[j - 1].Y;
                l += std::hypot(mv[j].X - mv[j - 1].X, mv[j].Y - mv[j - 1].Y);
                if (mv[j].X == mv[i].X && mv[j].Y == mv[i].Y) break;
                ++j;
            }
            if (j < mv.size() && mv[j].X == mv[i].X && mv[j].Y == mv[i].Y) {
                signedArea[conventional] += a / 2;
                length[conventional] += l;
            }
            i = j;
        }
    }
    EXPECT_GT(signedArea[0], 0) << "climb: outer rings anticlockwise";
    EXPECT_LT(signedArea[1], 0) << "conventional: clockwise";
    EXPECT_NEAR(signedArea[0], -signedArea[1], 1e-6 * std::fabs(signedArea[0]));
    EXPECT_NEAR(length[0], length[1], 1e-6 * length[0]);
}

// After M3 the program waits for the spindle to come up to speed (G4 P, in
// seconds for GRBL and LinuxCNC alike), counted in the estimate; 0 waits not.
TEST(GcodeProgram, TheSpindleComesUpToSpeedBeforeTheFirstCut)
{
    double minutes[2] = {0, 0};
    for (int dwell : {0, 1}) {
        const CliParse parse = testutil::ParseWords(std::string("--groove-sets 3 --spindle-dwell ") + (dwell ? "4.5" : "0"));
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        DrawDesign(d, parse.request.entries, '.');
        const LayerToolpath t = MakeLayerToolpath(d.Grooves, 0, {}, MachiningOf(parse.request.entries), {});
        const std::string text = GcodeText(t);
        const size_t on = text.find(" M3\n");
        ASSERT_NE(on, std::string::npos);
        EXPECT_EQ(text.compare(on, 12, " M3\nG4 P4.5\n") == 0, dwell == 1) << text.substr(on, 40);
        EXPECT_EQ(text.find("G4 ") != std::string::npos, dwell == 1);
        // The wait comes before any cut.
        if (dwell) {
            EXPECT_LT(text.find("G4 P4.5"), text.find("G1 "));
        }
        minutes[dwell] = t.Summary.Minutes;
        testutil::TempDir dir("grovanta_dwell");
        testutil::WriteFile(dir.path / "d.nc", text);
        std::string failure;
        Interpret(dir.path / "d.nc", 1, false, &failure);
        EXPECT_TRUE(failure.empty()) << failure;
    }
    EXPECT_NEAR(minutes[1] - minutes[0], 4.5 / 60, 1e-9);
}

namespace {

// The planned program of a layer as FileSet would write it.
LayerToolpath PlannedLayer(const std::string& words, int layer, Drawing& d, MachiningSettings* settings = nullptr)
{
    const CliParse parse = testutil::ParseWords(words);
    EXPECT_TRUE(parse.Ok()) << parse.Error();
    DrawDesign(d, parse.request.entries, '.');
    const FileSetOptions files = SaveOptionsOf(parse.request.entries, parse.request.formats);
    const MachiningSettings& m = files.Machining;
    if (settings != nullptr) *settings = m;
    const LayerGeometry g = m.Strategy == CutStrategy::Pocket ? BuildLayerGeometry(d.Grooves, layer, files.Geometry)
                                                              : LayerGeometry{};
    return MakeLayerToolpath(d.Grooves, layer, g, m, {"test"});
}

// Feed segments in 3D, found by their XY cells.
class SegmentGrid {
public:
    SegmentGrid(double cell) : FCell(cell) {}
    void Add(const InterpretedMove& a, const InterpretedMove& b)
    {
        const size_t index = FSegments.size();
        FSegments.push_back({a, b});
        for (long x = Cell(std::min(a.x, b.x)); x <= Cell(std::max(a.x, b.x)); ++x)
            for (long y = Cell(std::min(a.y, b.y)); y <= Cell(std::max(a.y, b.y)); ++y) FCells[Key(x, y)].push_back(index);
    }
    // The distance from q to the nearest segment within a cell of it (or
    // a cell's width when there is none).
    double Distance(const InterpretedMove& q) const
    {
        double best = FCell;
        for (long x = Cell(q.x) - 1; x <= Cell(q.x) + 1; ++x)
            for (long y = Cell(q.y) - 1; y <= Cell(q.y) + 1; ++y) {
                const auto at = FCells.find(Key(x, y));
                if (at == FCells.end()) continue;
                for (size_t i : at->second) {
                    const auto& [a, b] = FSegments[i];
                    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
                    const double l2 = dx * dx + dy * dy + dz * dz;
                    const double t = l2 == 0 ? 0
                                             : std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy + (q.z - a.z) * dz) / l2,
                                                          0.0, 1.0);
                    best = std::min(best, std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy, q.z - a.z - t * dz));
                }
            }
        return best;
    }

private:
    long Cell(double v) const { return long(std::floor(v / FCell)); }
    static long long Key(long x, long y) { return (long long)(x) * 1000003 + y; }
    double FCell;
    std::vector<std::pair<InterpretedMove, InterpretedMove>> FSegments;
    std::unordered_map<long long, std::vector<size_t>> FCells;
};

// Every point of one path's cuts within `tolerance` of the other's, checked
// at points `step` apart along each.
double FarthestApart(const std::vector<InterpretedMove>& from, const SegmentGrid& to, double step)
{
    double farthest = 0;
    for (size_t i = 1; i < from.size(); ++i) {
        if (!from[i].feed) continue;
        const InterpretedMove &a = from[i - 1], &b = from[i];
        const int n = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) / step)));
        for (int k = 0; k <= n; ++k) {
            const double t = double(k) / n;
            const InterpretedMove q{true, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
            farthest = std::max(farthest, to.Distance(q));
        }
    }
    return farthest;
}

} // namespace

// The written program fits straight runs and arcs (G2/G3) to the planned
// cuts; as the interpreter reads it, each path stays within the tolerance
// of the other (and the written decimals), for both strategies and units.
TEST(GcodeProgram, FittedArcsStayWithinTheToleranceOfThePlannedPath)
{
    const struct {
        const char* words;
        bool arcs; // pocketing's round walls must give some
    } cases[] = {
        {"--mm --groove-sets 3 --strategy pocket --tool-shape flat --tool-diameter 6 --depth 3 --step-down 3", true},
        {"--groove-sets 3 --strategy pocket --tool-shape flat --tool-diameter 0.25 --step-down 0.125 "
         "--wobbles-per-line 3 --wobble-amplitude 20",
         true},
        {"--mm --groove-sets 3 --strategy pocket --tool-shape flat --tool-diameter 6 --step-down 3 --arc-tolerance 0.05",
         true},
        {"--groove-sets 3", false}, // carving: Z follows the height, straight runs merged in 3D
        {"--mm --groove-sets 3 --tool-diameter 25", false},
    };
    for (const auto& c : cases) {
        Drawing d;
        MachiningSettings m;
        const LayerToolpath planned = PlannedLayer(c.words, 0, d, &m);
        const bool mm = planned.Units == Unit::Millimetre;
        ASSERT_GT(m.ArcTolerance, 0) << c.words;
        SegmentGrid exact(mm ? 1 : 0.04);
        std::vector<InterpretedMove> plannedMoves;
        for (const Move& mv : planned.Moves)
            if (mv.Kind == MoveKind::Rapid || mv.Kind == MoveKind::Feed)
                plannedMoves.push_back({mv.Kind == MoveKind::Feed, mv.X - planned.Origin.X, mv.Y - planned.Origin.Y, mv.Z});
        for (size_t i = 1; i < plannedMoves.size(); ++i)
            if (plannedMoves[i].feed) exact.Add(plannedMoves[i - 1], plannedMoves[i]);

        const std::string text = GcodeText(planned);
        testutil::TempDir dir("grovanta_arcs");
        testutil::WriteFile(dir.path / "a.nc", text);
        std::string failure;
        int arcs = 0;
        const double sagitta = mm ? 1e-4 : 4e-6; // of the chords the interpreter's arcs are cut into here
        const std::vector<InterpretedMove> read =
            Interpret(dir.path / "a.nc", m.ToolDiameter, mm, &failure, &arcs, sagitta);
        ASSERT_TRUE(failure.empty()) << failure;
        SegmentGrid fitted(mm ? 1 : 0.04);
        for (size_t i = 1; i < read.size(); ++i)
            if (read[i].feed) fitted.Add(read[i - 1], read[i]);
        // The written decimals, the interpreter's four and the chords.
        const double band = m.ArcTolerance + (mm ? 1e-3 : 1e-4) + sagitta;
        EXPECT_LE(FarthestApart(read, exact, m.ArcTolerance), band) << c.words;
        EXPECT_LE(FarthestApart(plannedMoves, fitted, m.ArcTolerance), band) << c.words;
        if (c.arcs) {
            EXPECT_GT(arcs, 0) << c.words;
        }
        // Fewer lines than planned moves: the point of fitting.
        const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
        EXPECT_LT(lines, planned.Moves.size() * 3 / 4) << c.words;
    }
}

// Each controller is given only words its documentation lists, its start
// block resets what a setup may leave on where it has such modes, and the
// LinuxCNC interpreter reads every dialect's program.
TEST(GcodeProgram, EachControllerGetsOnlyTheWordsItDocuments)
{
    const std::set<std::string> grbl = {
        "G0",  "G1",  "G2",  "G3",  "G4",  "G10", "G17", "G18", "G19", "G20", "G21",   "G28",  "G28.1", "G30",
        "G30.1", "G38.2", "G38.3", "G38.4", "G38.5", "G40", "G43.1", "G49", "G53", "G54", "G55", "G56", "G57",
        "G58", "G59", "G61", "G80", "G90", "G91", "G91.1", "G92", "G92.1", "G93", "G94", "M0", "M1", "M2", "M30",
        "M3", "M4", "M5", "M7", "M8", "M9", "M56"};
    const std::set<std::string> linuxcnc = {
        "G0", "G1", "G2", "G3", "G4", "G5", "G5.1", "G5.2", "G7", "G8", "G10", "G17", "G18", "G19", "G20", "G21",
        "G28", "G28.1", "G30", "G30.1", "G33", "G33.1", "G38.2", "G38.3", "G38.4", "G38.5", "G40", "G41", "G41.1",
        "G42", "G42.1", "G43", "G43.1", "G43.2", "G49", "G52", "G53", "G54", "G55", "G56", "G57", "G58", "G59",
        "G61", "G61.1", "G64", "G73", "G76", "G80", "G81", "G82", "G83", "G84", "G85", "G86", "G87", "G88", "G89",
        "G90", "G90.1", "G91", "G91.1", "G92", "G92.1", "G92.2", "G92.3", "G93", "G94", "G95", "G96", "G97", "G98",
        "G99", "M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M19", "M30", "M48", "M49", "M50",
        "M51", "M52", "M53", "M60", "M61", "M62", "M63", "M64", "M65", "M66", "M67", "M68", "M70", "M71", "M72",
        "M73"};
    const std::set<std::string> mach3 = {
        "G0", "G1", "G2", "G3", "G4", "G10", "G12", "G13", "G15", "G16", "G17", "G18", "G19", "G20", "G21", "G28",
        "G28.1", "G30", "G31", "G40", "G41", "G42", "G43", "G44", "G49", "G50", "G51", "G52", "G53", "G54", "G55",
        "G56", "G57", "G58", "G59", "G61", "G64", "G68", "G69", "G70", "G71", "G73", "G80", "G81", "G82", "G83",
        "G84", "G85", "G86", "G87", "G88", "G89", "G90", "G90.1", "G91", "G91.1", "G92", "G92.1", "G93", "G94",
        "G95", "G98", "G99", "M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M30", "M47", "M48",
        "M49", "M98", "M99"};
    const std::set<std::string> uccnc = {
        "G0", "G1", "G2", "G3", "G4", "G9", "G10", "G12", "G13", "G15", "G16", "G17", "G18", "G19", "G20", "G21",
        "G28", "G28.1", "G30", "G31", "G40", "G41", "G42", "G43", "G43.1", "G49", "G50", "G51", "G52", "G53",
        "G54", "G55", "G56", "G57", "G58", "G59", "G61", "G64", "G68", "G69", "G73", "G76", "G80", "G81", "G82",
        "G83", "G84", "G85", "G86", "G87", "G88", "G89", "G90", "G90.1", "G91", "G91.1", "G92", "G92.1", "G93",
        "G94", "G95", "G98", "G99", "M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M30", "M98",
        "M99"};
    const struct {
        const char* key;
        const std::set<std::string>* codes;
        bool reset;                 // G40 G80 (compensation and canned cycles off) before the program's modes
        size_t longestLine;         // without its comment
    } dialects[] = {
        {"grbl", &grbl, false, 70}, // GRBL's line buffer holds 80 characters
        {"linuxcnc", &linuxcnc, true, 256},
        {"mach3", &mach3, true, 256},
        {"uccnc", &uccnc, true, 256},
    };
    for (const auto& dialect : dialects) {
        for (const char* strategy : {"--groove-sets 3", "--mm --strategy pocket --tool-shape flat --tool-diameter 6"}) {
            const std::string words =
                std::string(strategy) + " --park-x -20 --park-y 30.5 --spindle-dwell 3 --dialect " + dialect.key;
            Drawing d;
            MachiningSettings m;
            const LayerToolpath planned = PlannedLayer(words, 0, d, &m);
            const std::string text = GcodeText(planned);
            std::istringstream lines(text);
            std::set<std::string> used;
            std::string start; // the lines before the first move
            for (std::string l; std::getline(lines, l);) {
                if (l.empty() || l[0] == '(') {
                    EXPECT_TRUE(l.empty() || l.back() == ')') << words << ": " << l;
                    continue;
                }
                EXPECT_LE(l.size(), dialect.longestLine) << words << ": " << l;
                if (used.count("G0") == 0 && used.count("M3") == 0) start += l + "\n";
                std::istringstream w(l);
                for (std::string word; w >> word;) {
                    ASSERT_NE(std::string("FGIJMPSXYZ").find(word[0]), std::string::npos) << words << ": " << l;
                    if (word[0] == 'G' || word[0] == 'M') {
                        // G00 and G0 alike; the number as written otherwise.
                        const std::string number = word.substr(1);
                        const double value = std::strtod(number.c_str(), nullptr);
                        char name[16];
                        std::snprintf(name, sizeof name, "%c%g", word[0], value);
                        used.insert(name);
                    }
                }
            }
            for (const std::string& code : used)
                EXPECT_EQ(dialect.codes->count(code), 1u) << dialect.key << " does not document " << code;
            EXPECT_EQ(start.find("G40 G80") != std::string::npos, dialect.reset) << words << "\n" << start;
            // The operator's work offset and tool-length offset are theirs.
            for (const char* theirs : {"G49", "G54", "G43"})
                EXPECT_EQ(used.count(theirs), 0u) << words << ": " << theirs << " in\n" << start;
            EXPECT_NE(text.find("keeps the work offset and the tool-length offset the operator set"), std::string::npos)
                << words;
            for (const char* mode : {"G90", "G94", "G17", "G91.1", m.ToolDiameter > 1 ? "G21" : "G20"})
                EXPECT_NE(start.find(mode), std::string::npos) << words << ": " << mode << " in\n" << start;
            // Spindle on and its dwell, then the end: off, park, end.
            EXPECT_NE(text.find(" M3\nG4 P3.0\n"), std::string::npos) << words;
            // (A machine-top retract last where the controller's post has one.)
            const std::string retract = BuiltInPost(m.Dialect).Retract.empty() ? "" : "G53 G0 Z0\n";
            EXPECT_NE(text.find(m.ToolDiameter > 1 ? "M5\nG0 X-20.000 Y30.500\n" + retract + "M30\n"
                                                   : "M5\nG0 X-20.00000 Y30.50000\n" + retract + "M30\n"),
                      std::string::npos)
                << words;
            if (!retract.empty()) {
                EXPECT_NE(start.find("G91.1\n"), std::string::npos);
                EXPECT_NE(text.find("\nG53 G0 Z0\nG0 Z"), std::string::npos) << "first, up to the top";
            }
            testutil::TempDir dir("grovanta_dialect");
            testutil::WriteFile(dir.path / "d.nc", text);
            std::string failure;
            const auto read = Interpret(dir.path / "d.nc", m.ToolDiameter, m.ToolDiameter > 1, &failure);
            EXPECT_TRUE(failure.empty()) << failure;
            ASSERT_FALSE(read.empty());
            EXPECT_NEAR(read.back().x, -20, 1e-9) << words;
            EXPECT_NEAR(read.back().y, 30.5, 1e-9) << words;
        }
    }
}

// An operator zeroes the tool with its length offset on and the door in
// G55; every controller's program keeps both (the LinuxCNC, Mach3 and
// UCCNC programs cancelled the offset with G49 and went back to G54, and
// the tool then ran 1.5 in deep into the board). Read by rs274 after the
// operator's own lines: the offset in force at the end is the operator's.
TEST(GcodeProgram, EveryControllersProgramKeepsTheOperatorsOffsets)
{
    for (const GcodeDialectRow& dialect : GcodeDialects()) {
        if (BuiltInPost(dialect.Id).Language != PostLanguage::Gcode) continue;
        Drawing d;
        MachiningSettings m;
        const LayerToolpath planned = PlannedLayer(std::string("--groove-sets 3 --dialect ") + dialect.Key, 0, d, &m);
        testutil::TempDir dir("grovanta_offsets");
        testutil::WriteFile(dir.path / "tool.tbl", "T1 P1 D1.0 Z1.5 ;\n");
        testutil::WriteFile(dir.path / "door.ngc", "G20\nT1 M6\nG43 H1\nG55\n" + GcodeText(planned));
        const std::string folder = dir.path.string();
        const testutil::ProcessResult run = testutil::RunCommand(
            "HOME='" + folder + "' rs274 -t '" + folder + "/tool.tbl' -g '" + folder + "/door.ngc'", dir.path);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        // The offsets in force at the program's last move (M30 itself then
        // takes the machine back to G54).
        std::string offset, system, lastOffset, lastSystem;
        std::istringstream in(run.out);
        for (std::string l; std::getline(in, l);) {
            if (l.find("USE_TOOL_LENGTH_OFFSET(") != std::string::npos) offset = l.substr(l.find("USE_TOOL"));
            if (l.find("SET_G5X_OFFSET(") != std::string::npos) system = l.substr(l.find("SET_G5X"));
            if (l.find("STRAIGHT_") != std::string::npos || l.find("ARC_FEED(") != std::string::npos)
                lastOffset = offset, lastSystem = system;
        }
        EXPECT_NE(lastOffset.find(" 1.5000"), std::string::npos) << dialect.Key << ": " << lastOffset;
        EXPECT_EQ(lastSystem.rfind("SET_G5X_OFFSET(2,", 0), 0u) << dialect.Key << ": " << lastSystem;
    }
}

// Pocketing: each layer's program leaves out what the layers run before it
// cut as deep or deeper, says so first, and the run order follows the
// option (the simulation above checks the cut of the programs together).
TEST(GcodeProgram, LayersLeaveOutWhatDeeperLayersRunBeforeThemCut)
{
    const struct {
        const char* words;
        std::vector<int> order;                // layers, from 0
        std::vector<std::vector<int>> leftOut; // per layer
        const char* firstRunAfter;             // the comment of the second layer's program, or ""
    } cases[] = {
        {"", {0, 1, 2}, {{}, {0}, {0, 1}}, "RUN AFTER L1: this program leaves out what that program cuts"},
        {"--depth-l2 0.2", {1, 0, 2}, {{1}, {}, {1, 0}}, ""},
        {"--depth-l2 0.2 --layer-order layers", {0, 1, 2}, {{}, {}, {0, 1}}, ""},
        {"--depth-l3 0.2 --depth-l1 0.1", {2, 1, 0}, {{2, 1}, {2}, {}}, "RUN AFTER L3: this program leaves out what that program cuts"},
    };
    for (const auto& c : cases) {
        const std::string words =
            std::string("--strategy pocket --tool-shape flat --tool-diameter 0.25 ") + c.words;
        const CliParse parse = testutil::ParseWords(words);
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        DrawDesign(d, parse.request.entries, '.');
        const FileSetOptions files = SaveOptionsOf(parse.request.entries, parse.request.formats);
        const MachiningSettings& m = files.Machining;
        const Pattern& p = d.Grooves;
        EXPECT_EQ(LayerRunOrder(p, m), c.order) << words;
        std::vector<LayerGeometry> built;
        for (int k = 0; k < 3; ++k) built.push_back(BuildLayerGeometry(p, k, files.Geometry));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(LayersLeftOut(p, m, k), c.leftOut[size_t(k)]) << words << " L" << k + 1;
            const double own = built[size_t(k)].Area(), left = PocketedRegions(p, m, k, built).Area();
            if (c.leftOut[size_t(k)].empty()) {
                EXPECT_EQ(left, own) << words << " L" << k + 1;
            } else {
                EXPECT_LT(left, own * 0.98) << words << " L" << k + 1 << ": the overlap is left out";
            }
        }
        const std::vector<std::string> comments = LayerProgramComments(p, m, 1, 1);
        const bool says = std::find(comments.begin(), comments.end(), std::string(c.firstRunAfter)) != comments.end();
        EXPECT_EQ(says, *c.firstRunAfter != 0) << words;
    }
    // Carving leaves nothing out.
    const CliParse carve = testutil::ParseWords("--groove-sets 3");
    Drawing d;
    DrawDesign(d, carve.request.entries, '.');
    EXPECT_TRUE(LayersLeftOut(d.Grooves, MachiningOf(carve.request.entries), 2).empty());
}
