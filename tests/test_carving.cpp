// Carving: each program read by the LinuxCNC interpreter (rs274) and cut in
// a plain simulation (the tool's real shape stamped at small steps along
// every move it reads), compared with the relief model and with the
// grooves' outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include <clipper.hpp>

#include "cam/Carving.h"
#include "cam/Coverage.h"
#include "cli/CliOptions.h"
#include "engine/Draw.h"
#include "writers/FileSet.h"
#include "cam/JobSize.h"
#include "cam/Relief.h"
#include "tests/Rs274.h"
#include "tests/CliWords.h"
#include "tests/TestUtil.h"
#include "cam/Toolpath.h"
#include "model/Translate.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    const char* args;
    bool tooWide = false; // grooves wider than the cutter reaches: carved short of their outline
    // Where an outline bulges to one side faster than the tool's circle can
    // follow along one line (a strong wobble's crests), a sliver stays:
    // the share of the panel's outline pixels, and how thick, at most.
    double uncutShare = 0.01;
    int uncutThickest = 6;
};

// Small pages so that the slow simulation stays quick.
#define MM_PAGE "--mm --panel-width 120 --panel-height 70 --border-x 30 --border-y 12 --groove-sets 2 " \
                "--min-cycle-width 30 --max-cycle-width 50 "
#define INCH_PAGE "--panel-width 4.5 --panel-height 3 --border-x 1 --border-y 0.5 --groove-sets 2 " \
                  "--min-cycle-width 1.2 --max-cycle-width 2 "

const Case kCases[] = {
    {"ball_mm_two_layers", MM_PAGE "--three-layers no"},
    {"ball_mm_step_downs", MM_PAGE "--step-down 2"},
    {"ball_inch_wobble", INCH_PAGE "--wobbles-per-line 2 --wobble-amplitude 60", false, 0.02, 9},
    {"ball_inch_asymmetric", INCH_PAGE "--symmetric-top-bottom no --symmetric-left-right no --variable-heights yes"},
    {"vbit_mm_variable", MM_PAGE "--tool-shape vbit --vbit-angle 90 --tool-diameter 30 --variable-heights yes"},
    {"vbit_mm_tip_asymmetric", MM_PAGE "--tool-shape vbit --vbit-angle 60 --vbit-tip 2 --tool-diameter 30 "
                                       "--symmetric-top-bottom no --step-down 3"},
    {"vbit_inch_two_layers", INCH_PAGE "--tool-shape vbit --vbit-angle 120 --three-layers no"},
    {"ball_mm_groove_wider_than_the_cutter", MM_PAGE "--tool-diameter 12", true},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
class Carving : public testing::TestWithParam<Case> {};

// The tool stamped at steps of half a pixel along every feed move that
// reaches below the top: the lowest point of the tool's shape at each
// pixel centre. Row 0 at the page's top, as the relief model has it.
std::vector<double> Simulate(const std::vector<testutil::InterpretedMove>& moves, const ToolProfile& tool, int W,
                             int H, double ppu, double pageHeight)
{
    std::vector<double> z(size_t(W) * H, 0);
    double px = 0, py = 0, pz = 1e9;
    for (const testutil::InterpretedMove& m : moves) {
        if (m.feed && (m.z < 0 || pz < 0)) {
            const double len = std::hypot(m.x - px, m.y - py) * ppu;
            const int steps = std::max(1, int(std::ceil(len * 2)));
            for (int i = 0; i <= steps; ++i) {
                const double t = double(i) / steps;
                const double cx = px + (m.x - px) * t, cy = py + (m.y - py) * t, cz = pz + (m.z - pz) * t;
                if (cz >= 0) continue;
                const double reach = tool.HalfWidthAt(-cz);
                const double fx = cx * ppu - 0.5, fy = (pageHeight - cy) * ppu - 0.5, rp = reach * ppu;
                for (int r = std::max(0, int(std::ceil(fy - rp))); r <= std::min(H - 1, int(std::floor(fy + rp))); ++r)
                    for (int c = std::max(0, int(std::ceil(fx - rp))); c <= std::min(W - 1, int(std::floor(fx + rp)));
                         ++c) {
                        const double d2 = ((c - fx) * (c - fx) + (r - fy) * (r - fy)) / (ppu * ppu);
                        if (d2 > reach * reach) continue;
                        double& at = z[size_t(r) * W + c];
                        at = std::min(at, cz + tool.Height(std::sqrt(d2)));
                    }
            }
        }
        px = m.x, py = m.y, pz = m.z;
    }
    return z;
}

// Pixel centres inside a layer's outlines (merged, untrimmed), even-odd per row.
std::vector<uint8_t> Inside(const LayerGeometry& g, int W, int H, double ppu, double pageHeight)
{
    std::vector<uint8_t> mask(size_t(W) * H, 0);
    for (int r = 0; r < H; ++r) {
        const double y = pageHeight - (r + 0.5) / ppu;
        std::vector<double> xs;
        auto add = [&](const Outline& o) {
            for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++)
                if ((o[j].y <= y) != (o[i].y <= y)) xs.push_back(o[j].x + (y - o[j].y) * (o[i].x - o[j].x) / (o[i].y - o[j].y));
        };
        for (const Region& reg : g.Regions) {
            add(reg.Outer);
            for (const Outline& h : reg.Holes) add(h);
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int c = std::max(0, int(std::ceil(xs[k] * ppu - 0.5))); c < W && (c + 0.5) / ppu < xs[k + 1]; ++c)
                mask[size_t(r) * W + c] = 1;
    }
    return mask;
}

// The distance in pixels (the larger of the two axes) from (x, y) to the
// nearest set pixel of the mask, up to `limit` (limit + 1 beyond it).
int Near(const std::vector<uint8_t>& mask, int W, int H, int x, int y, int limit)
{
    for (int d = 0; d <= limit; ++d)
        for (int dy = -d; dy <= d; ++dy)
            for (int dx = -d; dx <= d; dx += (std::abs(dy) == d ? 1 : 2 * d)) {
                const int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < W && yy < H && mask[size_t(yy) * W + xx]) return d;
                if (d == 0) break;
            }
    return limit + 1;
}

} // namespace

