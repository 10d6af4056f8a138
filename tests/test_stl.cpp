// The carved panel as an STL solid, as admesh reads it: one closed,
// manifold part without degenerate facets, whose volume is the stock's less
// what the relief model carves; its top within the stated tolerance of the
// relief model's every sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <tuple>

#include "cli/CliOptions.h"
#include "tests/CliWords.h"
#include "engine/Draw.h"
#include "cam/Relief.h"
#include "writers/ReliefWriter.h"
#include "writers/StlWriter.h"
#include "tests/Admesh.h"
#include "tests/TestUtil.h"
#include "model/Translate.h"

using namespace grovanta;
namespace fs = std::filesystem;

namespace {

// One run of the parameterised test. The same args go to the command line and to Carve, so the
// file and the relief model it is measured against come from one design.
struct StlCase {
    const char* name;
    const char* args;
    bool checkEverySample; // small enough to look up every sample in the mesh
};

// The test looks for the literal words --mm and --stl-unit design in args to work out the file's
// unit, so a new case must spell them exactly so. Names become part of the test names: keep them
// unique, with letters, digits and underscores alone.
const StlCase kStlCases[] = {
    {"start_design_inch", "", false},
    {"ball_inch_small", "--panel-width 4.5 --panel-height 3 --border-x 1 --border-y 0.5 --groove-sets 2", true},
    {"ball_inch_in_inches",
     "--panel-width 4.5 --panel-height 3 --border-x 1 --border-y 0.5 --groove-sets 2 --stl-unit design", true},
    {"vbit_mm_wobble", "--mm --panel-width 120 --panel-height 70 --border-x 30 --border-y 12 --groove-sets 2 "
                       "--tool-shape vbit --vbit-angle 90 --tool-diameter 30 --wobbles-per-line 2 --stock-thickness 25",
     true},
    {"pocket_mm", "--mm --panel-width 150 --panel-height 90 --border-x 20 --border-y 20 --groove-sets 3 "
                  "--strategy pocket --tool-shape flat --tool-diameter 6 --depth 3 --depth-l2 5",
     true},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const StlCase& c, std::ostream* os) { *os << c.name; }
class StlSolid : public testing::TestWithParam<StlCase> {};


// The order and the float type mirror the first 48 bytes of a binary STL record, the normal and
// then three corners, because ReadFacets copies them in one piece. Adding or moving a field would
// break that copy.
struct Facet {
    float n[3], v[3][3];
};

// Reads a binary STL file's facets in file order. The count is taken as it stands, so bytes must
// hold at least 84 + 50 x count bytes.
std::vector<Facet> ReadFacets(const std::string& bytes)
{
    std::vector<Facet> facets;
    uint32_t count = 0;
    // The count follows the 80-byte header and is copied in the host's byte order, which has to be
    // little-endian as the format is.
    std::memcpy(&count, bytes.data() + 80, 4);
    for (uint32_t k = 0; k < count; ++k) {
        Facet f;
        // Records lie 50 bytes apart: 48 of floats and a 2-byte attribute that is left out. Record
        // 2 starts at 84 + 100 = 184. Such offsets need not be aligned for floats, hence memcpy
        // and not a cast.
        std::memcpy(&f, bytes.data() + 84 + size_t(k) * 50, 48);
        facets.push_back(f);
    }
    return facets;
}

// A design's relief model, as its solid is made from it.
struct Carved {
    Drawing drawn;
    FileSetOptions options;
    // Samples of the map per design unit, so a sample's index divided by it is a length, and one
    // sample covers 1 / ppu² of area.
    double ppu = 0;
    // Heights count from the stock's top and a cut is negative. The tests subtract them to add up
    // carved depth, and add the stock's thickness to get a z in the solid.
    HeightMap map;
};

// Takes a design's words through parsing, drawing and carving without running the command line.
// Words that don't parse record a failure and give null, so callers must assert on the result
// before using it.
std::unique_ptr<const Carved> Carve(const std::string& args)
{
    const CliParse parse = testutil::ParseWords(args);
    if (!parse.Ok()) {
        ADD_FAILURE() << parse.Error();
        return nullptr;
    }
    auto c = std::make_unique<Carved>();
    DrawDesign(c->drawn, parse.request.entries, '.');
    c->options = SaveOptionsOf(parse.request.entries, parse.request.formats);
    c->ppu = ReliefPixelsPerUnit(c->drawn.Grooves);
    // This needs the drawing, the options and ppu, so it comes last.
    c->map = CarvedRelief(c->drawn.Grooves, c->options.Machining, c->options.Geometry, c->ppu);
    return c;
}

} // namespace

