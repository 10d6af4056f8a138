// The machining geometry and the SVG and DXF documents made from it,
// checked by readers made by others: ezdxf reads every DXF, rsvg-convert
// renders every SVG, and both must agree with the geometry.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "cli/CliOptions.h"
#include "engine/Draw.h"
#include "writers/FileSet.h"
#include "cam/Regions.h"
#include "tests/TestUtil.h"
#include "writers/VectorWriters.h"
#include "model/Translate.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

// A page of w x h units with a border of 1 unit; no grooves yet.
Pattern Page(double w, double h, bool mm = true)
{
    // w and h measure the whole page, so both must exceed 2. Page(10, 10) has an 8 x 8 panel
    // reaching from 1 to 9 on each axis, which is what the material cases below count on.
    Pattern p;
    p.BorderX = p.BorderY = 1;
    p.PanelWidth = w - 2;
    p.PanelHeight = h - 2;
    p.Units = UnitOf(mm);
    p.RegistrationRadius = mm ? 2 : 0.1L;
    return p;
}

// The points are handed over as they stand, without repeating the first one at the end; the
// outline counts as closed.
void Add(Pattern& p, int layer, std::vector<std::pair<double, double>> points)
{
    std::vector<PatternPoint> v;
    for (auto [x, y] : points) v.push_back({x, y});
    p.AddGroove(layer, v.data(), v.size());
}

std::vector<std::pair<double, double>> Rect(double x0, double y0, double x1, double y1)
{
    // Runs counter-clockwise with Y upwards, provided x0 < x1 and y0 < y1.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// True only for a proper crossing: each segment's ends must lie strictly on opposite sides of the
// other. Touching ends and overlapping collinear segments give a zero and do not count. For
// (2,2)-(6,6) and (6,2)-(2,6) the sides are 16, -16, -16 and 16, so they cross.
bool SegmentsCross(Point2 a, Point2 b, Point2 c, Point2 d)
{
    auto side = [](Point2 p, Point2 q, Point2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Closed, at least three distinct points, no point repeated next to itself
// and, when checkCrossing, no two segments crossing.
void ExpectSound(const Outline& o, bool checkCrossing, const std::string& what)
{
    ASSERT_GE(o.size(), 3u) << what;
    for (size_t i = 0; i < o.size(); ++i) {
        // The modulo pairs the last point with the first, so an outline that repeats its first
        // point at the end fails as well.
        const Point2 a = o[i], b = o[(i + 1) % o.size()];
        ASSERT_FALSE(a.x == b.x && a.y == b.y) << what << " point " << i << " repeated";
    }
    // The pair test below grows with the square of the number of points, so callers leave it out
    // for large outlines.
    if (!checkCrossing) return;
    const size_t n = o.size();
    // Starts at i + 2 because neighbouring segments share a point by design.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours through the closing segment
            ASSERT_FALSE(SegmentsCross(o[i], o[(i + 1) % n], o[j], o[(j + 1) % n]))
                << what << " segments " << i << " and " << j << " cross";
        }
}

} // namespace

TEST(MachiningGeometry, CasesOnSmallShapes)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<double, double>>> grooves;
        GeometryOptions options;
        size_t regions;
        size_t holes;
        double area;
    };
    // Default options merge and trim to the page, as the cases with {} show; each of these
    // variants changes just what its cases need.
    GeometryOptions unmerged;
    unmerged.Merge = false;
    GeometryOptions none;
    none.Trim = TrimMode::None;
    GeometryOptions material;
    material.Trim = TrimMode::Material;
    GeometryOptions overcut = material;
    overcut.Overcut = 0.5L;
    // The two bars are one unit high and reach from -2 to 3 and from 8 to 12. The page, 0 to 10,
    // leaves 3 + 2; the material, 1 to 9, leaves 2 + 1; an overcut of 0.5 widens that to 0.5 to
    // 9.5 and leaves 2.5 + 1.5.
    const Case cases[] = {
        {"two overlapping squares merge", {Rect(2, 2, 6, 6), Rect(4, 4, 8, 8)}, {}, 1, 0, 16 + 16 - 4},
        {"kept apart without merging", {Rect(2, 2, 6, 6), Rect(4, 4, 8, 8)}, unmerged, 2, 0, 32},
        {"either winding adds up", {Rect(2, 2, 6, 6), {{4, 4}, {4, 8}, {8, 8}, {8, 4}}}, {}, 1, 0, 28},
        // A bow tie crosses itself: the two triangles it encloses.
        {"self-crossing outline", {{{2, 2}, {6, 6}, {6, 2}, {2, 6}}}, {}, 2, 0, 8},
        // Four bars around a square: the union keeps the hole.
        {"enclosed hole stays", {Rect(2, 2, 8, 3), Rect(7, 2, 8, 8), Rect(2, 7, 8, 8), Rect(2, 2, 3, 8)}, {}, 1, 1,
         36 - 16},
        {"trimmed to the page", {Rect(-2, 4, 3, 5), Rect(8, 4, 12, 5)}, {}, 2, 0, 3 + 2},
        {"not trimmed", {Rect(-2, 4, 3, 5), Rect(8, 4, 12, 5)}, none, 2, 0, 5 + 4},
        {"trimmed to the material", {Rect(-2, 4, 3, 5), Rect(8, 4, 12, 5)}, material, 2, 0, 2 + 1},
        {"material with overcut", {Rect(-2, 4, 3, 5), Rect(8, 4, 12, 5)}, overcut, 2, 0, 2.5 + 1.5},
        {"wholly outside", {Rect(20, 20, 30, 30)}, {}, 0, 0, 0},
        {"repeated points and a spike dropped", {{{2, 2}, {2, 2}, {6, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}}}, {}, 1, 0,
         16},
        {"too few points", {{{2, 2}, {6, 6}}}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Pattern p = Page(10, 10);
        for (const auto& g : c.grooves) Add(p, 0, g);
        const LayerGeometry geo = BuildLayerGeometry(p, 0, c.options);
        EXPECT_EQ(geo.Regions.size(), c.regions) << c.name;
        size_t holes = 0;
        for (const Region& r : geo.Regions) {
            holes += r.Holes.size();
            ExpectSound(r.Outer, true, c.name);
            // The sign of the area tells the winding. Holes come out negative, so the four bars
            // count 36 for the outer square less 16 for the hole.
            EXPECT_GT(OutlineArea(r.Outer), 0) << c.name << ": outer outlines run counter-clockwise";
            for (const Outline& h : r.Holes) {
                ExpectSound(h, true, c.name);
                EXPECT_LT(OutlineArea(h), 0) << c.name << ": holes run clockwise";
            }
        }
        EXPECT_EQ(holes, c.holes) << c.name;
        EXPECT_NEAR(geo.Area(), c.area, 1e-9) << c.name;
    }
}