TEST_P(Carving, TheInterpreterReadsItAndTheReliefModelIsWhatTheToolCuts)
{
    const Case& c = GetParam();
    const CliParse parse = testutil::ParseWords(c.args, {"grovanta-cli", "--formats", "gcode"});
    ASSERT_TRUE(parse.Ok()) << parse.Error();
    static Drawing d;
    const DesignParameters p = DrawDesign(d, parse.request.entries, '.');
    const FileSetOptions files = SaveOptionsOf(parse.request.entries, parse.request.formats);
    const MachiningSettings& m = files.Machining;
    testutil::TempDir dir("grovanta_carve");
    const FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "C", p.ThreeLayers, files);
    ASSERT_TRUE(r.Ok()) << r.Error();
    const Pattern& pat = d.Grooves;
    const bool mm = pat.Units == Unit::Millimetre;
    const ToolProfile tool = m.Profile();
    // 3 pixels per mm or 60 per inch; depths compared to 0.05 mm or a
    // pixel's depth step, whichever is larger.
    const double ppu = mm ? 3 : 60, pageW = double(pat.PageWidth()), pageH = double(pat.PageHeight());
    const double depthTolerance = mm ? 0.05 : 0.05 / 25.4;

    for (int k = 0; k < pat.LayerCount; ++k) {
        const std::string what = std::string(c.name) + " layer " + std::to_string(k + 1);
        const fs::path program = dir.path / ("C_L" + std::to_string(k + 1) + ".nc");
        std::string failure;
        std::vector<testutil::InterpretedMove> moves = testutil::Interpret(program, m.ToolDiameter, mm, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_FALSE(moves.empty()) << what;
        // X0 Y0 is the panel's lower-left corner: back on the page.
        for (testutil::InterpretedMove& mv : moves) mv.x += double(pat.BorderX), mv.y += double(pat.BorderY);
        // The tool stays over the page, never below what its profile cuts,
        // and rapids stay above the top.
        double prevZ = 1e9;
        for (const testutil::InterpretedMove& mv : moves) {
            if (mv.feed) {
                EXPECT_TRUE(mv.x >= -1e-9 && mv.x <= pageW + 1e-9 && mv.y >= -1e-9 && mv.y <= pageH + 1e-9)
                    << what << ": " << mv.x << ", " << mv.y;
                EXPECT_GE(mv.z, -tool.CuttingDepth() - 1e-6) << what;
            } else {
                EXPECT_TRUE(mv.z > 0 || prevZ > 0) << what << ": a rapid through the wood";
            }
            prevZ = mv.z;
        }

        HeightMap model = CarvedRelief(pat, m, files.Geometry, ppu, 1u << k);
        const int W = model.Width, H = model.Height;
        const std::vector<double> sim = Simulate(moves, tool, W, H, ppu, pageH);

        // Depths: the model against the simulated tool.
        long close = 0, total = 0;
        double worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double s = sim[size_t(y) * W + x];
                double step = 0;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < W && yy < H) step = std::max(step, std::fabs(s - sim[size_t(yy) * W + xx]));
                }
                const double diff = std::fabs(double(model.At(x, y)) - s);
                worst = std::max(worst, diff);
                ++total;
                close += diff <= std::max(depthTolerance, step);
            }
        EXPECT_GE(double(close) / total, 0.99) << what << ": worst difference " << worst;

        // Widths: what is cut at all is what the outlines hold, to a pixel
        // at the edges; near a groove's ends a round tool reaches a little
        // past them, less than a quarter of its radius.
        const LayerGeometry outline = BuildLayerGeometry(pat, k, GeometryOptions{true, TrimMode::None, 0});
        const std::vector<uint8_t> inside = Inside(outline, W, H, ppu, pageH);
        std::vector<uint8_t> cut(size_t(W) * H);
        for (size_t i = 0; i < cut.size(); ++i) cut[i] = sim[i] < -1e-9;
        const int endReach = int(std::ceil(tool.Radius / 4 * ppu)) + 1;
        // Where the grooves end: within a tool radius of their first and last stations.
        std::vector<uint8_t> nearEnd(size_t(W) * H, 0);
        for (const GrooveLine& line : CarvingLines(pat, k, tool, CarvingStep(pat)))
            for (const CarveStation* e : {&line.Stations.front(), &line.Stations.back()}) {
                const double fx = e->X * ppu - 0.5, fy = (pageH - e->Y) * ppu - 0.5, reach = tool.Radius * ppu * 1.5;
                for (int y = std::max(0, int(fy - reach)); y <= std::min(H - 1, int(fy + reach)); ++y)
                    for (int x = std::max(0, int(fx - reach)); x <= std::min(W - 1, int(fx + reach)); ++x)
                        nearEnd[size_t(y) * W + x] = 1;
            }
        // Uncut outline is looked for on the panel: beyond it, the grooves
        // traced past its top and bottom, and their ends in the X borders,
        // run off into the border.
        const int mx0 = int(std::ceil(double(pat.BorderX) * ppu)), mx1 = int(double(pat.MaterialRight()) * ppu) - 1;
        const int my0 = int(std::ceil((pageH - double(pat.MaterialTop())) * ppu)), my1 = int((pageH - double(pat.BorderY)) * ppu) - 1;
        long over = 0, under = 0, onPanel = 0;
        int overAtEnds = 0, thickest = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = size_t(y) * W + x;
                if (cut[i] && !inside[i]) {
                    const int d = Near(inside, W, H, x, y, endReach);
                    if (nearEnd[i]) overAtEnds = std::max(overAtEnds, d);
                    else over += d > 1;
                }
                if (!inside[i] || x < mx0 || x > mx1 || y < my0 || y > my1) continue;
                ++onPanel;
                if (cut[i]) continue;
                if (const int d = Near(cut, W, H, x, y, 12); d > 1) {
                    ++under;
                    thickest = std::max(thickest, d);
                }
            }
        EXPECT_EQ(over, 0) << what << ": cut past the outline";
        EXPECT_LE(overAtEnds, endReach) << what << ": past the outline at a groove's end by " << overAtEnds << " px";
        if (c.tooWide) {
            EXPECT_GT(under, 0) << what << ": grooves wider than the cutter cannot be carved whole";
            EXPECT_GT(r.Estimates[k].TooWide, 0) << what;
        } else {
            // A round tool reaches every point of a smooth groove; where the
            // outline bends more sharply than the tool's circle there (a
            // wobble's crest, a crossing), a sliver of a few pixels stays.
            EXPECT_LE(double(under), c.uncutShare * double(onPanel)) << what << ": left uncut inside the outline";
            EXPECT_LE(thickest, c.uncutThickest) << what;
            EXPECT_EQ(r.Estimates[k].TooWide, 0) << what;
        }
        RecordProperty(what + " past the outline at the ends, px", overAtEnds);
        RecordProperty(what + " uncut inside the outline, px", int(under));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Carving, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A ball along a gentle arc: each turn is too small for a corner of its
