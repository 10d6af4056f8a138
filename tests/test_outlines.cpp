// Drawn door outlines: a DXF made by ezdxf and an SVG of the same door
// give the same door; hostile outline files are refused with nothing
// written, none hanging; a design keeps its drawn outline.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/TestUtil.h"

namespace fs = std::filesystem;

namespace {

// An arched door 400 x 600 mm (the arch 100 mm high over its whole width)
// with a round area of 40 mm radius left uncarved, made by ezdxf: the arch
// as a bulge of the polyline.
const char* const kMakeDxf = R"PY(
import math, sys, ezdxf
doc = ezdxf.new()
doc.header['$INSUNITS'] = 4
msp = doc.modelspace()
# The arch from (400, 500) to (0, 500) rising 100: bulge = tan(angle / 4).
half, rise = 200.0, 100.0
r = (half * half + rise * rise) / (2 * rise)
angle = 2 * math.asin(half / r)
msp.add_lwpolyline([(0, 0, 0), (400, 0, 0), (400, 500, math.tan(angle / 4)), (0, 500, 0)], format='xyb', close=True)
msp.add_circle((200, 300), 40)
doc.saveas(sys.argv[1])
)PY";

// The same door as an SVG, Y down, in a group moved by 10 mm.
const char* const kSvg = R"SVG(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="420mm" height="620mm" viewBox="0 0 420 620">
  <g transform="translate(10,10)">
    <path id="door" d="M 0 100 A 250 250 0 0 1 400 100 L 400 600 L 0 600 Z"/>
    <circle cx="200" cy="300" r="40"/>
  </g>
</svg>
)SVG";

double Area(const nlohmann::json& outline)
{
    double a = 0;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
        a += outline[j][0].get<double>() * outline[i][1].get<double>() - outline[i][0].get<double>() * outline[j][1].get<double>();
    return a / 2;
}

} // namespace

TEST(DrawnOutline, ADxfAndAnSvgOfOneDoorGiveTheSameDoor)
{
    testutil::TempDir dir("grovanta_drawn");
    testutil::WriteFile(dir.path / "make.py", kMakeDxf);
    ASSERT_EQ(testutil::RunCommand("/usr/bin/python3 make.py door.dxf", dir.path).code, 0);
    testutil::WriteFile(dir.path / "door.svg", kSvg);
    const std::string common = "--mm --panel-width 400 --panel-height 600 --frame-width 30 --groove-sets 10 --formats gcode ";
    for (const char* f : {"dxf", "svg"}) {
        const testutil::ProcessResult r = testutil::RunCli(common + "--outline-file door." + std::string(f) +
                                                               " --save-design " + f + ".grovanta --basename " + f + " --out " + f,
                                                           dir.path);
        ASSERT_EQ(r.code, 0) << f << "\n" << r.err;
    }
    const nlohmann::json a = nlohmann::json::parse(testutil::ReadFile(dir.path / "dxf.grovanta"));
    const nlohmann::json b = nlohmann::json::parse(testutil::ReadFile(dir.path / "svg.grovanta"));
    ASSERT_EQ(a["door"]["outline"].size(), 2u);
    ASSERT_EQ(b["door"]["outline"].size(), 2u);
    // The door and its hole: the same areas, the door's box at the panel's corner.
    const double arch = 250.0 * 250.0 * std::acos(150.0 / 250.0) - 200.0 * 150.0; // the segment over the chord
    for (const nlohmann::json* d : {&a, &b}) {
        const nlohmann::json& door = (*d)["door"]["outline"][0];
        EXPECT_NEAR(Area(door), 400.0 * 500.0 + arch, 2.0);
        EXPECT_NEAR(std::fabs(Area((*d)["door"]["outline"][1])), 3.14159265 * 40 * 40, 1.0);
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const nlohmann::json& q : door) {
            x0 = std::min(x0, q[0].get<double>()), y0 = std::min(y0, q[1].get<double>());
            x1 = std::max(x1, q[0].get<double>()), y1 = std::max(y1, q[1].get<double>());
        }
        EXPECT_NEAR(x0, 0, 1e-6);
        EXPECT_NEAR(y0, 0, 1e-6);
        EXPECT_NEAR(x1, 400, 1e-3);
        EXPECT_NEAR(y1, 600, 1e-3);
    }
    // Each point of the SVG's hole is on the DXF's circle (its centre at 200, 300 from the corner).
    for (const nlohmann::json& q : b["door"]["outline"][1])
        EXPECT_NEAR(std::hypot(q[0].get<double>() - 200, q[1].get<double>() - 300), 40, 0.01);
    // And the programs cut the same.
    auto cutting = [&](const char* f) {
        const std::string text = testutil::ReadFile(dir.path / f / (std::string(f) + "_L1.nc"));
        const size_t at = text.rfind("cutting ");
        return std::strtod(text.c_str() + at + 8, nullptr);
    };
    EXPECT_NEAR(cutting("dxf") / cutting("svg"), 1, 0.005);
    // The design opens without the files, and cuts the same.
    fs::remove(dir.path / "door.dxf");
    ASSERT_EQ(testutil::RunCli("--design dxf.grovanta --basename again --out again", dir.path).code, 0);
    EXPECT_TRUE(testutil::ReadFile(dir.path / "again" / "again_L1.nc") == testutil::ReadFile(dir.path / "dxf" / "dxf_L1.nc"));
}