TEST_P(StlSolid, AdmeshReadsAClosedSolidOfTheStockLessTheCarvedVolume)
{
    const StlCase& c = GetParam();
    testutil::TempDir dir("grovanta_stl");
    const testutil::ProcessResult run =
        testutil::RunCli("--formats stl --basename S " + std::string(c.args), dir.path);
    ASSERT_EQ(run.code, 0) << run.err;
    const fs::path stl = dir.path / "S.stl";
    ASSERT_TRUE(fs::exists(stl));
    const std::string bytes = testutil::ReadFile(stl);
    EXPECT_LE(bytes.size(), 50u << 20) << "the start design within 50 MB";
    ASSERT_GE(bytes.size(), 84u);
    const std::string header = bytes.substr(0, 80);
    // rfind with position 0 can match only at the very start, so "solid" later in the header is
    // allowed.
    EXPECT_NE(header.rfind("solid", 0), 0u) << "a binary file's header must not begin as a text file's";
    // In millimetres, an inch design's too, unless its own unit is asked for.
    const bool mm = std::string(c.args).find("--mm") != std::string::npos;
    const bool ownUnit = std::string(c.args).find("--stl-unit design") != std::string::npos;
    // File units per design unit. It is 25.4 only for an inch design written in millimetres, where
    // a 4.5 in panel spans 114.3; a metric design or --stl-unit design gives 1.
    const double fileScale = !mm && !ownUnit ? 25.4 : 1;
    EXPECT_NE(header.find(mm || !ownUnit ? "millimetres" : "inches"), std::string::npos) << header;

    const testutil::Admesh a = testutil::RunAdmesh(stl);
    EXPECT_EQ(a.parts, 1);
    EXPECT_EQ(a.degenerate, 0);
    EXPECT_EQ(a.disconnected, 0);
    EXPECT_EQ(a.backwards, 0);
    // Ties admesh's count to the file's length, so no bytes trail the last record and none are
    // short: 1000 facets make 50084 bytes.
    EXPECT_EQ(bytes.size(), 84u + 50u * size_t(a.facets));

    // The same design's relief model: the stock less what it carves.
    const std::unique_ptr<const Carved> carving = Carve(c.args);
    ASSERT_TRUE(carving);
    const Pattern& p = carving->drawn.Grooves;
    const FileSetOptions& options = carving->options;
    const double ppu = carving->ppu;
    const HeightMap& map = carving->map;
    // The map covers the borders as well, so the panel's lower left corner lies at (BorderX,
    // BorderY) in it, while the solid has that corner at its origin.
    const double left = double(p.BorderX), bottom = double(p.BorderY);
    const double thickness = options.Machining.StockThickness;
    double carved = 0;
    for (int r = 0; r < map.Height; ++r)
        for (int col = 0; col < map.Width; ++col) {
            // The 0.5 takes the sample's centre. Row 0 is the top of the page while y grows
            // upward, so the row is counted down from PageHeight.
            const double x = (col + 0.5) / ppu - left, y = map.PageHeight - (r + 0.5) / ppu - bottom;
            // Samples in the border lie off the solid and must not count as removed material.
            if (x >= 0 && x <= p.PanelWidth && y >= 0 && y <= p.PanelHeight) carved -= map.At(col, r);
        }
    // The sum of depths becomes a volume once each is multiplied by its sample's area, 1 / ppu².
    carved /= ppu * ppu;
    // An uncarved map would let a plain block pass the volume check below.
    ASSERT_GT(carved, 0);
    // A volume scales with the cube of the length: one cubic inch is 25.4³, about 16387 cubic
    // millimetres.
    const double expected = (p.PanelWidth * p.PanelHeight * thickness - carved) * std::pow(fileScale, 3);
    EXPECT_NEAR(a.volume, expected, expected * 0.005) << "carved " << carved;

    if (!c.checkEverySample) return;
    // Every sample of the material (but the outermost, moved to its edges)
    // within the tolerance of the top.
    std::vector<Facet> facets = ReadFacets(bytes);
    // The map, the panel's sizes and the tolerance are in the design's unit, so the corners are
    // brought to it before they are compared. The normals stay as read, since only the sign of
    // their z is used.
    for (Facet& f : facets) // (back in the design's unit)
        for (auto& v : f.v)
            for (float& x : v) x = float(x / fileScale);
    const double tolerance = p.Facts().SolidTolerance;
    // Without the grid each sample would have to be tried against every facet.
    const double cell = 8 / ppu; // a lookup grid of 8 x 8 samples
    // The extra cell takes the rest of an uneven division and the far edge: 4.5 wide with cells of
    // 0.08 is 56.25, so 57 columns.
    const int gw = int(p.PanelWidth / cell) + 1, gh = int(p.PanelHeight / cell) + 1;
    std::vector<std::vector<const Facet*>> grid(size_t(gw) * size_t(gh));
    // The grid keeps pointers into facets, which must not grow or be reordered from here on.
    for (const Facet& f : facets) {
        // A facet that faces up also has some area seen from above, which keeps the divisor det
        // below from being zero.
        if (f.n[2] <= 0) continue; // the sides and the bottom
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
        for (const auto& v : f.v) {
            x0 = std::min(x0, v[0]), x1 = std::max(x1, v[0]), y0 = std::min(y0, v[1]), y1 = std::max(y1, v[1]);
        }
        // A facet goes into each cell its bounding box touches, clamped to the grid. A sample
        // therefore need look only in its own cell, though it may meet facets there that don't
        // cover it.
        for (int gy = std::max(0, int(y0 / cell)); gy <= std::min(gh - 1, int(y1 / cell)); ++gy)
            for (int gx = std::max(0, int(x0 / cell)); gx <= std::min(gw - 1, int(x1 / cell)); ++gx)
                grid[size_t(gy) * size_t(gw) + size_t(gx)].push_back(&f);
    }
    long checked = 0, far = 0, uncovered = 0;
    double worst = 0;
    for (int r = 0; r < map.Height; ++r)
        for (int col = 0; col < map.Width; ++col) {
            const double x = (col + 0.5) / ppu - left, y = map.PageHeight - (r + 0.5) / ppu - bottom;
            // Leaving out a margin of one sample also keeps the cell indices below inside the
            // grid.
            if (x <= 1 / ppu || x >= p.PanelWidth - 1 / ppu || y <= 1 / ppu || y >= p.PanelHeight - 1 / ppu) continue;
            bool found = false;
            for (const Facet* f : grid[size_t(int(y / cell)) * size_t(gw) + size_t(int(x / cell))]) {
                const auto& A = f->v[0];
                const auto& B = f->v[1];
                const auto& C = f->v[2];
                // det is twice the triangle's area seen from above; u and v are the weights of B
                // and C at the sample. With A (0,0), B (2,0), C (0,2) and the sample (0.5,1), det
                // is 4, u 0.25 and v 0.5; both are positive and their sum is below 1, so it lies
                // inside.
                const double det = (double(B[0]) - A[0]) * (double(C[1]) - A[1]) - (double(C[0]) - A[0]) * (double(B[1]) - A[1]);
                const double u = ((x - A[0]) * (double(C[1]) - A[1]) - (double(C[0]) - A[0]) * (y - A[1])) / det;
                const double v = ((double(B[0]) - A[0]) * (y - A[1]) - (x - A[0]) * (double(B[1]) - A[1])) / det;
                // The small slack keeps a sample on an edge shared by two facets from being
                // refused by both through rounding.
                if (u < -1e-6 || v < -1e-6 || u + v > 1 + 1e-6) continue;
                // The same weights give the height of the facet's plane at the sample.
                const double z = A[2] + u * (double(B[2]) - A[2]) + v * (double(C[2]) - A[2]);
                const double off = std::fabs(z - (thickness + map.At(col, r)));
                worst = std::max(worst, off);
                // The comparison adds 0 or 1. The extra 0.1 % leaves room for the rounding of the
                // file's floats.
                far += off > tolerance * 1.001;
                found = true;
                break;
            }
            uncovered += !found;
            ++checked;
        }
    // Guards against a loop that skipped nearly everything and so found nothing wrong.
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(uncovered, 0);
    EXPECT_EQ(far, 0) << "worst " << worst << " beyond " << tolerance;
    EXPECT_LT(a.facets, long(checked)) << "simplified: fewer facets than samples";
}