// own, and the moves' bands must still meet on the outer side.
TEST(ReliefModel, GentleTurnsLeaveNoSliverUncut)
{
    Pattern page;
    page.PanelWidth = 6, page.PanelHeight = 6;
    HeightMap map = PageHeightMap(page, 100);
    ToolProfile ball;
    ball.Radius = 0.5;
    const double cx = 3, cy = -1, radius = 3.5, depth = 0.3;
    std::vector<Move> moves{{MoveKind::Rapid, cx - radius, cy, depth, 0}};
    for (int i = 0; i <= 1000; ++i) { // turns of 0.18 degrees: 0.14 pixels at the rim
        const double a = 3.14159265358979 * i / 1000;
        moves.push_back({MoveKind::Feed, cx - radius * std::cos(a), cy + radius * std::sin(a), -depth, 10});
    }
    {
        ReliefSweep sweep(map, ball);
        sweep.Add(moves.data(), moves.size());
    }
    const double reach = ball.HalfWidthAt(depth);
    int uncut = 0, inside = 0;
    for (int r = 0; r < map.Height; ++r)
        for (int c = 0; c < map.Width; ++c) {
            const double x = (c + 0.5) / 100, y = map.PageHeight - (r + 0.5) / 100;
            const double d = std::fabs(std::hypot(x - cx, y - cy) - radius);
            if (y < cy || d > reach - 0.02) continue;
            ++inside;
            const double expected = -depth + ball.Height(d);
            if (map.At(c, r) > expected + 0.001) ++uncut;
        }
    EXPECT_GT(inside, 50000);
    EXPECT_EQ(uncut, 0);
}

// The window's pictures take fewer carving stations than a program: they
// stay near the exact relief of the programs at their scale, and a part of
// the page is exactly that part of the whole picture.
TEST(ReliefModel, PicturesForTheScreenAreNearTheExactReliefAndPartsAreExact)
{
    for (const char* design : {"", "--mm --tool-shape vbit --vbit-angle 60 --wobble-amplitude 20 --wobbles-per-line 3",
                               "--strategy pocket --tool-shape flat --tool-diameter 0.25"}) {
        const CliParse parse = testutil::ParseWords(design);
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        DrawDesign(d, parse.request.entries, '.');
        const MachiningSettings m = MachiningOf(parse.request.entries);
        const GeometryOptions g = GeometryOf(parse.request.entries);
        const double ppu = d.Grooves.PreviewPixelsPerUnit / 5; // about a fitted view's scale
        const HeightMap exact = CarvedRelief(d.Grooves, m, g, ppu);
        HeightMap picture;
        ASSERT_TRUE(CarvedPicture(picture, d.Grooves, m, g, ppu));
        ASSERT_EQ(picture.Width, exact.Width);
        ASSERT_EQ(picture.Height, exact.Height);
        // Depths within a pixel's size (in depth) but for a few pixels.
        const double pixel = 1 / ppu;
        size_t off = 0;
        for (size_t i = 0; i < exact.Z.size(); ++i) off += std::fabs(exact.Z[i] - picture.Z[i]) > pixel;
        EXPECT_LT(double(off) / double(exact.Z.size()), 0.005) << design;
        // A part: the same pixels.
        const PixelPart part{exact.Width / 3, exact.Height / 4, 57, 43};
        HeightMap piece;
        ASSERT_TRUE(CarvedPicture(piece, d.Grooves, m, g, ppu, nullptr, &part));
        ASSERT_EQ(piece.Width, 57);
        int differ = 0;
        for (int r = 0; r < piece.Height; ++r)
            for (int c = 0; c < piece.Width; ++c) differ += piece.At(c, r) != picture.At(part.X + c, part.Y + r);
        EXPECT_EQ(differ, 0) << design;
        // Told to stop: false, at once.
        const std::atomic<bool> stop{true};
        EXPECT_FALSE(CarvedPicture(piece, d.Grooves, m, g, ppu, &stop)) << design;
    }
}

TEST(CarvingPlan, DepthsFollowTheProfileAndPassesAlternate)
{
    // The profile's depth for a half-width, as the issue's formulas give it.
    ToolProfile ball;
    ball.Radius = 12.5;
    EXPECT_NEAR(ball.DepthFor(10), 12.5 - std::sqrt(12.5 * 12.5 - 100), 1e-12);
    double shortfall = 0;
    EXPECT_EQ(ball.DepthFor(14, &shortfall), 12.5);
    EXPECT_NEAR(shortfall, 1.5, 1e-12);
    ToolProfile v;
    v.Shape = ToolShape::VBit;
    v.Radius = 15;
    v.TipRadius = 1;
    v.Rise = 1 / std::tan(30 * 3.14159265358979323846 / 180); // 60 degrees included
    EXPECT_NEAR(v.DepthFor(6), (6 - 1) / std::tan(30 * 3.14159265358979323846 / 180), 1e-12);
    EXPECT_NEAR(v.HalfWidthAt(v.DepthFor(6)), 6, 1e-12);

    // A deep groove in passes, each the other way round, the last at full depth.
    const CliParse parse = ParseCli({"grovanta-cli", "--mm", "--panel-width", "60", "--panel-height", "20", "--border-x",
                                     "20", "--groove-sets", "1", "--three-layers", "no", "--step-down", "1"},
                                    '.');
    ASSERT_TRUE(parse.Ok()) << parse.Error();
    Drawing d;
    DrawDesign(d, parse.request.entries, '.');
    const MachiningSettings m = MachiningOf(parse.request.entries);
    const LayerToolpath program = MakeLayerToolpath(d.Grooves, 0, {}, m, {});
    const std::vector<GrooveLine> lines = CarvingLines(d.Grooves, 0, m.Profile(), CarvingStep(d.Grooves));
    ASSERT_FALSE(lines.empty());
    double deepest = 0;
    int passes = 0, deepPasses = 0;
    for (const GrooveLine& line : lines) {
        double low = 0;
        for (const CarveStation& s : line.Stations) low = std::min(low, s.Z);
        const int n = std::max(1, int(std::ceil(-low / 1.0 - 1e-9)));
        passes += n;
        deepPasses = std::max(deepPasses, n);
        deepest = std::min(deepest, low);
    }
    ASSERT_GT(deepPasses, 1);
    int directionChanges = 0, lastDirection = 0;
    double lowest = 0;
    for (size_t i = 1; i < program.Moves.size(); ++i) {
        const Move& a = program.Moves[i - 1];
        const Move& b = program.Moves[i];
        if (b.Kind != MoveKind::Feed) continue;
        lowest = std::min(lowest, b.Z);
        const double dx = b.X - a.X;
        if (std::fabs(dx) < 1e-9) continue;
        const int dir = dx > 0 ? 1 : -1;
        directionChanges += lastDirection != 0 && dir != lastDirection;
        lastDirection = dir;
    }
    // Every pass goes back the other way, also from one groove to the next.
    EXPECT_EQ(directionChanges, passes - 1);
    EXPECT_NEAR(lowest, deepest, 1e-9);
    EXPECT_EQ(program.Summary.Grooves, int(lines.size()));
}