TEST(MachiningGeometry, OnlyNeighboursAreMergedAndLayersStayApart)
{
    // A column of grooves each overlapping the next, and a second column
    // apart from it: two regions; layer 1 holds none of them.
    Pattern p = Page(100, 100);
    // Bars 3 high at a pitch of 2 overlap by 1 and join into one region from 5 to 86, which is 81
    // high and 20 wide.
    for (int i = 0; i < 40; ++i) Add(p, 0, Rect(10, 5 + 2 * i, 30, 8 + 2 * i));
    // Bars 1 high at the same pitch leave gaps of 1, so these stay 40 regions of area 20 each.
    for (int i = 0; i < 40; ++i) Add(p, 0, Rect(50, 5 + 2 * i, 70, 6 + 2 * i));
    const LayerGeometry geo = BuildLayerGeometry(p, 0, {});
    ASSERT_EQ(geo.Regions.size(), 41u); // the first column merges; the second's bars are apart
    EXPECT_NEAR(geo.Area(), 20 * (2 * 39 + 3) + 40 * 20, 1e-9);
    EXPECT_TRUE(BuildLayerGeometry(p, 1, {}).Regions.empty());
}

namespace {

struct Shell {
    int code;
    std::string out;
};

// Joins both outputs, so that a failed command shows its error text in the assertion message.
Shell RunShell(const std::string& cmd)
{
    const testutil::ProcessResult r = testutil::RunCommand(cmd);
    return {r.code, r.out + r.err};
}

// Our own filled render of a layer at `scale` pixels per unit, pixel
// centres sampled, Y flipped as in the SVG; regions may overlap (unmerged).
std::vector<uint8_t> OwnRender(const LayerGeometry& g, int w, int h, double pageHeight, double scale)
{
    // Scanline fill with the even-odd rule, one region at a time. Pixels are only ever set, never
    // toggled, so overlapping regions add up instead of cancelling out.
    std::vector<uint8_t> img(size_t(w) * h, 0);
    for (const Region& r : g.Regions) {
        // The holes share one list of crossings with the outer outline, and that alone is what
        // leaves them unpainted.
        std::vector<const Outline*> rings = {&r.Outer};
        for (const Outline& hole : r.Holes) rings.push_back(&hole);
        double y0 = 1e300, y1 = -1e300;
        for (const Point2& q : r.Outer) y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        // Y is flipped, so the region's top edge y1 gives the first row. One spare row on each
        // side allows for rounding, and the clamps keep regions that reach past the page inside
        // the image.
        const int rowFrom = std::max(0, int(std::floor((pageHeight - y1) * scale)) - 1);
        const int rowTo = std::min(h - 1, int(std::ceil((pageHeight - y0) * scale)) + 1);
        std::vector<double> xs;
        for (int row = rowFrom; row <= rowTo; ++row) {
            // The height of the row's pixel centres: on a page 20 high at 10 pixels per unit, row
            // 0 is sampled at 19.95.
            const double y = pageHeight - (row + 0.5) / scale;
            xs.clear();
            for (const Outline* o : rings)
                for (size_t i = 0, j = o->size() - 1; i < o->size(); j = i++) {
                    const Point2 a = (*o)[j], b = (*o)[i];
                    // Counting one end of the edge but not the other makes an outline passing
                    // through a vertex cross once, not twice. Horizontal edges never pass the
                    // test, so the division cannot be by zero.
                    if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
                }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // A pixel is painted when its centre lies at or after the left crossing and before
                // the right one. Crossings at 0.2 and 0.5 with scale 10 give ceil(1.5) = 2 and
                // ceil(4.5) - 1 = 4, so pixels 2 to 4; a span starting at 0.5 goes on with pixel
                // 5.
                const int c0 = std::max(0, int(std::ceil(xs[k] * scale - 0.5)));
                const int c1 = std::min(w - 1, int(std::ceil(xs[k + 1] * scale - 0.5)) - 1);
                for (int c = c0; c <= c1; ++c) img[size_t(row) * w + c] = 1;
            }
        }
    }
    return img;
}