INSTANTIATE_TEST_SUITE_P(Cases, StlSolid, testing::ValuesIn(kStlCases),
                         [](const testing::TestParamInfo<StlCase>& i) { return std::string(i.param.name); });

// A shaped door's solid: its sides follow the outline. admesh finds it
// closed with the volume of the outline's area (from the shape's own
// geometry, not our polygons) times the stock, less what the relief
// carves; its bottom, read from the file, is that area, and no corner lies
// off the door.
TEST(Stl, AShapedDoorsSolidHasSidesThatFollowItsOutline)
{
    const double pi = std::acos(-1.0);
    // A circular segment over a chord, rising `s` above it.
    auto segment = [pi](double chord, double s) {
        // Radius and angle of the arc from its chord and rise. Chord 8 and rise 2.5 give r = (16 +
        // 6.25) / 5 = 4.45. asin yields at most a quarter turn, so the rise must not exceed half
        // the chord.
        const double r = (chord * chord / 4 + s * s) / (2 * s), a = 2 * std::asin(chord / 2 / r);
        (void)pi;
        // The sector less the triangle under it, about 14.3 for that chord and rise.
        return r * r / 2 * (a - std::sin(a));
    };
    struct Shaped {
        const char* name;
        std::string args;
        double area;             // the door's, in the design's unit
        bool mm;
    };
    const std::string small = " --panel-width 10 --panel-height 14 --border-x 1 --border-y 1 --groove-sets 6";
    // The arched door is 10 x 11.5 below the rise plus a segment on a chord of 10 - 2 x 1 = 8. The
    // cathedral adds to 300 x 340 two quarter discs of radius 25, the 190 x 25 between them and a
    // segment rising 80 - 25 = 55. Rounding takes (4 - pi) x 2² off the four corners together,
    // leaving about 136.6 of 140.
    const Shaped cases[] = {
        {"arched with a frame", small + " --outline arched --arch-rise 2.5 --arch-inset 1 --frame-width 1",
         10 * 11.5 + segment(8, 2.5), false},
        {"cathedral upright in mm",
         "--mm --panel-width 300 --panel-height 420 --border-x 20 --border-y 20 --groove-sets 7 --orientation along-y "
         "--outline cathedral --arch-rise 80 --arch-inset 30 --cathedral-shoulder 25 --frame-width 40",
         300 * 340 + 2 * pi * 25 * 25 / 4 + (300 - 60 - 50) * 25 + segment(300 - 60 - 50, 80 - 25), true},
        {"oval", small + " --outline oval", pi * 10 * 14 / 4, false},
        {"rounded corners", small + " --outline rounded --corner-radius 2", 10 * 14 - (4 - pi) * 4, false},
    };
    for (const Shaped& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir("grovanta_stl_door");
        const testutil::ProcessResult run = testutil::RunCli("--formats stl --basename D " + c.args, dir.path);
        ASSERT_EQ(run.code, 0) << run.err;
        const testutil::Admesh a = testutil::RunAdmesh(dir.path / "D.stl");
        EXPECT_EQ(a.parts, 1);
        EXPECT_EQ(a.degenerate, 0);
        EXPECT_EQ(a.disconnected, 0);
        EXPECT_EQ(a.backwards, 0);

        const std::unique_ptr<const Carved> carving = Carve(c.args);
        ASSERT_TRUE(carving);
        const FileSetOptions& options = carving->options;
        const double ppu = carving->ppu;
        const HeightMap& map = carving->map;
        double carved = 0;
        // The whole map is summed with no test for the outline, so the expected volume holds only
        // while samples off the door are zero.
        for (float z : map.Z) carved -= z;
        carved /= ppu * ppu;
        ASSERT_GT(carved, 0);
        const double scale = c.mm ? 1 : 25.4, thickness = options.Machining.StockThickness;
        const double expected = (c.area * thickness - carved) * std::pow(scale, 3);
        EXPECT_NEAR(a.volume, expected, expected * 0.005) << "carved " << carved;

        double bottom = 0, x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
        for (const Facet& f : ReadFacets(testutil::ReadFile(dir.path / "D.stl"))) {
            for (const auto& v : f.v) {
                x0 = std::min(x0, double(v[0])), x1 = std::max(x1, double(v[0]));
                y0 = std::min(y0, double(v[1])), y1 = std::max(y1, double(v[1]));
            }
            // Facets of the bottom have a normal of about (0, 0, -1); the sides are near 0 in z
            // and the top is above it.
            if (f.n[2] > -0.999f) continue;
            // Half the cross product is a triangle's area. Seen from above the bottom's corners
            // turn clockwise, which makes the product negative, hence fabs.
            bottom += std::fabs((double(f.v[1][0]) - f.v[0][0]) * (double(f.v[2][1]) - f.v[0][1]) -
                                (double(f.v[2][0]) - f.v[0][0]) * (double(f.v[1][1]) - f.v[0][1])) / 2;
        }
        EXPECT_NEAR(bottom, c.area * scale * scale, c.area * scale * scale * 0.001) << "the bottom is the door";
        // The panel's box, in the machine's axes (an upright door turned).
        const double w = (c.mm ? 300 : 10) * scale, h = (c.mm ? 420 : 14) * scale;
        // The box may be off by a thousandth of the side, 0.254 mm on a 10 in door.
        EXPECT_NEAR(x0, 0, 1e-3 * w);
        EXPECT_NEAR(x1, w, 1e-3 * w);
        EXPECT_NEAR(y0, 0, 1e-3 * h);
        EXPECT_NEAR(y1, h, 1e-3 * h);
    }
}