// (Pocketing links rings nearest-next and retracts for long links; it
// carves the start design in 688 min, carving in 202.)
TEST(CarvingPlan, TheStartDesignCarvesInAThirdOfItsPocketingTime)
{
    Drawing d;
    const Entries carve = InitialEntries();
    DrawDesign(d, carve, '.');
    Entries pocket = carve;
    pocket.Strategy = CutStrategy::Pocket;
    pocket.ToolShape = ToolShape::Flat;
    pocket.ToolDiameter.SetValue(0.25f);
    double carveMinutes = 0, pocketMinutes = 0;
    for (int k = 0; k < d.Grooves.LayerCount; ++k) {
        ToolpathSummary s;
        const auto count = [](const Move*, size_t) { return true; };
        PlanLayerToolpath(d.Grooves, k, {}, MachiningOf(carve), count, &s);
        carveMinutes += s.Minutes;
        PlanLayerToolpath(d.Grooves, k, BuildLayerGeometry(d.Grooves, k, GeometryOf(pocket)), MachiningOf(pocket), count,
                          &s);
        pocketMinutes += s.Minutes;
    }
    EXPECT_LE(carveMinutes, pocketMinutes / 3) << carveMinutes << " against " << pocketMinutes << " minutes";
}

// The panel's coverage counted on a grid against the merged, trimmed
// outlines' exact areas (the polygon library's union of all layers).
TEST(CarvingWarnings, CoverageOfThePanelMatchesTheMergedOutlines)
{
    const char* designs[] = {
        "",
        "--mm --three-layers no --groove-sets 4",
        "--panel-width 6 --panel-height 5 --wobbles-per-line 3 --wobble-amplitude 90 --symmetric-top-bottom no",
        "--mm --panel-width 300 --panel-height 200 --border-y 5 --variable-heights yes --groove-x-offset 40",
    };
    for (const char* design : designs) {
        const CliParse parse = testutil::ParseWords(design);
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        DrawDesign(d, parse.request.entries, '.');
        const Pattern& p = d.Grooves;
        GeometryOptions material;
        material.Trim = TrimMode::Material;
        const double panel = double(p.PanelWidth) * double(p.PanelHeight), scale = GeometryScale(p);
        const PanelCoverage c = CoverageOf(p);
        ClipperLib::Clipper all;
        auto add = [&](const Outline& o) {
            ClipperLib::Path path;
            for (const Point2& q : o)
                path.emplace_back(ClipperLib::cInt(std::llround(q.x * scale)), ClipperLib::cInt(std::llround(q.y * scale)));
            all.AddPath(path, ClipperLib::ptSubject, true);
        };
        for (int layer = 0; layer < p.LayerCount; ++layer) {
            const LayerGeometry g = BuildLayerGeometry(p, layer, material);
            EXPECT_NEAR(c.Layer[layer], g.Area() / panel, 0.001) << design << " layer " << layer + 1;
            for (const Region& r : g.Regions) {
                add(r.Outer);
                for (const Outline& h : r.Holes) add(h);
            }
        }
        ClipperLib::Paths together;
        all.Execute(ClipperLib::ctUnion, together, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        double cut = 0;
        for (const ClipperLib::Path& q : together) cut += ClipperLib::Area(q);
        EXPECT_NEAR(c.All, cut / (scale * scale) / panel, 0.001) << design;
    }
}

// The quick estimate made before planning stays near the planned programs'
// own, and settings that would cut for weeks are refused unless forced.
TEST(JobSize, TheQuickEstimateIsNearThePlannedOneAndRunawaysAreRefused)
{
    const char* designs[] = {"", "--strategy pocket --tool-shape flat --tool-diameter 0.25",
                             "--mm --tool-shape vbit --vbit-angle 90 --step-down 2",
                             "--mm --strategy pocket --tool-shape flat --tool-diameter 6 --depth 6"};
    for (const char* design : designs) {
        const CliParse parse = testutil::ParseWords(design);
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        DrawDesign(d, parse.request.entries, '.');
        const MachiningSettings m = MachiningOf(parse.request.entries);
        double planned = 0;
        for (int k = 0; k < d.Grooves.LayerCount; ++k) {
            ToolpathSummary s;
            const auto none = [](const Move*, size_t) { return true; };
            const LayerGeometry g = m.Strategy == CutStrategy::Carve ? LayerGeometry{}
                                                                     : BuildLayerGeometry(d.Grooves, k, GeometryOf(parse.request.entries));
            PlanLayerToolpath(d.Grooves, k, g, m, none, &s);
            planned += s.Minutes;
        }
        const double quick = EstimatedJobMinutes(d.Grooves, m);
        EXPECT_GT(quick, 0.3 * planned) << design << ": " << quick << " vs " << planned;
        EXPECT_LT(quick, 1.5 * planned) << design << ": " << quick << " vs " << planned;
        EXPECT_TRUE(CheckJobSize(d.Grooves, m, "--force").Ok()) << design;
    }
    testutil::TempDir dir("grovanta_runaway");
    const testutil::ProcessResult r = testutil::RunCli("--mm --formats gcode --strategy pocket --tool-shape flat --tool-diameter 0.01 --stepover 10",
        dir.path);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("would cut for about"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--force writes it all the same"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir.path));
    // Forced, the programs are written (here into a file size limit, which
    // ends it early): a step-down of a micrometre, thousands of passes.
    const testutil::ProcessResult forced = testutil::RunCommand(
        "ulimit -f 100 && '" GROVANTA_CLI_PATH "' --force --mm --formats gcode --step-down 0.001", dir.path);
    EXPECT_EQ(forced.code, 1) << forced.err;
    EXPECT_NE(forced.err.find("File too large"), std::string::npos) << forced.err;
    // Pocketing with a tiny tool makes tens of thousands of passes: they are
    // made a region at a time and written as they come, so the program meets
    // the file size limit long before memory (held whole, they took
    // gigabytes and ran out first). (400 MB of address space: the threads'
    // stacks and arenas and the libraries take most of the first 250.)
    if (!testutil::kUnderAsan) {
        const testutil::ProcessResult fine = testutil::RunCommand(
            "ulimit -v 400000 && ulimit -f 1000 && '" GROVANTA_CLI_PATH
            "' --force --mm --formats gcode --strategy pocket --tool-shape flat --tool-diameter 0.01 --stepover 10",
            dir.path);
        EXPECT_EQ(fine.code, 1) << fine.err;
        EXPECT_NE(fine.err.find("File too large"), std::string::npos) << fine.err;
    }
}

// A long G-code save says how far it has come: the planners report rising
// fractions up to 1, the file set counts a thousand per program, and the
// command line shows it on a terminal only.
TEST(JobSize, ProgressIsToldAsTheProgramsAreWritten)
{
    for (const char* design : {"--step-down 0.01", "--mm --strategy pocket --tool-shape flat --tool-diameter 3"}) {
        const CliParse parse = testutil::ParseWords(design);
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        const DesignParameters p = DrawDesign(d, parse.request.entries, '.');
        const MachiningSettings m = MachiningOf(parse.request.entries);
        const LayerGeometry g = m.Strategy == CutStrategy::Carve
                                    ? LayerGeometry{}
                                    : BuildLayerGeometry(d.Grooves, 0, GeometryOf(parse.request.entries));
        std::vector<double> told;
        PlanLayerToolpath(
            d.Grooves, 0, g, m, [](const Move*, size_t) { return true; }, nullptr, nullptr,
            [&](double f) { told.push_back(f); });
        ASSERT_GT(told.size(), 20u) << design;
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end())) << design;
        EXPECT_GT(told.front(), 0) << design;
        EXPECT_LT(told[told.size() / 2], 0.9) << design;
        EXPECT_DOUBLE_EQ(told.back(), 1) << design;

        testutil::TempDir dir("grovanta_progress");
        FileSetOptions files = SaveOptionsOf(parse.request.entries, parse.request.formats);
        files.Formats.Set("gcode", true);
        files.Progress = std::make_shared<SaveProgress>();
        ASSERT_TRUE(SaveFileSet(d, d.Report, dir.Prefix(), "P", p.ThreeLayers, files).Ok()) << design;
        EXPECT_EQ(files.Progress->Total.load(), 3000) << design;
        EXPECT_EQ(files.Progress->Done.load(), 3000) << design;
    }
    // On a terminal a forced runaway job shows its progress: run on a
    // pseudo-terminal, read until the first progress line comes, then
    // interrupted; into a pipe, not.
    const std::string args = "--force --mm --formats gcode --strategy pocket --tool-shape flat --tool-diameter 0.01 "
                             "--stepover 10";
    const std::string job = "'" GROVANTA_CLI_PATH "' " + args;
    testutil::TempDir dir("grovanta_progress");
    // (Not "tty.py": that would stand for the module of that name pty imports.)
    testutil::WriteFile(dir.path / "on_terminal.py",
                        "import os, pty, signal, sys\n"
                        "pid, fd = pty.fork()\n"
                        "if pid == 0:\n"
                        "    os.execv(sys.argv[1], sys.argv[1:])\n"
                        "seen = b''\n"
                        "while not (b'writing G-code, ' in seen and b'%' in seen.split(b'writing G-code, ')[-1]):\n"
                        "    try:\n"
                        "        chunk = os.read(fd, 4096)\n"
                        "    except OSError:\n"
                        "        break\n"
                        "    if not chunk:\n"
                        "        break\n"
                        "    seen += chunk\n"
                        "os.kill(pid, signal.SIGINT)\n"
                        "os.waitpid(pid, 0)\n"
                        "sys.stdout.write(seen.decode(errors='replace'))\n");
    const testutil::ProcessResult tty =
        testutil::RunCommand("/usr/bin/python3 on_terminal.py '" GROVANTA_CLI_PATH "' " + args, dir.path);
    EXPECT_NE(tty.out.find("SaveFile: writing G-code, "), std::string::npos) << tty.out << tty.err;
    EXPECT_NE(tty.out.find(" %"), std::string::npos) << tty.out;
    const testutil::ProcessResult piped = testutil::RunCommand("ulimit -f 300 && " + job, dir.path);
    EXPECT_NE(piped.err.find("File too large"), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.find("writing G-code"), std::string::npos) << piped.err;
}