// The length of all outlines, holes included. The reader test turns it into the number of pixels
// that may differ along edges, where two renderers can round differently.
double Perimeter(const LayerGeometry& g)
{
    double p = 0;
    auto ring = [&](const Outline& o) {
        for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) p += std::hypot(o[i].x - o[j].x, o[i].y - o[j].y);
    };
    for (const Region& r : g.Regions) {
        ring(r.Outer);
        for (const Outline& h : r.Holes) ring(h);
    }
    return p;
}

// Runs the checking script on one file and reads name and area pairs until the text no longer fits
// that form. A failed script is reported but does not stop the caller; its at() then throws for a
// layer that was not listed.
std::map<std::string, double> DxfAreas(const fs::path& file, bool mm, const std::vector<std::string>& layers)
{
    std::string cmd = std::string("/usr/bin/python3 '" GROVANTA_TEST_TOOLS "/dxf_check.py' '") + file.string() + "' " +
                      (mm ? "4 1" : "1 0");
    for (const std::string& l : layers) cmd += " " + l;
    const Shell s = RunShell(cmd);
    EXPECT_EQ(s.code, 0) << file << ": " << s.out;
    std::map<std::string, double> areas;
    std::istringstream in(s.out);
    std::string name;
    double area;
    while (in >> name >> area) areas[name] = area;
    return areas;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The arguments are split at whitespace, so no value may contain a space.
struct ReaderCase {
    const char* name;
    const char* args;
};

const ReaderCase kReaderCases[] = {
    {"inch_three_layers", ""},
    {"mm_two_layers", "--mm --panel-width 200 --panel-height 150 --three-layers no"},
    {"wobble_self_crossing", "--panel-width 12 --panel-height 12 --wobbles-per-line 4 --wobble-amplitude 100 --variable-heights yes "
                             "--symmetric-top-bottom no --symmetric-left-right no --max-height 1.5"},
    {"tall_grooves_overlap", "--panel-width 12 --panel-height 12 --min-height 1 --max-height 3 --groove-sets 10"},
    {"past_every_edge", "--panel-width 12 --panel-height 12 --border-x 0.5 --border-y 0.5 --max-height 2 --groove-x-offset 100 --groove-sets 8"},
    {"trim_none", "--panel-width 12 --panel-height 12 --trim none --max-height 2"},
    {"trim_material_overcut_mm", "--mm --panel-width 160 --panel-height 120 --trim material --overcut 3"},
    {"trim_material_unmerged", "--panel-width 12 --panel-height 12 --trim material --merge no --max-height 2"},
};

// GoogleTest finds this by argument-dependent lookup and prints the arguments in its messages
// instead of the struct's raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.args; }

class VectorReaders : public testing::TestWithParam<ReaderCase> {};

} // namespace

