// An upright texture (grooves along the panel's Y): the pattern drawn for
// the panel turned a quarter, and every file for a machine written in the
// panel's own axes. The same pattern drawn along X, turned by the tests,
// must give the same moves (read by rs274), the same relief pictures (read
// by Pillow), the same solid (admesh) and documents of the turned size.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/Admesh.h"
#include "tests/Rs274.h"
#include "tests/TestUtil.h"

namespace fs = std::filesystem;

namespace {

// Panel 6 x 4 with borders 1 and 0.75 along X, and the same panel turned:
// 4 x 6 with borders 0.75 and 1, grooves along Y. Both draw one pattern.
const std::string kCommon = " --groove-sets 3 --arc-tolerance 0 --formats eps,bmp,gcode,relief,svg,stl --park-x 0 --park-y 0";
const std::string kAlongX = "--panel-width 6 --panel-height 4 --border-x 1 --border-y 0.75" + kCommon;
const std::string kAlongY = "--panel-width 4 --panel-height 6 --border-x 0.75 --border-y 1 --orientation along-y" + kCommon;



} // namespace

TEST(Upright, EveryFileForAMachineIsTheAlongXFileTurnedAQuarter)
{
    testutil::TempDir dir("grovanta_upright");
    fs::create_directories(dir.path / "x");
    fs::create_directories(dir.path / "y");
    const testutil::ProcessResult x = testutil::RunCli(kAlongX + " --basename X", dir.path / "x");
    ASSERT_EQ(x.code, 0) << x.err;
    const testutil::ProcessResult y = testutil::RunCli(kAlongY + " --basename Y", dir.path / "y");
    ASSERT_EQ(y.code, 0) << y.err;

    // The moves: each cutting move of the upright program is the along-X
    // program's (x, y) turned to (panel height - y, x) about the panel's
    // lower-left corner, the programs' origin.
    for (int layer = 1; layer <= 3; ++layer) {
        std::string failure;
        const auto a = testutil::Interpret(dir.path / "x" / ("X_L" + std::to_string(layer) + ".nc"), 1, false, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        const auto b = testutil::Interpret(dir.path / "y" / ("Y_L" + std::to_string(layer) + ".nc"), 1, false, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_EQ(a.size(), b.size()) << "layer " << layer;
        int cutting = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            ASSERT_EQ(a[k].feed, b[k].feed) << "layer " << layer << ", move " << k;
            EXPECT_NEAR(b[k].z, a[k].z, 1.5e-4);
            if (!a[k].feed) continue;
            ++cutting;
            // (rs274 writes four decimals: each side rounded on its own.)
            EXPECT_NEAR(b[k].x, 4 - a[k].y, 1.5e-4) << "layer " << layer << ", move " << k;
            EXPECT_NEAR(b[k].y, a[k].x, 1.5e-4) << "layer " << layer << ", move " << k;
            EXPECT_EQ(b[k].rate, a[k].rate);
        }
        EXPECT_GT(cutting, 100) << "layer " << layer;
        // It starts and ends over the panel's own corner.
        EXPECT_NEAR(b.front().x, 0, 1e-9);
        EXPECT_NEAR(b.front().y, 0, 1e-9);
        EXPECT_NEAR(b.back().x, 0, 1e-9);
        EXPECT_NEAR(b.back().y, 0, 1e-9);
        const std::string text = testutil::ReadFile(dir.path / "y" / ("Y_L" + std::to_string(layer) + ".nc"));
        EXPECT_NE(text.find("carving each groove along Y"), std::string::npos);
    }

    // The relief pictures: Pillow turns the along-X height map a quarter
    // counterclockwise and finds the upright one's every sample. The shaded
    // picture is as large; its light stays at the panel's upper left as it
    // hangs (it does not turn with the pattern).
    const testutil::ProcessResult same = testutil::RunCommand(
        "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\n"
        "for n in (\"Height\", \"Relief\"):\n"
        "    a = Image.open(sys.argv[1] + \"/X_\" + n + \".png\").rotate(90, expand=True)\n"
        "    b = Image.open(sys.argv[2] + \"/Y_\" + n + \".png\")\n"
        "    print(n, a.size == b.size, list(a.getdata()) == list(b.getdata()), b.size[0], b.size[1])' '" +
        (dir.path / "x").string() + "' '" + (dir.path / "y").string() + "'");
    ASSERT_EQ(same.code, 0) << same.err;
    EXPECT_NE(same.out.find("Height True True 550 800"), std::string::npos) << same.out;
    EXPECT_NE(same.out.find("Relief True False 550 800"), std::string::npos) << same.out;

    // The documents are as wide as the turned page; the solid is the same
    // solid, closed, of the same volume.
    const std::string svg = testutil::ReadFile(dir.path / "y" / "Y_All.svg");
    EXPECT_NE(svg.find("width=\"5.50000in\" height=\"8.00000in\""), std::string::npos);
    auto volume = [](const fs::path& stl) {
        const testutil::Admesh a = testutil::RunAdmesh(stl);
        EXPECT_EQ(a.parts, 1);
        EXPECT_EQ(a.backwards, 0);
        return a.volume;
    };
    const double along = volume(dir.path / "x" / "X.stl");
    EXPECT_NEAR(volume(dir.path / "y" / "Y.stl"), along, along * 1e-6);

    // The EPS documents and the previews stay as the pattern is drawn: the
    // along-X ones.
    for (const char* suffix : {"_L1.EPS", "_L1.BMP"})
        EXPECT_EQ(testutil::ReadFile(dir.path / "y" / (std::string("Y") + suffix)),
                  testutil::ReadFile(dir.path / "x" / (std::string("X") + suffix)))
            << suffix;
    // The report gives the panel as it hangs, as the fields do (it gave the
    // turned page's), says it is upright, and is the along-X one otherwise.
    std::string report = testutil::ReadFile(dir.path / "x" / "X.txt");
    for (const auto& [along, up] :
         {std::pair{"Panel Width, Height : 6.000  4.000 ", "Panel Width, Height : 4.000  6.000 "},
          {"L/R and T/B Borders : 1.000  0.750 ", "L/R and T/B Borders : 0.750  1.000 "},
          {"   Three Layers is CHECKED\r\n", "   Three Layers is CHECKED\r\n   Grooves Run : Along Y\r\n"}}) {
        ASSERT_NE(report.find(along), std::string::npos) << along;
        report.replace(report.find(along), std::string(along).size(), up);
    }
    EXPECT_EQ(testutil::ReadFile(dir.path / "y" / "Y.txt"), report);
    // Read back, it is the upright design: the same files again.
    const testutil::ProcessResult again = testutil::RunCli("--design y/Y.txt --formats eps --basename Again", dir.path);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(testutil::ReadFile(dir.path / "Again.txt"), testutil::ReadFile(dir.path / "y" / "Y.txt"));
    EXPECT_EQ(testutil::ReadFile(dir.path / "Again_L1.EPS"), testutil::ReadFile(dir.path / "y" / "Y_L1.EPS"));
}

// A layout along Y: each panel's files are the same panel of the same
// pattern along X, turned; the overview shows the front as it hangs.
TEST(Upright, ALayoutsPanelsAreTheAlongXPanelsTurned)
{
    testutil::TempDir dir("grovanta_upright_layout");
    fs::create_directories(dir.path / "x");
    fs::create_directories(dir.path / "y");
    // Two doors side by side along X; along Y the same front turned a
    // quarter counterclockwise: one above the other, the left door below.
    testutil::WriteFile(dir.path / "x" / "cab.csv", "name,width,height,x,y\nLeft,100,140,0,0\nRight,100,140,103,0\n");
    testutil::WriteFile(dir.path / "y" / "cab.csv", "name,width,height,x,y\nLeft,140,100,0,0\nRight,140,100,0,103\n");
    const std::string common = " --mm --groove-sets 4 --border-x 20 --border-y 15 --arc-tolerance 0 --layout cab.csv "
                               "--formats gcode,relief --basename K";
    const testutil::ProcessResult x = testutil::RunCli(common, dir.path / "x");
    ASSERT_EQ(x.code, 0) << x.err;
    const testutil::ProcessResult y =
        testutil::RunCli(" --orientation along-y --border-x 15 --border-y 20" + common.substr(0, common.find(" --border-x")) +
                common.substr(common.find(" --arc-tolerance")),
            dir.path / "y");
    ASSERT_EQ(y.code, 0) << y.err;
    for (const char* panel : {"Left", "Right"}) {
        std::string failure;
        const auto a = testutil::Interpret(dir.path / "x" / (std::string("K_") + panel + "_L1.nc"), 25, true, &failure);
        const auto b = testutil::Interpret(dir.path / "y" / (std::string("K_") + panel + "_L1.nc"), 25, true, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_EQ(a.size(), b.size()) << panel;
        int differ = 0;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].feed && (std::fabs(b[k].x - (140 - a[k].y)) > 1.5e-3 || std::fabs(b[k].y - a[k].x) > 1.5e-3)) ++differ;
        EXPECT_EQ(differ, 0) << panel;
    }
    EXPECT_TRUE(fs::exists(dir.path / "y" / "K_Layout.png"));
    const std::string list = testutil::ReadFile(dir.path / "y" / "K_Layout.txt");
    EXPECT_NE(list.find("the front 140.000 x 203.000 mm"), std::string::npos) << list;
}