TEST(CarvingWarnings, EachFiresWhereItsEffectIsAndNowhereElse)
{
    // Each warning by a phrase of its own; every case names all that must
    // be said, and every other one must not.
    const char* const kinds[] = {"a flat floor",      "milled flat",          "of the ball's diameter",
                                 "wider than the",           "held at the maximum depth", "no room to run off",
                                 "less than a quarter",      "the chip load",             "narrow as the tool's tip",
                                 "nothing is cut"};
    struct Expect {
        const char* args;
        std::vector<const char*> says;
    } cases[] = {
        // The start designs with their start tools: nothing to say.
        {"", {}},
        {"--mm", {}},
        {"--mm --tool-shape vbit", {}},
        {"--three-layers no --groove-sets 4", {}},
        {"--max-height 0.3 --min-height 0.2", {"of the ball's diameter"}},
        {"--tool-diameter 0.6", {"wider than the", "of the ball's diameter"}},
        {"--tool-shape vbit --tool-diameter 0.5", {"wider than the"}},
        // A V-bit's flat tip as wide as the lower grooves, or every groove:
        // what it cannot cut is said (the programs were empty without a word).
        {"--tool-shape vbit --tool-diameter 2 --vbit-tip 0.79", {"narrow as the tool's tip"}},
        {"--tool-shape vbit --tool-diameter 1 --vbit-tip 0.999", {"narrow as the tool's tip"}},
        {"--max-depth 0.15", {"held at the maximum depth"}},
        // Grooves beyond the page's bottom and top that reach into the panel.
        {"--border-y 0.5 --max-height 1.6 --min-height 1.2 --tool-diameter 2", {"no room to run off"}},
        {"--stock-thickness 0.25 --min-thickness 0.04", {"less than a quarter"}},
        {"--feed 40", {"the chip load"}},
        {"--spindle 3000", {"the chip load"}},
        // Grooves closer than a quarter inch ball can follow: a scalloped floor.
        {"--groove-sets 100 --tool-diameter 0.25 --feed 150",
         {"a flat floor", "of the ball's diameter", "wider than the"}},
        // Pocketing clears what the grooves cover: the start design's cover all.
        {"--strategy pocket --tool-shape flat --tool-diameter 0.25 --feed 150", {"milled flat"}},
        // Layers of different depths leave terraces: a texture, not flat
        // (it was said to be milled flat for the cover alone).
        {"--strategy pocket --tool-shape flat --tool-diameter 0.25 --feed 150 --depth-l1 0.188 --depth-l2 0.125 "
         "--depth-l3 0.063",
         {}},
        // A tool wider than every groove cuts nothing: said so, not "milled flat".
        {"--strategy pocket --tool-shape flat --tool-diameter 2 --feed 250", {"nothing is cut"}},
        {"--mm --strategy pocket --tool-shape flat --tool-diameter 6 --feed 4000 --spindle 18000 --depth 3 "
         "--depth-l2 2 --depth-l3 1",
         {}},
    };
    for (const Expect& e : cases) {
        const CliParse parse = testutil::ParseWords(e.args);
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        Drawing d;
        DrawDesign(d, parse.request.entries, '.');
        const std::vector<std::string> w = MachiningWarnings(d.Grooves, MachiningOf(parse.request.entries));
        std::string all;
        for (const std::string& line : w) all += line + "\n";
        for (const char* kind : kinds) {
            const bool expected = std::find_if(e.says.begin(), e.says.end(), [&](const char* k) {
                                      return std::string_view(k) == kind;
                                  }) != e.says.end();
            EXPECT_EQ(all.find(kind) != std::string::npos, expected) << e.args << ": \"" << kind << "\"\n" << all;
        }
    }
}