TEST_P(VectorReaders, DxfAndSvgAgreeWithTheGeometry)
{
    const ReaderCase& c = GetParam();
    std::vector<std::string> args = {"grovanta-cli", "--formats", "svg,dxf"};
    std::istringstream words(c.args);
    for (std::string w; words >> w;) args.push_back(w);
    CliParse parse = ParseCli(args, '.');
    ASSERT_TRUE(parse.Ok()) << parse.Error();
    CliRequest& q = parse.request;
    // Static, so each case draws over the one before it.
    static Drawing d;
    // Has to come before SaveFileSet, which writes both the drawing and its report.
    const DesignParameters p = DrawDesign(d, q.entries, '.');
    testutil::TempDir dir("grovanta_vectors");
    const FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "V", p.ThreeLayers, SaveOptionsOf(q.entries, q.formats));
    ASSERT_TRUE(r.Ok()) << r.Error();

    const Pattern& pat = d.Grooves;
    const bool mm = pat.Units == Unit::Millimetre;
    const int layers = p.ThreeLayers ? 3 : 2;
    // Must match the resolution passed to rsvg-convert below: 254 dots per inch are 10 per
    // millimetre, and 100 per inch serve inch pages directly.
    const double scale = mm ? 10 : 100; // pixels per unit
    const double pageW = double(pat.PageWidth()), pageH = double(pat.PageHeight());
    // The small subtraction keeps a product such as 2000.0000000001 from rounding up to an extra
    // pixel.
    const int W = int(std::ceil(pageW * scale - 1e-9)), H = int(std::ceil(pageH * scale - 1e-9));
    double rect[4];
    // Filled as low x, low y, high x, high y, the order in which the trim checks below read it.
    TrimRectangle(pat, GeometryOf(q.entries), rect);

    std::vector<std::string> allNames;
    std::vector<double> areas;
    for (int k = 0; k < layers; ++k) {
        const LayerGeometry geo = BuildLayerGeometry(pat, k, GeometryOf(q.entries));
        const std::string what = std::string(c.name) + " layer " + std::to_string(k + 1);
        ASSERT_FALSE(geo.Regions.empty()) << what;
        for (size_t i = 0; i < geo.Regions.size(); ++i) {
            const Region& reg = geo.Regions[i];
            // Crossings are looked for only in the first three outer outlines, and only below 4000
            // points, because that test is quadratic.
            ExpectSound(reg.Outer, i < 3 && reg.Outer.size() < 4000, what);
            for (const Outline& hole : reg.Holes) ExpectSound(hole, false, what);
            // Checking the outer outlines is enough here, since holes lie inside them.
            if (GeometryOf(q.entries).Trim != TrimMode::None)
                for (const Point2& pt : reg.Outer) {
                    ASSERT_GE(pt.x, rect[0] - 1e-9) << what;
                    ASSERT_LE(pt.x, rect[2] + 1e-9) << what;
                    ASSERT_GE(pt.y, rect[1] - 1e-9) << what;
                    ASSERT_LE(pt.y, rect[3] + 1e-9) << what;
                }
        }
        const double area = geo.Area();
        areas.push_back(area);

        // DXF as ezdxf reads it: clean audit, closed outlines, units,
        // layers, and the layer's area.
        const std::string name = DxfLayerName(k);
        // Names and areas are kept for the comparison with the all-layers file after the loop.
        allNames.push_back(name);
        const auto dxf = DxfAreas(dir.path / ("V_L" + std::to_string(k + 1) + ".dxf"), mm, {name});
        if (GeometryOf(q.entries).Merge) {
            EXPECT_NEAR(dxf.at(name), area, 1e-4 * area) << what;
        } else {
            EXPECT_GE(dxf.at(name), area * (1 - 1e-4)) << what; // overlaps count twice
        }

        // SVG as rsvg-convert renders it, filled: exactly the page's size in
        // pixels, the same pixels as our own render but at the edges, and
        // the black area within the pixel edge of the geometry's.
        const fs::path svg = dir.path / ("V_L" + std::to_string(k + 1) + ".svg");
        const fs::path png = dir.path / ("V_L" + std::to_string(k + 1) + ".png");
        const fs::path css = dir.path / "filled.css";
        // Turns outlines into solid shapes; !important is needed to win over the styles the
        // document sets itself. The material and the registration mark are hidden because
        // OwnRender does not draw them, and their pixels would count as differences.
        testutil::WriteFile(css, "path{fill:#000 !important;stroke:none !important}"
                                 "#material,#registration{display:none}");
        const std::string dpi = mm ? "254" : "100";
        // The white background matters: qGray ignores alpha, so transparent pixels would otherwise
        // read as black.
        const Shell s = RunShell("rsvg-convert -d " + dpi + " -p " + dpi + " -b white -s '" + css.string() + "' -o '" +
                            png.string() + "' '" + svg.string() + "'");
        ASSERT_EQ(s.code, 0) << s.out;
        // An image that fails to load is null and has width 0, so the size checks catch that as
        // well.
        const QImage image(QString::fromStdString(png.string()));
        ASSERT_EQ(image.width(), W) << what;
        ASSERT_EQ(image.height(), H) << what;
        const std::vector<uint8_t> own = OwnRender(geo, W, H, pageH, scale);
        int64_t black = 0, differ = 0;
        for (int y = 0; y < H; ++y) {
            // The cast takes four bytes for each pixel and so relies on the picture loading as a
            // 32-bit image.
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < W; ++x) {
                // Edges are antialiased, so the middle grey decides: a pixel about half covered or
                // more counts as black.
                const bool dark = qGray(row[x]) < 128;
                black += dark;
                differ += dark != (own[size_t(y) * W + x] != 0);
            }
        }
        const double edgePixels = Perimeter(geo) * scale;
        // Half a pixel for each pixel of edge length, plus 10 for very small shapes. With a
        // perimeter of 40 mm at scale 10 there are 400 edge pixels, so 210 may differ.
        EXPECT_LE(double(differ), 0.5 * edgePixels + 10) << what;
        if (GeometryOf(q.entries).Merge && GeometryOf(q.entries).Trim != TrimMode::None) { // all of it on the picture
            // Dividing by the squared scale turns pixel counts into area; those same 400 edge
            // pixels allow an error of 4 square millimetres.
            EXPECT_NEAR(double(black) / (scale * scale), area, edgePixels / (scale * scale) + 1e-9) << what;
        }
    }
    // The all-layers DXF holds every layer with the same areas.
    const auto all = DxfAreas(dir.path / "V_All.dxf", mm, allNames);
    // Without merging the areas are not compared, since overlapping grooves count more than once.
    for (int k = 0; k < layers; ++k)
        if (GeometryOf(q.entries).Merge) {
            EXPECT_NEAR(all.at(allNames[k]), areas[k], 1e-4 * areas[k]);
        }
    EXPECT_TRUE(fs::exists(dir.path / "V_All.svg"));
}