// A layout: a solid for each panel; a solid cut through is refused.
TEST(Stl, EachPanelOfALayoutIsASolidAndACutThroughTheStockIsRefused)
{
    testutil::TempDir dir("grovanta_stl_layout");
    // Right starts at x = 103, 3 past Left's edge. The row names end up in the file names checked
    // below.
    testutil::WriteFile(dir.path / "cab.csv", "name,width,height,x,y\nLeft,100,140,0,0\nRight,100,140,103,0\n");
    const testutil::ProcessResult run = testutil::RunCli("--mm --groove-sets 4 --layout cab.csv --formats stl --basename K", dir.path);
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* panel : {"K_Left.stl", "K_Right.stl"}) {
        ASSERT_TRUE(fs::exists(dir.path / panel)) << panel;
        const testutil::Admesh a = testutil::RunAdmesh(dir.path / panel);
        EXPECT_EQ(a.parts, 1) << panel;
        EXPECT_EQ(a.disconnected + a.degenerate + a.backwards, 0) << panel;
        // The volume may lie 25 % either side of 100 x 140 x 19 = 266000, a check of the panel's
        // size and not of its carving.
        EXPECT_NEAR(a.volume, 100 * 140 * 19, 100 * 140 * 19 * 0.25) << panel << ": the panel's size, less its grooves";
    }
    EXPECT_FALSE(fs::exists(dir.path / "K.stl")) << "the front is no solid of its own";

    testutil::TempDir thin("grovanta_stl_thin");
    const testutil::ProcessResult through =
        testutil::RunCli("--formats stl --stock-thickness 0.15 --basename T", thin.path);
    EXPECT_EQ(through.code, 2) << through.err;
    EXPECT_NE(through.err.find("through the stock"), std::string::npos) << through.err;
    // The refusal has to come before any file is created.
    EXPECT_TRUE(fs::is_empty(thin.path));
}

