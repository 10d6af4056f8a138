// The operator's setup sheet as others' programs read it: the PDF through
// poppler (pdftotext, pdfinfo, pdftoppm and Pillow), the HTML through
// Python's HTML parser with its picture decoded by Pillow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/TestUtil.h"

namespace fs = std::filesystem;

namespace {

// The HTML sheet as Python's parser reads it: the title, each picture's
// size and decoded size, the keep-out box, the headings, the table's rows.
const char* const kHtmlDump = R"PY(
import base64, io, sys
from html.parser import HTMLParser
from PIL import Image
class Sheet(HTMLParser):
    def __init__(self):
        super().__init__()
        self.where = []
        self.row = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.where.append(tag)
        if tag == 'img':
            data = a['src'].split(',', 1)[1]
            image = Image.open(io.BytesIO(base64.b64decode(data)))
            print('img', a['width'], a['height'], image.size[0], image.size[1], len(set(image.getdata())))
        if tag == 'rect' and a.get('class') == 'keep-out':
            print('keep-out', a['x'], float(a['y']) * -1 - float(a['height']), float(a['x']) + float(a['width']),
                  -float(a['y']))
        if tag == 'tr':
            self.row = []
    def handle_endtag(self, tag):
        if self.where:
            self.where.pop()
        if tag == 'tr':
            print('row', '|'.join(self.row))
            self.row = None
    def handle_data(self, data):
        if not self.where:
            return
        if self.where[-1] in ('title', 'h2', 'li'):
            print(self.where[-1], data)
        if self.where[-1] in ('td', 'th') and self.row is not None:
            self.row.append(data)
Sheet().feed(open(sys.argv[1], encoding='utf-8').read())
)PY";

// Of the PDF's first page as pdftoppm draws it: how many colours, and how
// many pixels are the keep-out box's red.
const char* const kPageDump = R"PY(
import sys
from PIL import Image
page = Image.open(sys.argv[1]).convert('RGB')
pixels = list(page.getdata())
red = sum(1 for r, g, b in pixels if r > 150 and g < 80 and b < 80)
print(len(set(pixels)), red)
)PY";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The "estimated" comment's times of a program: "10 min 40 s at the feeds, 12 min 19 s".
std::pair<std::string, std::string> TimesOf(const std::string& program)
{
    const size_t at = program.rfind(", about ");
    const size_t feeds = program.find(" at the feeds, ", at), with = program.find(" with the machine's", at);
    if (at == std::string::npos || feeds == std::string::npos || with == std::string::npos) return {};
    return {program.substr(at + 8, feeds - at - 8), program.substr(feeds + 15, with - feeds - 15)};
}

} // namespace