// Names each test after its case instead of its index, so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, VectorReaders, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& i) { return std::string(i.param.name); });

TEST(VectorDocuments, EmptyPageAndTheFixedParts)
{
    // No grooves at all: still a valid document with its layers, the
    // material and the registration mark.
    const Pattern p = Page(30, 20);
    const LayerGeometry empty;
    // The mask selects the first layer alone, so the other two entries can stay null.
    const LayerGeometry* layers[3] = {&empty, nullptr, nullptr};
    VectorDocumentInfo info;
    info.LayerMask = 1;
    // The second line holds characters that XML reserves, so the SVG has to escape them; the same
    // text goes into the DXF too.
    info.Description = {"Random Seed : 200", "a < b & c"};
    testutil::TempDir dir("grovanta_vectors");
    info.Format = VectorFormat::Dxf;
    testutil::WriteFile(dir.path / "e.dxf", VectorDocumentText(p, info, layers));
    const auto areas = DxfAreas(dir.path / "e.dxf", true, {"GROOVES_L1"});
    // at() would throw for a layer the reader did not list, so this also shows that the empty
    // layer exists.
    EXPECT_EQ(areas.at("GROOVES_L1"), 0);
    info.Format = VectorFormat::Svg;
    const std::string svg = VectorDocumentText(p, info, layers);
    EXPECT_NE(svg.find("width=\"30.0000mm\" height=\"20.0000mm\" viewBox=\"0 0 30.0000 20.0000\""), std::string::npos);
    EXPECT_NE(svg.find("inkscape:label=\"Layer 1\""), std::string::npos);
    EXPECT_NE(svg.find("a &lt; b &amp; c"), std::string::npos);
    testutil::WriteFile(dir.path / "e.svg", svg);
    const Shell s = RunShell("rsvg-convert -d 254 -p 254 -o '" + (dir.path / "e.png").string() + "' '" +
                        (dir.path / "e.svg").string() + "'");
    ASSERT_EQ(s.code, 0) << s.out;
    const QImage image(QString::fromStdString((dir.path / "e.png").string()));
    // 254 dots per inch are 10 pixels per millimetre, so the page of 30 x 20 mm becomes 300 x 200.
    EXPECT_EQ(image.size(), QSize(300, 200));
}