// Hostile outline files: each refused with what is wrong, nothing written.
TEST(DrawnOutline, HostileFilesAreRefusedAndNoneHangs)
{
    testutil::TempDir dir("grovanta_drawn_hostile");
    const std::string svgHead = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">";
    const std::string dxfHead = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    std::string million = svgHead + "<polygon points=\"";
    for (int k = 0; k < 1000000; ++k) {
        const double a = 6.283185307 * k / 1000000;
        million += std::to_string(50 + 40 * std::cos(a)) + "," + std::to_string(50 + 40 * std::sin(a)) + " ";
    }
    million += "\"/></svg>";
    // A comb of 40,000 long teeth: every tooth's edges side by side through the same cells.
    std::string comb = svgHead + "<polygon points=\"";
    for (int k = 0; k < 40000; ++k) {
        const double x = 100.0 * k / 40000, w = 100.0 / 40000;
        comb += std::to_string(x) + ",0 " + std::to_string(x + w / 2) + ",0 " + std::to_string(x + w / 2) + ",95 " +
                std::to_string(x + w) + ",95 ";
    }
    comb += "100,100 0,100\"/></svg>";
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"open.dxf", dxfHead + "0\nLWPOLYLINE\n90\n3\n70\n0\n10\n0\n20\n0\n10\n50\n20\n0\n10\n50\n20\n50\n0\nENDSEC\n0\nEOF\n",
         "is open: a door's outline is closed"},
        {"bowtie.svg", svgHead + "<path d=\"M 0 0 L 50 50 L 50 0 L 0 50 Z\"/></svg>", "crosses itself"},
        {"empty.svg", svgHead + "</svg>", "holds no closed outline"},
        {"empty.dxf", dxfHead + "0\nENDSEC\n0\nEOF\n", "holds no closed outline"},
        {"million.svg", million, "more than 200000 points"},
        {"comb.svg", comb, "too intricate to check for crossings"},
        {"unitless.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n50\n20\n50\n40\n10\n0\nENDSEC\n0\nEOF\n", "names no unit"},
        {"pixels.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><circle cx=\"50\" cy=\"50\" r=\"10\"/></svg>",
         "its unit cannot be known"},
        {"large.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000mm\" height=\"2000mm\" viewBox=\"0 0 2000 2000\">"
                      "<rect x=\"0\" y=\"0\" width=\"2000\" height=\"1500\"/></svg>",
         "is larger than the panel"},
        {"outside.svg", svgHead + "<rect x=\"0\" y=\"0\" width=\"40\" height=\"40\"/><circle cx=\"80\" cy=\"80\" r=\"5\"/></svg>",
         "lies outside the door"},
        {"line.svg", svgHead + "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\"/></svg>", "is a line"},
        {"skew.svg", svgHead + "<g transform=\"skewX(20)\"><rect width=\"10\" height=\"10\"/></g></svg>", "is none of translate"},
        {"garbage.dxf", "hello\nworld\n", "is no group code"},
        {"door.txt", "M 0 0", "is no .dxf or .svg file"},
    };
    for (const auto& c : cases) {
        testutil::WriteFile(dir.path / c.name, c.text);
        fs::remove_all(dir.path / "out");
        const testutil::ProcessResult r = testutil::RunCli(
            std::string("--mm --panel-width 500 --panel-height 500 --formats gcode --outline-file ") + c.name + " --out out",
            dir.path);
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir.path / "out")) << c.name;
    }
    fs::create_directory(dir.path / "folder.svg");
    const testutil::ProcessResult folder = testutil::RunCli("--outline-file folder.svg --formats gcode --out out", dir.path);
    EXPECT_EQ(folder.code, 2);
    EXPECT_FALSE(fs::exists(dir.path / "out"));
}