// The flat-floor measure carves a square of the panel's middle: on a page
// too large for a whole map at that scale (5000 in a side) only the square's
// samples are made (it made the whole page's map, and the save ran out of
// memory).
TEST(CarvingWarnings, APageTooLargeForAWholeMapIsMeasuredOnItsMiddle)
{
    testutil::TempDir dir("grovanta_large_page");
    const testutil::ProcessResult r =
        testutil::RunCli("--panel-width 3000 --panel-height 3000 --border-x 1000 --border-y 1000 --groove-sets 1 "
                         "--min-cycle-width 3000 --max-cycle-width 3000 --formats gcode --force --basename Big",
                         dir.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "Big_L1.nc"));
}

TEST(CarvingWarnings, GoToStandardErrorAndTheProgramsNeverTheReport)
{
    testutil::TempDir dir("grovanta_carve");
    const testutil::ProcessResult r = testutil::RunCli("--formats eps,gcode --stock-thickness 0.25 --min-thickness 0.04 --basename W", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("W: warning: layer 2 cuts 0.200 in deep, leaving 0.050 in of the 0.250 in stock"),
              std::string::npos)
        << r.err;
    EXPECT_NE(testutil::ReadFile(dir.path / "W_L1.nc").find("(WARNING: layer 2 cuts 0.200 in deep"), std::string::npos);
    EXPECT_EQ(testutil::ReadFile(dir.path / "W.txt").find("stock"), std::string::npos);
    // Carving with an end mill is refused before anything is drawn.
    const testutil::ProcessResult flat =
        testutil::RunCli("--formats gcode --tool-shape flat --basename F", dir.path);
    EXPECT_EQ(flat.code, 2);
    EXPECT_NE(flat.err.find("ball-nose or a V-bit"), std::string::npos) << flat.err;
    EXPECT_FALSE(fs::exists(dir.path / "F.txt"));
}

// Roughing, then carving: swept as rs274 reads the programs, the end
// mill never cuts below the carved surface less the allowance, and the two
// together cut what the carving alone cuts; the carving after it runs
// shorter. A ball-nose in inches and a deep V-bit in millimetres.
TEST(Roughing, NeverBelowTheCarvedSurfaceLessTheAllowanceAndWithTheCarvingCutsWhatItAloneDoes)
{
    const struct {
        const char* name;
        const char* args;
    } cases[] = {
        {"ball", "--panel-width 8 --panel-height 6 --groove-sets 5 --max-height 0.9 --origin page "
                 "--roughing-diameter 0.25 --roughing-allowance 0.02 --step-down 0.04"},
        {"vbit-mm", "--mm --panel-width 200 --panel-height 150 --groove-sets 5 --origin page --tool-shape vbit "
                    "--vbit-angle 60 --tool-diameter 25 --stock-thickness 25 --min-thickness 2 "
                    "--roughing-diameter 6 --roughing-allowance 0.5 --roughing-step-down 3"},
    };
    for (const auto& c : cases) {
        const CliParse parse = testutil::ParseWords(c.args, {"grovanta-cli", "--formats", "gcode"});
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        static Drawing d;
        const DesignParameters p = DrawDesign(d, parse.request.entries, '.');
        FileSetOptions files = SaveOptionsOf(parse.request.entries, parse.request.formats);
        testutil::TempDir dir("grovanta_rough");
        const FileSetResult rough = SaveFileSet(d, d.Report, dir.Prefix(), "R", p.ThreeLayers, files);
        ASSERT_TRUE(rough.Ok()) << rough.Error();
        const MachiningSettings m = files.Machining;
        files.Machining.RoughingDiameter = 0;
        const FileSetResult alone = SaveFileSet(d, d.Report, dir.Prefix(), "A", p.ThreeLayers, files);
        ASSERT_TRUE(alone.Ok()) << alone.Error();
        const Pattern& pat = d.Grooves;
        const bool mm = pat.Units == Unit::Millimetre;
        const double ppu = mm ? 2 : 50, pageH = double(pat.PageHeight());
        const int W = int(std::ceil(double(pat.PageWidth()) * ppu)), H = int(std::ceil(pageH * ppu));
        const double tolerance = mm ? 0.05 : 0.002;
        const ToolProfile carver = m.Profile();
        ToolProfile endMill;
        endMill.Shape = ToolShape::Flat;
        endMill.Radius = m.RoughingDiameter / 2;
        double aloneLength = 0, afterLength = 0;
        for (const ToolpathSummary& s : alone.Estimates) aloneLength += s.CutLength;
        for (const ToolpathSummary& s : rough.Estimates)
            if (!s.Roughing) afterLength += s.CutLength;
        EXPECT_LT(afterLength, 0.9 * aloneLength) << c.name;
        for (int k = 0; k < pat.LayerCount; ++k) {
            const std::string what = std::string(c.name) + " layer " + std::to_string(k + 1);
            auto sweep = [&](const std::string& file, const ToolProfile& tool) {
                std::string failure;
                const std::vector<testutil::InterpretedMove> moves =
                    testutil::Interpret(dir.path / file, 2 * tool.Radius, mm, &failure);
                EXPECT_TRUE(failure.empty()) << failure;
                return Simulate(moves, tool, W, H, ppu, pageH);
            };
            const std::string layer = std::to_string(k + 1);
            const std::vector<double> roughed = sweep("R_L" + layer + "_Rough.nc", endMill);
            const std::vector<double> carved = sweep("R_L" + layer + ".nc", carver);
            const std::vector<double> only = sweep("A_L" + layer + ".nc", carver);
            long below = 0, same = 0, cutByRough = 0;
            double worst = 0;
            for (size_t i = 0; i < only.size(); ++i) {
                if (roughed[i] < 0 && roughed[i] < only[i] + m.RoughingAllowance - 1e-6) ++below;
                cutByRough += roughed[i] < -m.RoughingAllowance;
                const double both = std::min(roughed[i], carved[i]);
                worst = std::max(worst, std::fabs(both - only[i]));
                same += std::fabs(both - only[i]) <= tolerance;
            }
            EXPECT_EQ(below, 0) << what << ": the roughing cuts below the carved surface less the allowance";
            EXPECT_GT(cutByRough, long(only.size() / 50)) << what << ": the roughing cuts next to nothing";
            EXPECT_GE(double(same) / double(only.size()), 0.995) << what << ": worst difference " << worst;
        }
    }
}

