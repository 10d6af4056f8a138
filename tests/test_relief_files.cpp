// The relief files as other programs read them: Pillow decodes both PNG
// files and hands back the height map's samples, ImageMagick names their
// bit depth; the samples are compared with the relief model.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli/CliOptions.h"
#include "engine/Draw.h"
#include "cam/Relief.h"
#include "cam/ReliefPicture.h"
#include "writers/ReliefWriter.h"
#include "tests/CliWords.h"
#include "tests/TestUtil.h"
#include "model/Translate.h"

using namespace grovanta;

namespace {

// Pillow's view of both files: sizes, modes, text chunks and resolution on
// stdout; the height samples as 16-bit big-endian words into height.raw
// and the picture's RGB bytes into shaded.raw.
const char* const kPillowDump = R"PY(
import sys
from PIL import Image
folder = sys.argv[1]
h = Image.open(folder + "/R_Height.png")
s = Image.open(folder + "/R_Relief.png")
print(h.mode, h.size[0], h.size[1], s.mode, s.size[0], s.size[1])
print(h.info.get("Deepest cut"), h.info.get("Height unit"), h.info.get("Pixel size"), round(h.info["dpi"][0], 1))
raw = bytearray()
for v in h.getdata():
    raw += int(v).to_bytes(2, "big")
open(folder + "/height.raw", "wb").write(raw)
open(folder + "/shaded.raw", "wb").write(s.convert("RGB").tobytes())
)PY";

struct ReliefCase {
    const char* name;
    const char* args;
};

const ReliefCase kReliefCases[] = {
    {"ball_inch", "--panel-width 4.5 --panel-height 3 --border-x 1 --border-y 0.5 --groove-sets 2"},
    {"vbit_mm_wobble", "--mm --panel-width 120 --panel-height 70 --border-x 30 --border-y 12 --groove-sets 2 "
                       "--tool-shape vbit --vbit-angle 90 --tool-diameter 30 --wobbles-per-line 2"},
};

void PrintTo(const ReliefCase& c, std::ostream* os) { *os << c.name; }
class ReliefFiles : public testing::TestWithParam<ReliefCase> {};

} // namespace

