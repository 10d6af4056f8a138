// Pictures without the window: grovanta --proof-sheet and --render, read
// back by poppler's pdftotext and pdftoppm and by Pillow.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <fstream>

#include "model/Design.h"
#include "tests/TestUtil.h"

using namespace grovanta;
using testutil::RunCommand;

namespace {

testutil::ProcessResult Grovanta(const std::string& args, const std::filesystem::path& dir, const std::string& env = "")
{
    // Without a display unless the test gives one.
    return RunCommand(env + " '" GROVANTA_WINDOW_PATH "' " + args, dir);
}

// The start design with two favourites, as a design file in `dir`.
std::filesystem::path DoorWithFavourites(const std::filesystem::path& dir)
{
    Design d = StartDesign(false, '.');
    d.Settings.Favourites = {201, 203};
    const std::filesystem::path path = dir / "door.grovanta";
    std::ofstream(path) << DesignFileText(d);
    return path;
}

// How much a part of a page rendered by pdftoppm varies: a carved picture
// does, paper does not.
double Variation(const QImage& page, const QRect& part)
{
    double sum = 0, squares = 0, n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const double v = qGray(page.pixel(x, y));
            sum += v, squares += v * v, ++n;
        }
    return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
}

} // namespace

// A proof sheet: a cover with the design's settings, then the seeds carved
// four to a page, each named with its seed, the panel and the tool.
TEST(Pictures, AProofSheetHoldsACoverAndTheSeedsFourToAPage)
{
    const testutil::TempDir dir("grovanta_proof");
    DoorWithFavourites(dir.path);
    const auto made = Grovanta("--proof-sheet sheet.pdf --seeds 200-204 door.grovanta", dir.path, "env -u DISPLAY -u QT_QPA_PLATFORM");
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_NE(made.out.find("wrote sheet.pdf (5 seeds)"), std::string::npos) << made.out;
    const auto info = RunCommand("pdfinfo sheet.pdf", dir.path);
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           3"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Proof sheet: door"), std::string::npos) << info.out;
    const auto text = RunCommand("pdftotext -layout sheet.pdf -", dir.path);
    ASSERT_EQ(text.code, 0) << text.err;
    for (const char* shown : {"Proof sheet: door", "Seeds (5): 200, 201, 202, 203, 204", "Panel Width (X)", "24.000 in",
                              "Tool Diameter", "Seed 200", "Seed 204", "24 x 24 in, grooves along X",
                              "Carved with a 1.000 in ball-nose", "door - page 3 of 3"})
        EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;
    // The seeds' pages as pictures: four carved panels, then one.
    ASSERT_EQ(RunCommand("pdftoppm -r 30 -png -f 2 -l 3 sheet.pdf page", dir.path).code, 0);
    const QImage second(QString::fromStdString((dir.path / "page-2.png").string()));
    const QImage third(QString::fromStdString((dir.path / "page-3.png").string()));
    ASSERT_FALSE(second.isNull());
    ASSERT_FALSE(third.isNull());
    auto quarter = [](const QImage& page, int k) {
        const int w = page.width() / 2, h = page.height() / 2;
        return QRect((k % 2) * w + w / 5, (k / 2) * h + h / 6, w * 3 / 5, h / 2);
    };
    for (int k = 0; k < 4; ++k) EXPECT_GT(Variation(second, quarter(second, k)), 12) << "picture " << k;
    EXPECT_GT(Variation(third, quarter(third, 0)), 12);
    EXPECT_LT(Variation(third, quarter(third, 1)), 1) << "no fifth picture beside the fourth";
    // The design's favourites.
    const auto favourites = Grovanta("--proof-sheet fav.pdf --seeds favourites door.grovanta", dir.path,
                                     "env -u DISPLAY -u QT_QPA_PLATFORM");
    ASSERT_EQ(favourites.code, 0) << favourites.err;
    const auto favText = RunCommand("pdftotext fav.pdf -", dir.path);
    EXPECT_NE(favText.out.find("Seed 201"), std::string::npos);
    EXPECT_NE(favText.out.find("Seed 203"), std::string::npos);
    EXPECT_EQ(favText.out.find("Seed 202"), std::string::npos);
}