namespace {

// A door's boundary sampled densely from the shapes' own definitions (in
// the panel's coordinates), for the tests' own inside and distance.
struct DoorShape {
    std::vector<std::pair<double, double>> Points; // closed, anticlockwise
    // The edges by cells of a grid (made by Index), for Distance.
    double Cell = 1, X0 = 0, Y0 = 0;
    long Wc = 0, Hc = 0;
    std::vector<std::vector<unsigned>> Cells;
    void Index(double cell)
    {
        Cell = cell;
        double x1 = -1e300, y1 = -1e300;
        X0 = Y0 = 1e300;
        for (const auto& [x, y] : Points) X0 = std::min(X0, x), Y0 = std::min(Y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        X0 -= cell, Y0 -= cell;
        Wc = long((x1 - X0) / cell) + 2, Hc = long((y1 - Y0) / cell) + 2;
        Cells.assign(size_t(Wc * Hc), {});
        for (size_t i = 0; i < Points.size(); ++i) {
            const auto [ax, ay] = Points[i];
            const auto [bx, by] = Points[(i + 1) % Points.size()];
            for (long cy = long((std::min(ay, by) - Y0) / cell); cy <= long((std::max(ay, by) - Y0) / cell); ++cy)
                for (long cx = long((std::min(ax, bx) - X0) / cell); cx <= long((std::max(ax, bx) - X0) / cell); ++cx)
                    Cells[size_t(cy * Wc + cx)].push_back(unsigned(i));
        }
    }
    // (Of a point a cell or more from the boundary: every 16th point is near enough.)
    bool Inside(double x, double y) const
    {
        bool in = false;
        const size_t n = Points.size();
        for (size_t i = 0, j = (n - 1) / 16 * 16; i < n; j = i, i += 16) {
            const auto [xi, yi] = Points[i];
            const auto [xj, yj] = Points[j];
            if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) in = !in;
        }
        return in;
    }
    // The distance to the boundary, or `Cell` where it is farther.
    double Distance(double x, double y) const
    {
        double best = Cell;
        const long cx = long(std::floor((x - X0) / Cell)), cy = long(std::floor((y - Y0) / Cell));
        for (long j = cy - 1; j <= cy + 1; ++j)
            for (long i = cx - 1; i <= cx + 1; ++i) {
                if (i < 0 || j < 0 || i >= Wc || j >= Hc) continue;
                for (unsigned k : Cells[size_t(j * Wc + i)]) {
                    const auto [ax, ay] = Points[k];
                    const auto [bx, by] = Points[(k + 1) % Points.size()];
                    const double ex = bx - ax, ey = by - ay, l2 = ex * ex + ey * ey;
                    const double t = l2 > 0 ? std::clamp(((x - ax) * ex + (y - ay) * ey) / l2, 0.0, 1.0) : 0;
                    best = std::min(best, std::hypot(x - ax - t * ex, y - ay - t * ey));
                }
            }
        return best;
    }
};

DoorShape SampledDoor(const std::string& shape, double w, double h, double radius, double rise, double inset,
                      double shoulder, double step)
{
    DoorShape d;
    auto line = [&](double x0, double y0, double x1, double y1) {
        const int n = std::max(1, int(std::ceil(std::hypot(x1 - x0, y1 - y0) / step)));
        for (int k = 0; k < n; ++k) d.Points.push_back({x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n});
    };
    auto arc = [&](double cx, double cy, double r, double a0, double a1) {
        const int n = std::max(1, int(std::ceil(std::fabs(a1 - a0) * r / step)));
        for (int k = 0; k < n; ++k) {
            const double a = a0 + (a1 - a0) * k / n;
            d.Points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
    };
    const double pi = 3.14159265358979323846;
    if (shape == "rounded") {
        line(radius, 0, w - radius, 0), arc(w - radius, radius, radius, -pi / 2, 0);
        line(w, radius, w, h - radius), arc(w - radius, h - radius, radius, 0, pi / 2);
        line(w - radius, h, radius, h), arc(radius, h - radius, radius, pi / 2, pi);
        line(0, h - radius, 0, radius), arc(radius, radius, radius, pi, 3 * pi / 2);
    } else if (shape == "oval") {
        const int n = int(std::ceil(pi * (w + h) / step));
        for (int k = 0; k < n; ++k)
            d.Points.push_back({w / 2 + w / 2 * std::cos(2 * pi * k / n), h / 2 + h / 2 * std::sin(2 * pi * k / n)});
    } else { // arched or cathedral: the arch through the spring points (on the shoulders) and the top's middle
        const double spring = h - rise, q = shape == "cathedral" ? shoulder : 0;
        line(0, 0, w, 0), line(w, 0, w, spring), line(w, spring, w - inset, spring);
        if (q > 0) arc(w - inset - q, spring, q, 0, pi / 2);
        const double x1 = w - inset - q, x0 = inset + q, y = spring + q, r0 = rise - q, half = (x1 - x0) / 2;
        const double r = (half * half + r0 * r0) / (2 * r0), cx = (x0 + x1) / 2, cy = y + r0 - r;
        arc(cx, cy, r, std::atan2(y - cy, x1 - cx), std::atan2(y - cy, x0 - cx));
        if (q > 0) arc(inset + q, spring, q, pi / 2, pi);
        line(inset, spring, 0, spring), line(0, spring, 0, 0);
    }
    return d;
}

} // namespace

// Shaped doors: the moves as rs274 reads them, swept with the tool's own
// shape, cut nothing outside the outline less the frame, and where a
// groove meets that boundary its cut rises no steeper than the tool's
// cutting depth over the run-out. An arched door with a frame, a
// cathedral door carved with a V-bit in mm, an upright oval, and rounded
// corners pocketed.
TEST(ShapedDoor, NothingIsCutOutsideTheOutlineLessTheFrameAndGroovesRiseToIt)
{
    const struct {
        const char* name;
        const char* args;
        const char* shape;
        double radius, rise, inset, shoulder, frame;
    } cases[] = {
        {"arched", "--panel-width 12 --panel-height 16 --groove-sets 8 --outline arched --arch-rise 3 --arch-inset 1 "
                   "--frame-width 1.5",
         "arched", 0, 3, 1, 0, 1.5},
        {"cathedral-vbit-mm", "--mm --panel-width 300 --panel-height 400 --groove-sets 8 --tool-shape vbit "
                              "--tool-diameter 25 --outline cathedral --arch-rise 80 --arch-inset 30 "
                              "--cathedral-shoulder 25 --frame-width 40",
         "cathedral", 0, 80, 30, 25, 40},
        {"upright-oval", "--panel-width 12 --panel-height 16 --groove-sets 8 --orientation along-y --outline oval "
                         "--frame-width 1",
         "oval", 0, 0, 0, 0, 1},
        {"rounded-pocket", "--panel-width 12 --panel-height 16 --groove-sets 6 --strategy pocket --tool-shape flat "
                           "--tool-diameter 0.25 --outline rounded --corner-radius 2 --frame-width 1",
         "rounded", 2, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const CliParse parse = testutil::ParseWords(std::string(c.args) + " --origin panel", {"grovanta-cli", "--formats", "gcode"});
        ASSERT_TRUE(parse.Ok()) << parse.Error();
        static Drawing d;
        const DesignParameters p = DrawDesign(d, parse.request.entries, '.');
        const FileSetOptions files = SaveOptionsOf(parse.request.entries, parse.request.formats);
        testutil::TempDir dir("grovanta_door");
        const FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "D", p.ThreeLayers, files);
        ASSERT_TRUE(r.Ok()) << c.name << ": " << r.Error();
        const MachiningSettings& m = files.Machining;
        const bool mm = d.Grooves.Units == Unit::Millimetre;
        const double w = m.Upright ? d.Grooves.PanelHeight : d.Grooves.PanelWidth;
        const double h = m.Upright ? d.Grooves.PanelWidth : d.Grooves.PanelHeight;
        const double ppu = mm ? 2 : 50, margin = mm ? 30 : 1.2;
        DoorShape door = SampledDoor(c.shape, w, h, c.radius, c.rise, c.inset, c.shoulder, mm ? 0.05 : 0.002);
        door.Index(c.frame * 1.05);
        DoorShape wide = door; // (for the moves within half the run-out of the boundary)
        wide.Index((c.frame + RunOutOf(m.Outline, m.Profile()) / 2) * 1.05);
        const double slack = (mm ? 0.01 : 0.0004) + 1e-6; // (the program's arcs and chords)
        const ToolProfile tool = m.Profile();
        const double rise = tool.CuttingDepth() / RunOutOf(m.Outline, tool);
        const int W = int((w + 2 * margin) * ppu), H = int((h + 2 * margin) * ppu);
        long cut = 0;
        for (int k = 0; k < d.Grooves.LayerCount; ++k) {
            const std::string what = std::string(c.name) + " layer " + std::to_string(k + 1);
            std::string failure;
            std::vector<testutil::InterpretedMove> moves =
                testutil::Interpret(dir.path / ("D_L" + std::to_string(k + 1) + ".nc"), m.ToolDiameter, mm, &failure);
            ASSERT_TRUE(failure.empty()) << failure;
            for (testutil::InterpretedMove& mv : moves) mv.x += margin, mv.y += margin;
            const std::vector<double> sim = Simulate(moves, tool, W, H, ppu, h + 2 * margin);
            long outside = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    if (sim[size_t(y) * W + x] > -1e-6) continue;
                    ++cut;
                    const double px = (x + 0.5) / ppu - margin, py = h + margin - (y + 0.5) / ppu;
                    // (Inside only where near the boundary: elsewhere the pixel is deep inside or far out.)
                    const double near = door.Distance(px, py);
                    if (near < c.frame - slack || (near >= door.Cell && !door.Inside(px, py))) {
                        if (outside++ < 3)
                            ADD_FAILURE() << what << ": cut at " << px << ", " << py << ", " << near
                                          << " from the outline (frame " << c.frame << ")";
                    }
                }
            EXPECT_EQ(outside, 0) << what << ": pixels cut outside the outline less the frame";
            // Carving: near the boundary no move goes down steeper than the rise.
            if (m.Strategy != CutStrategy::Carve) continue;
            long steep = 0;
            for (size_t i = 1; i < moves.size(); ++i) {
                const testutil::InterpretedMove &a = moves[i - 1], &b = moves[i];
                if (!b.feed || b.z >= a.z || a.z > 1e-9) continue;
                const double mx = (a.x + b.x) / 2 - margin, my = (a.y + b.y) / 2 - margin;
                if (wide.Distance(mx, my) - c.frame > RunOutOf(m.Outline, tool) / 2) continue;
                const double run = std::hypot(b.x - a.x, b.y - a.y);
                if (run <= 0 || (a.z - b.z) / run > rise * 1.02 + 1e-3) ++steep;
            }
            EXPECT_EQ(steep, 0) << what << ": moves near the boundary steeper than the run-out's rise " << rise;
        }
        EXPECT_GT(cut, long(W) * H / 20) << c.name << ": the door is textured";
    }
}