// A shaped door's documents: ezdxf finds a DOOR layer holding the arched
// outline (its area the door's) and a FRAME layer inside it, and every
// groove of every layer inside the frame; rsvg-convert renders the SVG
// and its door and frame layers are there.
TEST(DrawnOutline, TheVectorDocumentsHoldTheDoorAndTheFrameAndTheGroovesKeepInside)
{
    testutil::TempDir dir("grovanta_door_vectors");
    const testutil::ProcessResult r = testutil::RunCli(
        "--panel-width 16 --panel-height 24 --groove-sets 12 --outline arched --arch-rise 4 --frame-width 2 "
        "--formats svg,dxf --basename V --out v",
        dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    testutil::WriteFile(dir.path / "read.py", R"PY(
import sys, ezdxf
def area(p):
    return sum(p[i - 1][0] * p[i][1] - p[i][0] * p[i - 1][1] for i in range(len(p))) / 2
def inside(p, x, y):
    c = False
    for i in range(len(p)):
        (x0, y0), (x1, y1) = p[i - 1], p[i]
        if (y1 > y) != (y0 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            c = not c
    return c
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
shapes = {}
for e in msp.query('POLYLINE'):
    shapes.setdefault(e.dxf.layer, []).append(([(v.dxf.location.x, v.dxf.location.y) for v in e.vertices], e.is_closed))
door, frame = shapes['DOOR'], shapes['FRAME']
print('door', len(door), door[0][1], round(abs(area(door[0][0])), 3))
print('frame', len(frame), all(inside(door[0][0], x, y) for x, y in frame[0][0]))
def distance(p, x, y):
    best = 1e300
    for i in range(len(p)):
        (x0, y0), (x1, y1) = p[i - 1], p[i]
        ex, ey = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * ex + (y - y0) * ey) / (ex * ex + ey * ey))) if ex or ey else 0.0
        best = min(best, ((x - x0 - t * ex) ** 2 + (y - y0 - t * ey) ** 2) ** 0.5)
    return best
outside = 0
for layer in ('GROOVES_L1', 'GROOVES_L2', 'GROOVES_L3'):
    for points, closed in shapes.get(layer, []):
        # (A groove clipped at the frame has points on its line: those are not outside.)
        outside += sum(1 for x, y in points if not inside(frame[0][0], x, y) and distance(frame[0][0], x, y) > 0.001)
print('grooves', sum(len(shapes.get(l, [])) for l in ('GROOVES_L1', 'GROOVES_L2', 'GROOVES_L3')), 'outside', outside)
)PY");
    const testutil::ProcessResult read = testutil::RunCommand("/usr/bin/python3 read.py v/V_All.dxf", dir.path);
    ASSERT_EQ(read.code, 0) << read.out << read.err;
    // The arch: 4 in high over the 16 in width, on the 20 in sides.
    const double r0 = (8.0 * 8.0 + 4.0 * 4.0) / 8.0, segment = r0 * r0 * std::asin(8.0 / r0) - 8.0 * (r0 - 4.0);
    double area = 0;
    ASSERT_EQ(std::sscanf(read.out.c_str(), "door 1 True %lf", &area), 1) << read.out;
    EXPECT_NEAR(area, 16.0 * 20.0 + segment, 0.01) << read.out;
    EXPECT_NE(read.out.find("frame 1 True"), std::string::npos) << read.out;
    int grooves = 0, outside = -1;
    const size_t at = read.out.find("grooves ");
    ASSERT_NE(at, std::string::npos) << read.out;
    ASSERT_EQ(std::sscanf(read.out.c_str() + at, "grooves %d outside %d", &grooves, &outside), 2) << read.out;
    EXPECT_GT(grooves, 10);
    EXPECT_EQ(outside, 0) << read.out;
    const testutil::ProcessResult svg = testutil::RunCommand("rsvg-convert -o v.png v/V_All.svg", dir.path);
    EXPECT_EQ(svg.code, 0) << svg.err;
    const std::string text = testutil::ReadFile(dir.path / "v" / "V_All.svg");
    EXPECT_NE(text.find("<g id=\"door\""), std::string::npos);
    EXPECT_NE(text.find("<g id=\"frame\""), std::string::npos);
}