// Both sheets of the start design on the GRBL router: the words the
// operator needs, the programs' own times in their run order, the picture
// and the keep-out box; the same bytes again for the same job.
TEST(SetupSheet, BothFilesTellTheOperatorHowToRunTheJob)
{
    testutil::TempDir dir("grovanta_setup");
    testutil::WriteFile(dir.path / "page.py", kPageDump);
    testutil::WriteFile(dir.path / "read_sheet.py", kHtmlDump);
    const testutil::ProcessResult r =
        testutil::RunCli("--machine grbl-router --formats gcode,setup --basename Door --out a", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path a = dir.path / "a";
    const testutil::ProcessResult text = testutil::RunCommand("pdftotext -layout Door_Setup.pdf -", a);
    ASSERT_EQ(text.code, 0) << text.err;
    const std::string& t = text.out;
    for (const char* said :
         {"Setup sheet: Door", "origin: X0 Y0 at the panel's lower-left corner, Z0 at the top of the stock; units inch",
          "touch the tip off on the top of the stock for Z0", "each program, for GRBL 1.1, sets G20",
          "panel 24.0000 x 24.0000 in, stock 0.7500 in thick", "the programs leave at least 0.1250 in of it",
          "keep clamps outside X -1.5000 to", "hold-down:", "T1: carving each groove along X: tool 1.0000 in ball-nose",
          "feed 250.0, plunge 60.0 in/min, spindle 12000 rpm", "on the Hobby GRBL", "seed 200",
          "Made with: grovanta-cli --panel-width 24.000"})
        EXPECT_TRUE(Has(t, said)) << said << "\n" << t;
    // Each program's row has the times its own last comment gives.
    size_t last = 0;
    for (const char* name : {"Door_L1.nc", "Door_L2.nc", "Door_L3.nc"}) {
        const auto [feeds, machine] = TimesOf(testutil::ReadFile(a / name));
        ASSERT_FALSE(feeds.empty()) << name;
        const size_t row = t.find(name);
        ASSERT_NE(row, std::string::npos) << name;
        EXPECT_GT(row, last) << name << " out of order";
        last = row;
        const std::string line = t.substr(row, t.find('\n', row) - row);
        EXPECT_TRUE(Has(line, feeds) && Has(line, machine)) << line << " / " << feeds << ", " << machine;
    }
    const testutil::ProcessResult info = testutil::RunCommand("pdfinfo Door_Setup.pdf", a);
    EXPECT_TRUE(Has(info.out, "Pages:           1")) << info.out;
    EXPECT_TRUE(Has(info.out, "612 x 792 pts (letter)")) << info.out;
    // The page drawn: a picture of many colours, and the keep-out box in red.
    ASSERT_EQ(testutil::RunCommand("pdftoppm -r 50 -png -singlefile Door_Setup.pdf page", a).code, 0);
    const testutil::ProcessResult page = testutil::RunCommand("/usr/bin/python3 ../page.py page.png", a);
    int colours = 0, red = 0;
    ASSERT_EQ(std::sscanf(page.out.c_str(), "%d %d", &colours, &red), 2) << page.out << page.err;
    EXPECT_GT(colours, 500);
    EXPECT_GT(red, 100);

    const testutil::ProcessResult html = testutil::RunCommand("/usr/bin/python3 ../read_sheet.py Door_Setup.html", a);
    ASSERT_EQ(html.code, 0) << html.err;
    const std::string& h = html.out;
    EXPECT_TRUE(Has(h, "title Setup sheet: Door\n")) << h;
    for (const char* heading : {"Zero", "Stock", "Clamps", "Tools", "Run order", "To make it again"})
        EXPECT_TRUE(Has(h, std::string("h2 ") + heading + "\n")) << heading << "\n" << h;
    EXPECT_TRUE(Has(h, "row program|cuts|at the feeds|on the Hobby GRBL router\n")) << h;
    EXPECT_TRUE(Has(h, "row Door_L1.nc|25 grooves, cutting")) << h;
    EXPECT_TRUE(Has(h, "row together|32 min 0 s|")) << h; // (the parser gives no empty cell)
    int w = 0, hh = 0, dw = 0, dh = 0, distinct = 0;
    const size_t img = h.find("img ");
    ASSERT_NE(img, std::string::npos) << h;
    ASSERT_EQ(std::sscanf(h.c_str() + img, "img %d %d %d %d %d", &w, &hh, &dw, &dh, &distinct), 5);
    EXPECT_EQ(w, dw);
    EXPECT_EQ(hh, dh);
    EXPECT_GT(distinct, 500);
    // The box in the drawing is the one the words give.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const size_t box = h.find("keep-out ");
    ASSERT_NE(box, std::string::npos) << h;
    ASSERT_EQ(std::sscanf(h.c_str() + box, "keep-out %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
    char words[96];
    std::snprintf(words, sizeof words, "keep clamps outside X %.4f to %.4f, Y %.4f to %.4f", x0, x1, y0, y1);
    EXPECT_TRUE(Has(h, words)) << words << "\n" << h;

    ASSERT_EQ(testutil::RunCli("--machine grbl-router --formats gcode,setup --basename Door --out b", dir.path).code, 0);
    EXPECT_TRUE(testutil::ReadFile(dir.path / "b" / "Door_Setup.pdf") == testutil::ReadFile(a / "Door_Setup.pdf"));
    EXPECT_TRUE(testutil::ReadFile(dir.path / "b" / "Door_Setup.html") == testutil::ReadFile(a / "Door_Setup.html"));
}

// A metric job program without a machine: A4, one row for the job's
// program, times at the feeds alone and said so; a material named with
// its tool; settings that cut nothing refuse the sheet as they refuse the
// programs.
TEST(SetupSheet, AMetricJobWithoutAMachineAndARefusal)
{
    testutil::TempDir dir("grovanta_setup_mm");
    const testutil::ProcessResult r = testutil::RunCli(
        "--mm --tool '1/4 in 2-flute spiral end mill' --material mdf --strategy pocket --program job --groove-sets 4 "
        "--formats setup --basename M --out a",
        dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    const testutil::ProcessResult text = testutil::RunCommand("pdftotext -layout M_Setup.pdf -", dir.path / "a");
    const std::string& t = text.out;
    EXPECT_TRUE(Has(t, "M_Job.nc")) << t;
    EXPECT_FALSE(Has(t, "M_L1.nc")) << t;
    EXPECT_TRUE(Has(t, "material: mdf")) << t;
    EXPECT_TRUE(Has(t, "a machine profile (--machine) gives the time")) << t;
    EXPECT_TRUE(Has(testutil::RunCommand("pdfinfo M_Setup.pdf", dir.path / "a").out, "595.276 x 841.89 pts (A4)"));

    // Roughing: both tools, the roughing's programs first.
    ASSERT_EQ(testutil::RunCli("--groove-sets 4 --roughing-tool 0.25 --formats setup --basename G --out g", dir.path).code, 0);
    const std::string g = testutil::RunCommand("pdftotext -layout G_Setup.pdf -", dir.path / "g").out;
    EXPECT_TRUE(Has(g, "T1: carving each groove along X: tool 1.0000 in ball-nose")) << g;
    EXPECT_TRUE(Has(g, "T2: roughing what the carving takes")) << g;
    EXPECT_TRUE(Has(g, "touch off Z0 again with each")) << g;
    EXPECT_LT(g.find("G_L1_Rough.nc"), g.find("G_L3_Rough.nc"));
    EXPECT_LT(g.find("G_L3_Rough.nc"), g.find("G_L1.nc"));
    EXPECT_NE(g.find("G_L3.nc"), std::string::npos) << g;

    const testutil::ProcessResult refused =
        testutil::RunCli("--tool-shape flat --formats setup --basename R --out r", dir.path);
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(Has(refused.err, "no tool paths with these settings")) << refused.err;
    EXPECT_FALSE(fs::exists(dir.path / "r" / "R_Setup.pdf"));
    EXPECT_FALSE(fs::exists(dir.path / "r" / "R_Setup.html"));
}
