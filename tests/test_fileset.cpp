/*
 * Checks which files a save writes, which it removes and what a failed save leaves behind, by
 * comparing real files in a temporary folder. The tests draw a design into a Drawing with
 * DrawDesign and hand that Drawing and its report to SaveFileSet, then hold the result's Written,
 * Skipped and Removed lists against the folder. A save writes what the Drawing holds at that
 * moment, so a change of entries needs a new DrawDesign before the next save. One test saves
 * nothing and checks in the pixels that ShowMaterial wipes the grooves and that drawing again
 * brings them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Draw.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "writers/FileSet.h"
#include "tests/TestUtil.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;
using testutil::TempDir;

// Callers compare the result with whole vectors, so the order counts too: byte order, where
// "S.txt" comes before "S_All.EPS".
std::vector<std::string> Names(const fs::path& dir) { return testutil::FolderNames(dir); }

} // namespace

TEST(FileSet, EightFilesWithThreeLayersSixWithTwo)
{
    static Drawing d;
    Entries e = InitialEntries();
    TempDir dir;
    DesignParameters p = DrawDesign(d, e, '.');
    FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "SaveFile", p.ThreeLayers);
    ASSERT_TRUE(r.Ok()) << r.Error();
    // The order of writing, which Written repeats. Layer 3's two files come last, so a two-layer
    // set is the first six names.
    const std::vector<std::string> order = {"SaveFile.txt",    "SaveFile_L1.BMP", "SaveFile_L2.BMP", "SaveFile_All.EPS",
                                            "SaveFile_L1.EPS", "SaveFile_L2.EPS", "SaveFile_L3.BMP", "SaveFile_L3.EPS"};
    ASSERT_EQ(r.Written.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(r.Written[i], dir.Prefix() + order[i]);
    const std::string report = ReadFile(dir.path / "SaveFile.txt");
    EXPECT_EQ(report.substr(0, 19), "Random Seed : 200\r\n");
    EXPECT_EQ(report.substr(report.size() - 3), " \r\n");
    const std::string eps = ReadFile(dir.path / "SaveFile_All.EPS");
    EXPECT_EQ(eps.substr(0, 25), "%!PS-Adobe-3.0 EPSF-3.0\r\n");
    // A one-bit BMP: 14 + 40 bytes of headers and 8 of palette make 62. A row of 2600 pixels takes
    // 325 bytes, padded to a multiple of four, 328.
    EXPECT_EQ(ReadFile(dir.path / "SaveFile_L1.BMP").size(), 62u + 2600u * 328u);

    // Saving again with the same entries writes identical files.
    const std::string l1 = ReadFile(dir.path / "SaveFile_L1.EPS");
    // Drawing again into the same Drawing must start from the seed and keep nothing of the last
    // run, or the bytes would differ.
    p = DrawDesign(d, e, '.');
    ASSERT_TRUE(SaveFileSet(d, d.Report, dir.Prefix(), "SaveFile", p.ThreeLayers).Ok());
    EXPECT_EQ(ReadFile(dir.path / "SaveFile_L1.EPS"), l1);

    // Two layers: six files.
    e.ThreeLayers = false;
    // A fresh folder, so the listing holds this save's files alone.
    TempDir two;
    p = DrawDesign(d, e, '.');
    r = SaveFileSet(d, d.Report, two.Prefix(), "", p.ThreeLayers);
    ASSERT_TRUE(r.Ok()) << r.Error();
    EXPECT_EQ(Names(two.path), (std::vector<std::string>{".txt", "_All.EPS", "_L1.BMP", "_L1.EPS", "_L2.BMP", "_L2.EPS"}));
}

TEST(FileSet, FailuresStopAtTheFileAndKeepTheEarlierSet)
{
    static Drawing d;
    DrawDesign(d, InitialEntries(), '.');
    TempDir dir;
    ASSERT_TRUE(SaveFileSet(d, d.Report, dir.Prefix(), "S", true).Ok());
    const std::string goodEps = ReadFile(dir.path / "S_All.EPS");

    // A directory where the fourth file goes: known before anything is
    // written (the first three were replaced), named; no temporary files.
    fs::remove(dir.path / "S_All.EPS");
    fs::create_directory(dir.path / "S_All.EPS");
    // S.txt comes before the blocked file in the writing order and S_L1.EPS after it; unchanged
    // times on both show that neither side was replaced.
    const auto before = fs::last_write_time(dir.path / "S_L1.EPS");
    const auto report = fs::last_write_time(dir.path / "S.txt");
    const FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "S", true);
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.Error().find("S_All.EPS"), std::string::npos) << r.Error();
    EXPECT_NE(r.Error().find("it is a folder"), std::string::npos) << r.Error();
    EXPECT_EQ(r.Written.size(), 0u);
    EXPECT_EQ(fs::last_write_time(dir.path / "S_L1.EPS"), before);
    EXPECT_EQ(fs::last_write_time(dir.path / "S.txt"), report);
    for (const std::string& n : Names(dir.path)) EXPECT_EQ(n.find(".tmp-"), std::string::npos) << n;
    // Once the way is clear the set saves whole again, with the same bytes.
    fs::remove(dir.path / "S_All.EPS");
    // The Drawing was not redrawn since the first save, so the bytes must match goodEps.
    ASSERT_TRUE(SaveFileSet(d, d.Report, dir.Prefix(), "S", true).Ok());
    EXPECT_EQ(ReadFile(dir.path / "S_All.EPS"), goodEps);

    // A missing folder: the first file fails, nothing is written.
    const FileSetResult missing = SaveFileSet(d, d.Report, dir.Prefix() + "nope/", "S", true);
    EXPECT_FALSE(missing.Ok());
    EXPECT_TRUE(missing.Written.empty());
    EXPECT_NE(missing.Error().find("nope/S.txt"), std::string::npos);
    // (A read-only folder: SaveFaults.ReadOnlyFolder.)
}

TEST(FileSet, SkippedPreviewsStillSaveDocuments)
{
    static Drawing d;
    Entries e = InitialEntries();
    e.PanelWidth.SetValue(3000);
    e.PanelHeight.SetValue(3000);
    e.BorderX.SetValue(1000);
    e.BorderY.SetValue(1000);
    e.GrooveSets.SetValue(1);
    e.MinCycleWidth.SetValue(3000);
    e.MaxCycleWidth.SetValue(3000);
    // 3000 inches of panel and two borders of 1000 make 5000 inches, at 100 pixels per inch 500000
    // a side. One layer at one bit per pixel would need about 31 GB.
    const DesignParameters p = DrawDesign(d, e, '.'); // 500000 x 500000 pixels
    EXPECT_TRUE(d.PreviewsSkipped());
    EXPECT_NE(d.PreviewError.find("500000 x 500000"), std::string::npos);
    TempDir dir;
    const FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "Big", p.ThreeLayers);
    ASSERT_TRUE(r.Ok()) << r.Error();
    // One skipped preview per layer. A skipped preview is no failure: Ok() holds, and the report
    // and four documents are written.
    EXPECT_EQ(r.Skipped.size(), 3u);
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"Big.txt", "Big_All.EPS", "Big_L1.EPS", "Big_L2.EPS", "Big_L3.EPS"}));
    EXPECT_GT(fs::file_size(dir.path / "Big_All.EPS"), 1000u);
}

TEST(ShowMaterial, ErasesGroovesInsideTheMaterial)
{
    static Drawing d;
    const DesignParameters p = DrawDesign(d, InitialEntries(), '.');
    ShowMaterial(d, p);
    for (const Raster& r : d.Image) {
        // Inside the frame everything is white; the frame itself is black.
        for (int y = 101; y < 2499; y += 7)
            for (int x = 101; x < 2499; x += 13) ASSERT_FALSE(r.Pixel(x, y)) << x << "," << y;
        // The 1 inch border puts the frame's left and top edges at pixel 100. The 24 inch panel
        // ends at 2500, so its last column is 2499.
        EXPECT_TRUE(r.Pixel(100, 500));
        EXPECT_TRUE(r.Pixel(1000, 100));
        EXPECT_TRUE(r.Pixel(2499, 700));
    }
    const uint64_t n = d.Image[0].CountBlack();
    // A second call must change nothing: the frame is drawn over itself.
    ShowMaterial(d, p);
    EXPECT_EQ(d.Image[0].CountBlack(), n);
    DrawDesign(d, InitialEntries(), '.');
    // Layer 1 has a groove centred on the panel's bottom edge, at row 2500; its upper part reaches
    // row 2498, inside the frame, where ShowMaterial leaves white.
    EXPECT_TRUE(d.Image[0].Pixel(1300, 2500 - 1 - 1)); // a groove at the bottom edge is back
}

TEST(FileSet, ASavedSetIsOneDesign)
{
    // An earlier save in other settings, then this one: what this save's set
    // would hold in those settings goes; files of other names stay.
    struct Case {
        const char* name;
        bool threeBefore, threeNow;
        FileSetOptions before, now;
        // Compared as a whole vector with Removed, so the order within each list matters.
        std::vector<std::string> removed; // suffixes
    };
    // Adds to the default BMP and EPS, while vectorsOnly starts from no format at all.
    FileSetOptions all;
    all.Formats.Set("svg", true);
    all.Formats.Set("dxf", true);
    FileSetOptions vectorsOnly;
    vectorsOnly.Formats = FormatSet::None();
    vectorsOnly.Formats.Set("svg", true);
    const Case cases[] = {
        {"three layers, then two", true, false, {}, {}, {"_L3.BMP", "_L3.EPS"}},
        {"all formats, then the default", true, true, all, {}, {"_L1.svg", "_L2.svg", "_L3.svg", "_All.svg",
                                                               "_L1.dxf", "_L2.dxf", "_L3.dxf", "_All.dxf"}},
        {"default, then SVG only", true, false, {}, vectorsOnly,
         {"_L1.BMP", "_L2.BMP", "_All.EPS", "_L1.EPS", "_L2.EPS", "_L3.BMP", "_L3.EPS"}},
        {"same settings again", false, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // One Drawing serves all cases, so each also draws over what the case before left.
        static Drawing d;
        TempDir dir;
        Entries e = InitialEntries();
        e.GrooveSets.SetValue(4);
        e.ThreeLayers = c.threeBefore;
        DesignParameters p = DrawDesign(d, e, '.');
        ASSERT_TRUE(SaveFileSet(d, d.Report, dir.Prefix(), "S", p.ThreeLayers, c.before).Ok());
        // Near misses: the same stem with another ending, another stem, and a name that differs
        // from S_L3.EPS only in case. The last needs a folder that tells case apart.
        for (const char* other : {"S_notes.txt", "T_L3.EPS", "S_L3.eps"}) testutil::WriteFile(dir.path / other, "x");
        e.ThreeLayers = c.threeNow;
        p = DrawDesign(d, e, '.');
        const FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "S", p.ThreeLayers, c.now);
        ASSERT_TRUE(r.Ok()) << c.name << ": " << r.Error();
        std::vector<std::string> removed;
        // Cuts the folder prefix and the one letter "S", leaving a suffix such as "_L3.BMP".
        for (const std::string& n : r.Removed) removed.push_back(n.substr(dir.Prefix().size() + 1));
        EXPECT_EQ(removed, c.removed) << c.name;
        for (const std::string& s : c.removed) EXPECT_FALSE(fs::exists(dir.path / ("S" + s))) << c.name << " " << s;
        for (const std::string& n : r.Written) EXPECT_TRUE(fs::exists(n)) << c.name;
        for (const char* other : {"S_notes.txt", "T_L3.EPS", "S_L3.eps"})
            EXPECT_TRUE(fs::exists(dir.path / other)) << c.name << " " << other;
    }
}

TEST(FileSet, AFailedSaveRemovesNothingAndSkippedPreviewsGo)
{
    static Drawing d;
    TempDir dir;
    DesignParameters p = DrawDesign(d, InitialEntries(), '.');
    ASSERT_TRUE(SaveFileSet(d, d.Report, dir.Prefix(), "S", p.ThreeLayers).Ok());
    // Two layers, but the save fails at a document: layer 3's files stay.
    Entries e = InitialEntries();
    e.ThreeLayers = false;
    p = DrawDesign(d, e, '.');
    // The file must go first, as a folder cannot take a name in use. Both layer settings write
    // S_L2.EPS, so the two-layer save is sure to meet the folder.
    fs::remove(dir.path / "S_L2.EPS");
    fs::create_directory(dir.path / "S_L2.EPS");
    FileSetResult r = SaveFileSet(d, d.Report, dir.Prefix(), "S", p.ThreeLayers);
    ASSERT_FALSE(r.Ok());
    EXPECT_TRUE(r.Removed.empty());
    EXPECT_TRUE(fs::exists(dir.path / "S_L3.EPS"));
    EXPECT_TRUE(fs::exists(dir.path / "S_L3.BMP"));
    fs::remove(dir.path / "S_L2.EPS");

    // Previews that could not be had: the earlier previews of the set go.
    e = InitialEntries();
    e.PanelWidth.SetValue(3000);
    e.PanelHeight.SetValue(3000);
    e.BorderX.SetValue(1000);
    e.BorderY.SetValue(1000);
    e.GrooveSets.SetValue(1);
    e.MinCycleWidth.SetValue(3000);
    e.MaxCycleWidth.SetValue(3000);
    p = DrawDesign(d, e, '.');
    ASSERT_TRUE(d.PreviewsSkipped());
    r = SaveFileSet(d, d.Report, dir.Prefix(), "S", p.ThreeLayers);
    ASSERT_TRUE(r.Ok()) << r.Error();
    // The three BMP files of the first save. The entries were reset, so there are three layers
    // again and S_L3.EPS is rewritten, not removed.
    EXPECT_EQ(r.Removed.size(), 3u);
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"S.txt", "S_All.EPS", "S_L1.EPS", "S_L2.EPS", "S_L3.EPS"}));
}