#ifdef GROVANTA_HAVE_3MF
// The 3MF package, read by a zip and XML reader: the parts the format
// asks for, the design's unit, one mesh whose every edge two triangles
// share in opposite turns (closed, outward alike), and the STL file's
// volume. Equal settings give equal bytes.
TEST(ThreeMf, AZipAndXmlReaderFindsTheStlSolidInTheDesignsUnit)
{
    // The script prints one line of seven words, which the loop below reads in the same order. Its
    // volume adds signed tetrahedra from the origin to each triangle, so a mesh turned inside out
    // comes out negative and fails against the STL's.
    const char* const reader = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
names = set(z.namelist())
rels = ET.fromstring(z.read("_rels/.rels"))
start = [r.get("Target") for r in rels if r.get("Type") == "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"]
types = z.read("[Content_Types].xml").decode()
m = ET.fromstring(z.read(start[0].lstrip("/")))
ns = {"m": "http://schemas.microsoft.com/3dmanufacturing/core/2015/02"}
v = [(float(e.get("x")), float(e.get("y")), float(e.get("z"))) for e in m.iterfind(".//m:vertex", ns)]
t = [(int(e.get("v1")), int(e.get("v2")), int(e.get("v3"))) for e in m.iterfind(".//m:triangle", ns)]
edges = {}
for a, b, c in t:
    for e in ((a, b), (b, c), (c, a)): edges[e] = edges.get(e, 0) + 1
closed = all(n == 1 and edges.get((e[1], e[0]), 0) == 1 for e, n in edges.items())
vol = 0.0
for a, b, c in t:
    (x1, y1, z1), (x2, y2, z2), (x3, y3, z3) = v[a], v[b], v[c]
    vol += (x1 * (y2 * z3 - y3 * z2) - x2 * (y1 * z3 - y3 * z1) + x3 * (y1 * z2 - y2 * z1)) / 6
print(start[0], "3dmanufacturing-3dmodel+xml" in types, m.get("unit"), len(m.findall(".//m:object", ns)), closed, len(t) >= 4, vol)
)PY";
    testutil::TempDir dir("grovanta_3mf");
    testutil::WriteFile(dir.path / "read3mf.py", reader);
    // scale takes the package's lengths, in the design's unit, to the STL's millimetres.
    for (const auto& [args, unit, scale] : {std::tuple{"--groove-sets 3", "inch", 25.4}, {"--mm --groove-sets 3", "millimeter", 1.0},
                                            {"--groove-sets 3 --outline cathedral --arch-rise 4 --arch-inset 3 "
                                             "--cathedral-shoulder 2 --frame-width 2",
                                             "inch", 25.4}}) {
        SCOPED_TRACE(args);
        // Both formats come from one run, so the two volumes describe the same design.
        const testutil::ProcessResult r =
            testutil::RunCli(std::string(args) + " --formats 3mf,stl --basename T", dir.path);
        ASSERT_EQ(r.code, 0) << r.err;
        const testutil::ProcessResult read =
            testutil::RunCommand("/usr/bin/python3 read3mf.py T.3mf", dir.path);
        ASSERT_EQ(read.code, 0) << read.err;
        std::istringstream words(read.out);
        std::string part, typed, said, objects, closed, enough;
        double volume = 0;
        words >> part >> typed >> said >> objects >> closed >> enough >> volume;
        EXPECT_EQ(part, "/3D/3dmodel.model");
        EXPECT_EQ(typed, "True");
        EXPECT_EQ(said, unit);
        EXPECT_EQ(objects, "1");
        EXPECT_EQ(closed, "True") << "every edge two triangles', in opposite turns";
        EXPECT_EQ(enough, "True");
        const testutil::Admesh stl = testutil::RunAdmesh(dir.path / "T.stl"); // (in millimetres)
        EXPECT_NEAR(volume * std::pow(scale, 3), stl.volume, stl.volume * 0.001);
        // Read before the next run, which overwrites T.3mf under the same name.
        const std::string first = testutil::ReadFile(dir.path / "T.3mf");
        ASSERT_EQ(testutil::RunCli(std::string(args) + " --formats 3mf --basename T", dir.path).code, 0);
        // A time stamp that moved between the runs would fail here. Comparing inside EXPECT_TRUE
        // keeps the binary contents out of the failure message.
        EXPECT_TRUE(testutil::ReadFile(dir.path / "T.3mf") == first) << "the same bytes again";
    }
}
#endif