TEST_P(ReliefFiles, PillowReadsTheHeightMapTheModelMakesAndAPictureLitFromTheUpperLeft)
{
    const ReliefCase& c = GetParam();
    testutil::TempDir dir("grovanta_relief");
    const testutil::ProcessResult run = testutil::RunCli("--formats relief --basename R " + std::string(c.args), dir.path);
    ASSERT_EQ(run.code, 0) << run.err;

    // The same design drawn here, and its relief model.
    const CliParse parse = testutil::ParseWords(c.args);
    ASSERT_TRUE(parse.Ok()) << parse.Error();
    Drawing d;
    DrawDesign(d, parse.request.entries, '.');
    const FileSetOptions options = SaveOptionsOf(parse.request.entries, parse.request.formats);
    const double ppu = ReliefPixelsPerUnit(d.Grooves);
    EXPECT_EQ(ppu, d.Grooves.Units == Unit::Millimetre ? 100 / 25.4 : 100.0); // a small page: the previews' resolution
    const HeightMap model = CarvedRelief(d.Grooves, options.Machining, options.Geometry, ppu);
    const double deepest = DeepestCut(model);
    ASSERT_GT(deepest, 0);

    const testutil::ProcessResult pil =
        testutil::RunCommand("/usr/bin/python3 -c '" + std::string(kPillowDump) + "' '" + dir.path.string() + "'");
    ASSERT_EQ(pil.code, 0) << pil.err;
    std::istringstream seen(pil.out);
    std::string hmode, smode, unit;
    int hw = 0, hh = 0, sw = 0, sh = 0;
    double depth = 0, pixel = 0, dpi = 0;
    seen >> hmode >> hw >> hh >> smode >> sw >> sh >> depth >> unit >> pixel >> dpi;
    EXPECT_TRUE(hmode == "I;16" || hmode == "I") << hmode; // Pillow's releases name 16-bit grey either way
    EXPECT_EQ(smode, "RGB");
    EXPECT_EQ(hw, model.Width);
    EXPECT_EQ(hh, model.Height);
    EXPECT_EQ(sw, model.Width);
    EXPECT_EQ(sh, model.Height);
    EXPECT_EQ(unit, d.Grooves.Units == Unit::Millimetre ? "mm" : "in");
    EXPECT_NEAR(depth, deepest, d.Grooves.Units == Unit::Millimetre ? 0.0005 : 0.00005);
    EXPECT_NEAR(pixel * ppu, 1, 1e-4);
    EXPECT_NEAR(dpi, 100, 0.1); // the previews' 100 pixels per inch, in either unit

    // Every sample: white the panel's top, black the deepest cut, evenly between.
    const std::string raw = testutil::ReadFile(dir.path / "height.raw");
    ASSERT_EQ(raw.size(), model.Z.size() * 2);
    int off = 0, white = 0;
    for (size_t i = 0; i < model.Z.size(); ++i) {
        const int v = (uint8_t(raw[2 * i]) << 8) | uint8_t(raw[2 * i + 1]);
        const double expected = 65535 * (1 + model.Z[i] / deepest);
        if (std::fabs(v - expected) > 1) ++off;
        if (v == 65535) ++white;
    }
    EXPECT_EQ(off, 0);
    EXPECT_GT(white, 0);
    EXPECT_LT(white, int(model.Z.size()));

    // The picture: walls facing up the page (towards the light) brighter
    // than walls facing down, the uncut surface one colour, cuts darker.
    const std::string rgb = testutil::ReadFile(dir.path / "shaded.raw");
    ASSERT_EQ(rgb.size(), model.Z.size() * 3);
    auto brightness = [&](size_t i) { return uint8_t(rgb[3 * i]) + uint8_t(rgb[3 * i + 1]) + uint8_t(rgb[3 * i + 2]); };
    double facingUp = 0, facingDown = 0, cut = 0, flat = 0;
    long nUp = 0, nDown = 0, nCut = 0, nFlat = 0;
    for (int r = 1; r + 1 < model.Height; ++r)
        for (int x = 1; x + 1 < model.Width; ++x) {
            const size_t i = size_t(r) * size_t(model.Width) + size_t(x);
            const double rise = model.At(x, r - 1) - model.At(x, r + 1); // up the page
            const double across = model.At(x + 1, r) - model.At(x - 1, r);
            if (model.Z[i] == 0 && rise == 0 && across == 0) {
                flat += brightness(i), ++nFlat;
                continue;
            }
            cut += brightness(i), ++nCut;
            if (std::fabs(across) * 4 > std::fabs(rise)) continue;
            if (rise < 0) facingUp += brightness(i), ++nUp; // lower above: the wall looks up the page
            if (rise > 0) facingDown += brightness(i), ++nDown;
        }
    ASSERT_GT(nUp, 100);
    ASSERT_GT(nDown, 100);
    EXPECT_GT(facingUp / nUp, facingDown / nDown + 60);
    EXPECT_LT(cut / nCut, flat / nFlat);

    // ImageMagick agrees on the bit depths.
    const testutil::ProcessResult im =
        testutil::RunCommand("identify -format '%z ' R_Height.png R_Relief.png R_Height8.png", dir.path);
    ASSERT_EQ(im.code, 0) << im.err;
    EXPECT_EQ(im.out, "16 8 8 ");
    // The 8-bit height map is the 16-bit one in 255 steps, as Pillow reads both.
    const testutil::ProcessResult eight = testutil::RunCommand(
        "/usr/bin/python3 -c 'from PIL import Image\n"
        "a = list(Image.open(\"R_Height.png\").getdata()); b = list(Image.open(\"R_Height8.png\").getdata())\n"
        "print(len(a) == len(b), max(abs(x * 255 / 65535 - y) for x, y in zip(a, b)) <= 0.51, min(b), max(b))'",
        dir.path);
    ASSERT_EQ(eight.code, 0) << eight.err;
    EXPECT_TRUE(eight.out.rfind("True True 0 255", 0) == 0) << eight.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReliefFiles, testing::ValuesIn(kReliefCases),
                         [](const auto& info) { return std::string(info.param.name); });