// The previews and the EPS documents of a shaped door: nothing outside
// the texture but the lines of the outline and of the frame's inner edge
// (read by Pillow, and by Ghostscript rendering the EPS), the outline's
// paths in the first layer's and the all-layers documents. (The
// documents' lines are 0.6 in wide: the regions keep clear of them.)
TEST(DrawnOutline, ThePreviewsAndTheEpsDocumentsShowTheDoor)
{
    testutil::TempDir dir("grovanta_door_previews");
    const testutil::ProcessResult r = testutil::RunCli(
        "--panel-width 16 --panel-height 24 --groove-sets 12 --outline arched --arch-rise 4 --frame-width 2 "
        "--formats eps,bmp --basename P",
        dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* layer : {"L1", "L2", "L3"}) {
        const testutil::ProcessResult gs = testutil::RunCommand(
            std::string("gs -q -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -sDEVICE=pnggray -r50 -sOutputFile=P_") + layer +
                ".png P_" + layer + ".EPS",
            dir.path);
        ASSERT_EQ(gs.code, 0) << gs.err;
    }
    // Page inches from the top-left: the panel from 1 to 17 across and 1 to
    // 25 down; the arch springs 4 in below the panel's top; the frame's
    // inner edge 2 in inside.
    testutil::WriteFile(dir.path / "read.py", R"PY(
import sys
from PIL import Image
def dark(name, ppi, x0, x1, y0, y1):
    im = Image.open(name).convert('L')
    top = 1 if name.endswith('.png') else 0  # (the documents' box ends at the panel's top)
    return sum(1 for y in range(int((y0 - top) * ppi), int((y1 - top) * ppi)) for x in range(int(x0 * ppi), int(x1 * ppi))
               if im.getpixel((x, y)) < 128)
for name, ppi in (('P_L1.BMP', 100), ('P_L1.png', 50), ('P_L2.BMP', 100), ('P_L2.png', 50)):
    print(name, dark(name, ppi, 1.45, 2.5, 1.45, 2.5),  # above the arch, off the door
          dark(name, ppi, 1.45, 2.55, 8, 18),          # the frame along the left side
          dark(name, ppi, 0.9, 1.1, 8, 18),          # the door's left side
          dark(name, ppi, 2.9, 3.1, 8, 18),          # the frame's inner edge
          dark(name, ppi, 4, 14, 8, 18))             # the texture
)PY");
    const testutil::ProcessResult read = testutil::RunCommand("/usr/bin/python3 read.py", dir.path);
    ASSERT_EQ(read.code, 0) << read.err;
    std::istringstream lines(read.out);
    std::string name;
    long above = 0, frame = 0, side = 0, edge = 0, texture = 0;
    int files = 0;
    while (lines >> name >> above >> frame >> side >> edge >> texture) {
        SCOPED_TRACE(name);
        ++files;
        EXPECT_EQ(above, 0);
        EXPECT_EQ(frame, 0);
        // Every preview draws the lines; of the documents, those that hold
        // the material's outline hold the door's.
        const bool bmp = name.ends_with(".BMP"), lines = bmp || name == "P_L1.png";
        EXPECT_GE(side, lines ? 10 * (bmp ? 100 : 50) : 0) << "a line all the way";
        if (lines) {
            EXPECT_GE(edge, 10 * (bmp ? 100 : 50)) << "a line all the way";
        } else {
            EXPECT_EQ(side, 0);
        }
        EXPECT_GT(texture, 1000);
    }
    EXPECT_EQ(files, 4) << read.out;
    for (const auto& [file, holds] : {std::pair{"P_L1.EPS", true}, {"P_All.EPS", true}, {"P_L2.EPS", false}}) {
        const std::string text = testutil::ReadFile(dir.path / file);
        EXPECT_EQ(text.find("% Definition of Door Outline") != std::string::npos, holds) << file;
        EXPECT_EQ(text.find("% Definition of Texture Boundary") != std::string::npos, holds) << file;
    }
}

