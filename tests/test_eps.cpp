/*
 * Builds small EPS documents call by call and compares their finished lines, the line still being
 * filled and the saved bytes with literal text. Tokens collect in a pending line, which becomes a
 * finished one when the next token would take it past 80 characters, or when a comment, a path end
 * or a flush follows. The constructor alone produces 14 header lines, so the tests look for the
 * first line of their own at index 14.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "writers/EpsDocument.h"
#include "base/ExtMath.h"
#include "base/Portable.h"
#include "tests/TestUtil.h"

using namespace grovanta;

namespace fs = std::filesystem;

using testutil::ReadFile;

TEST(EPSFile, HeaderInchAndMillimetre)
{
    EpsDocument inch(0, 0, 25, 25, 72, 72);
    auto l = inch.Lines();
    ASSERT_EQ(l.size(), 14u);
    EXPECT_EQ(l[0], "%!PS-Adobe-3.0 EPSF-3.0");
    EXPECT_EQ(l[1], "%%Creator: Zanthrop");
    EXPECT_EQ(l[2], "%%BoundingBox:  0.000   0.000   1800.000   1800.000  ");
    EXPECT_EQ(l[3], " 72.000000000    72.000000000  scale ");
    EXPECT_EQ(l[4], "0.6 setlinewidth");
    EXPECT_EQ(l[11], "/RJ {stringwidth pop neg 0 RM} def");
    EXPECT_EQ(l[13], " 0.000  0.000  25.000  25.000 rectclip ");
    EpsDocument mm(0, 0, 520, 520, kPointsPerMM, kPointsPerMM);
    l = mm.Lines();
    EXPECT_EQ(l[2], "%%BoundingBox:  0.000   0.000   1474.016   1474.016  ");
    EXPECT_EQ(l[3], " 2.834645669    2.834645669  scale ");
    EXPECT_EQ(l[13], " 0.000  0.000  520.000  520.000 rectclip ");
}

TEST(EPSFile, RegistrationMarkAndOutlineLines)
{
    EpsDocument d(0, 0, 25, 25, 72, 72);
    d.Comment(" Registration Landmark : Vertex is at (0,0)");
    d.NewPath();
    d.MoveToInt(0, 0);
    d.Arc(0, 0, 0.1L, 0, 90);
    d.EndPath(true);
    d.NewPath();
    d.MoveTo(1, 1);
    d.RLineTo(24, 0);
    d.RLineTo(0, 24);
    d.RLineTo(-24, 0);
    d.RLineTo(0, -24);
    d.EndPath(true);
    auto l = d.Lines();
    ASSERT_EQ(l.size(), 14u + 5 + 5);
    EXPECT_EQ(l[14], "% Registration Landmark : Vertex is at (0,0)");
    EXPECT_EQ(l[15], "newpath");
    EXPECT_EQ(l[16], "     0      0 M  0.000  0.000  0.100  0.000  90.000 arc ");
    EXPECT_EQ(l[16].size(), 56u);
    EXPECT_EQ(l[17], "closepath");
    EXPECT_EQ(l[18], "stroke");
    EXPECT_EQ(l[20], " 1.000  1.000 M  24.000  0.000 RL  0.000  24.000 RL  -24.000  0.000 RL ");
    // The fourth RLineTo token has 19 characters; 71 + 19 = 90 would pass the limit of 80, so it
    // starts the next line.
    EXPECT_EQ(l[20].size(), 71u);
    EXPECT_EQ(l[21], " 0.000  -24.000 RL ");
    EXPECT_EQ(l[22], "closepath");
}

TEST(EPSFile, WrapsAtEightyWithoutSplittingTokens)
{
    EpsDocument d(0, 0, 1, 1, 1, 1);
    d.AppendToken(std::string(40, 'a'));
    d.AppendToken(std::string(40, 'b')); // exactly 80: stays
    d.AppendToken("c");                  // 81: new line
    d.AppendToken(std::string(90, 'd')); // longer than 80: alone
    d.FlushLine();
    auto l = d.Lines();
    ASSERT_EQ(l.size(), 17u);
    EXPECT_EQ(l[14].size(), 80u);
    EXPECT_EQ(l[15], "c");
    EXPECT_EQ(l[16].size(), 90u);
}

TEST(EPSFile, PathStatesAndComments)
{
    EpsDocument d(0, 0, 1, 1, 1, 1);
    d.LineTo(1, 2);
    d.EndPath(true); // nothing open: nothing happens, the token stays pending
    EXPECT_EQ(d.Lines().size(), 14u);
    EXPECT_EQ(d.PendingLine(), " 1.000  2.000 L ");
    // Even an empty comment first finishes the pending line, so the token keeps its place ahead of
    // the "%".
    d.Comment("");
    d.NewPath();
    // With false the path is stroked without a closepath line.
    d.EndPath(false);
    auto l = d.Lines();
    ASSERT_EQ(l.size(), 18u);
    EXPECT_EQ(l[14], " 1.000  2.000 L ");
    EXPECT_EQ(l[15], "%");
    EXPECT_EQ(l[16], "newpath");
    EXPECT_EQ(l[17], "stroke");
}

TEST(EPSFile, SaveClosesOpenPathOnceAndWritesCRLF)
{
    testutil::TempDir tmp("grovanta_eps");
    const fs::path dir = tmp.path;
    EpsDocument d(0, 0, 1, 1, 1, 1);
    d.NewPath();
    // 0.0625 is exact in binary and lies midway between 0.062 and 0.063, so this pins the rounding
    // of ties away from zero, for both signs.
    d.MoveTo(0.0625L, -0.0625L);
    // The first save has to close the open path; the second must find it closed and add nothing,
    // or the two files would differ.
    for (const char* name : {"a.eps", "b.eps"}) {
        const Status saved = d.SaveToFile((dir / name).string());
        ASSERT_TRUE(saved) << saved.Error();
    }
    const std::string a = ReadFile(dir / "a.eps");
    EXPECT_EQ(a, ReadFile(dir / "b.eps"));
    EXPECT_NE(a.find("newpath\r\n 0.063  -0.063 M \r\nclosepath\r\nstroke\r\n"), std::string::npos);
    EXPECT_EQ(a.substr(a.size() - 8), "stroke\r\n");
    EXPECT_FALSE(d.PathOpen());
    // Saving into a missing folder fails with the file's name and a reason.
    const Status failed = d.SaveToFile((dir / "missing" / "c.eps").string());
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.Error().find("c.eps"), std::string::npos);
    EXPECT_NE(failed.Error().find("No such file"), std::string::npos);
}

TEST(EPSFile, CommaLocaleKeepsPointsInTokens)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // (Windows names its locales otherwise.)
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "German_Germany.1252") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    EpsDocument d(0, 0, 1, 1, 1, 1);
    d.LineTo(2.5L, -1.25L);
    EXPECT_EQ(d.PendingLine(), " 2.500  -1.250 L ");
    // Entries take a point whatever the locale (the Windows runtime's
    // strtold reads the locale's comma).
    EXPECT_EQ(ParseLongDouble("2.75", nullptr), 2.75L);
    EXPECT_EQ(ParseLongDouble("0.1", nullptr), 0.1L);
    char* end = nullptr;
    const char* text = "-1.5x";
    EXPECT_EQ(ParseLongDouble(text, &end), -1.5L);
    // Parsing stops at the 'x', after the four characters of "-1.5".
    EXPECT_EQ(end, text + 4);
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, saved.c_str());
}