// What cannot be made is said, with nothing written.
TEST(Pictures, WhatCannotBeMadeIsSaid)
{
    const testutil::TempDir dir("grovanta_proof_errors");
    const std::string bare = "env -u DISPLAY -u QT_QPA_PLATFORM";
    struct Case {
        std::string args;
        int code;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"--proof-sheet a.pdf --seeds 90-101", 2, "outside the seeds 100 to 10000"},
        {"--proof-sheet a.pdf --seeds x", 2, "\"x\" is not a seed"},
        {"--proof-sheet a.pdf", 2, "needs --seeds"},
        {"--proof-sheet a.pdf --seeds favourites", 1, "marks no favourites"},
        {"--proof-sheet missing/a.pdf --seeds 200", 1, "missing"},
        {"--proof-sheet a.pdf --seeds 200 nowhere.grovanta", 1, "nowhere.grovanta"},
        {"--render a.png --size 5000x10 --view carved", 2, "--size is WIDTHxHEIGHT"},
        {"--render a.png --view sideways", 2, "--view is one of"},
        {"--render a.png --light 400,10 --view carved", 2, "--light is AZIMUTH,ELEVATION"},
        {"--render a.png", 1, "xvfb-run"}, // (3D without a display)
    };
    for (const Case& c : cases) {
        const auto r = Grovanta(c.args, dir.path, bare);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path / "a.pdf")) << c.args;
        EXPECT_FALSE(std::filesystem::exists(dir.path / "a.png")) << c.args;
    }
}

// Pictures at the size asked for, read by Pillow: the Carved page's from
// above without a display; the 3D view's under a display (Xvfb).
TEST(Pictures, RenderMakesPicturesAtTheSizeAskedFor)
{
    const testutil::TempDir dir("grovanta_render");
    DoorWithFavourites(dir.path);
    auto size = [&](const std::string& name) {
        return RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + name +
                              "'); im.load(); print(im.format, im.size[0], im.size[1], im.mode)\"",
                          dir.path);
    };
    const auto top = Grovanta("--render top.png --view carved --size 600x400 --seed 201 door.grovanta", dir.path,
                              "env -u DISPLAY -u QT_QPA_PLATFORM");
    ASSERT_EQ(top.code, 0) << top.err;
    EXPECT_NE(top.out.find("seed 201"), std::string::npos) << top.out;
    // The page (26 x 26 in with its borders) fitted: 400 x 400.
    EXPECT_EQ(size("top.png").out, "PNG 400 400 RGB\n") << size("top.png").err;
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "the 3D picture is made under Xvfb";
    const auto raking = Grovanta("--render raking.png --view raking-left --size 800x500 --material grey door.grovanta",
                                 dir.path, "QT_QPA_PLATFORM=xcb");
    ASSERT_EQ(raking.code, 0) << raking.err;
    EXPECT_EQ(size("raking.png").out, "PNG 800 500 RGB\n");
    const QImage picture(QString::fromStdString((dir.path / "raking.png").string()));
    ASSERT_FALSE(picture.isNull());
    // Grey: the panel's pixels are greys; the light from the left shades them.
    int panel = 0, grey = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (c == picture.pixel(0, 0)) continue;
            ++panel;
            grey += std::abs(qRed(c) - qBlue(c)) <= 2;
        }
    EXPECT_GT(panel, 800 * 500 / 5);
    EXPECT_GT(grey, panel * 95 / 100);
    // A 3000 mm panel with 120 groove sets, its grooves a few pixels
    // apart: the picture is the one four times larger averaged down, with
    // no pattern of its own (moire); each compared after a 3 x 3 blur, which
    // leaves what lies below a pixel out.
    ASSERT_EQ(testutil::RunCli("--mm --panel-width 3000 --panel-height 3000 --groove-sets 120 --save-design big.grovanta "
                               "--out set",
                               dir.path)
                  .code,
              0);
    for (const char* size : {"400x300", "1600x1200"}) {
        const auto made = Grovanta(std::string("--render big-") + size + ".png --view front --size " + size + " big.grovanta",
                                   dir.path, "QT_QPA_PLATFORM=xcb");
        ASSERT_EQ(made.code, 0) << made.err;
    }
    const QImage small(QString::fromStdString((dir.path / "big-400x300.png").string()));
    const QImage large(QString::fromStdString((dir.path / "big-1600x1200.png").string()));
    ASSERT_EQ(small.size(), QSize(400, 300));
    ASSERT_EQ(large.size(), QSize(1600, 1200));
    auto shrunk = [&](int x, int y) {
        double mean = 0;
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 4; ++u) mean += qGray(large.pixel(4 * x + u, 4 * y + v)) / 16.0;
        return mean;
    };
    auto blurred = [](auto&& at, int x, int y) {
        double sum = 0;
        for (int v = -1; v <= 1; ++v)
            for (int u = -1; u <= 1; ++u) sum += at(x + u, y + v);
        return sum / 9;
    };
    double differ = 0;
    int n = 0;
    for (int y = 100; y < 200; ++y) // (the panel's middle)
        for (int x = 150; x < 250; ++x, ++n)
            differ += std::abs(blurred([&](int u, int v) { return double(qGray(small.pixel(u, v))); }, x, y) -
                               blurred(shrunk, x, y));
    EXPECT_LT(differ / n, 5) << "mean difference in grey levels";
}
