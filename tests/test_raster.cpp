#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "writers/BmpWriter.h"
#include "engine/Raster.h"

using namespace grovanta;

namespace fs = std::filesystem;

TEST(Raster, LinesExcludeTheEndAndClipFarEnds)
{
    Raster r;
    ASSERT_TRUE(r.Resize(10, 5));
    r.MoveTo(0, 0);
    r.LineTo(5, 0);
    EXPECT_TRUE(r.Pixel(4, 0));
    EXPECT_FALSE(r.Pixel(5, 0)); // end pixel excluded
    r.LineTo(5, 4);
    EXPECT_TRUE(r.Pixel(5, 0));
    EXPECT_FALSE(r.Pixel(5, 4));
    EXPECT_EQ(r.PenX(), 5);
    // Ends millions of pixels away: only the visible part is drawn, at once.
    Raster big;
    ASSERT_TRUE(big.Resize(100, 100));
    big.MoveTo(-2000000000, 50);
    big.LineTo(2000000000, 50);
    EXPECT_EQ(big.CountBlack(), 100u);
    big.MoveTo(50, -2147483647);
    big.LineTo(50, 2147483647);
    EXPECT_EQ(big.CountBlack(), 199u);
    big.MoveTo(-500, -500);
    big.LineTo(-400, 900); // entirely outside
    EXPECT_EQ(big.CountBlack(), 199u);
    EXPECT_EQ(big.PenX(), -400);
    // A diagonal from inside to far outside stays one pixel wide and connected.
    Raster d;
    ASSERT_TRUE(d.Resize(50, 50));
    d.MoveTo(0, 0);
    d.LineTo(1000000, 1000000);
    EXPECT_EQ(d.CountBlack(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(d.Pixel(i, i));
}

TEST(Raster, FloodFillIsFourConnectedAndBounded)
{
    Raster r;
    ASSERT_TRUE(r.Resize(130, 20)); // spans cross 64-pixel words
    // A diagonal wall: the fill must not leak through its corners.
    r.MoveTo(0, 19);
    for (int i = 0; i < 20; ++i) r.SetPixel(60 + i, i, true);
    r.SetBrushBlack(true);
    r.FloodFillWhite(0, 0);
    EXPECT_TRUE(r.Pixel(59, 0));
    EXPECT_FALSE(r.Pixel(61, 0));
    EXPECT_FALSE(r.Pixel(129, 19));
    EXPECT_TRUE(r.Pixel(78, 19));
    EXPECT_FALSE(r.Pixel(80, 19));
    const uint64_t count = r.CountBlack();
    EXPECT_EQ(count, uint64_t(60 * 20 + (19 * 20) / 2 + 20)); // triangle left of the wall, and the wall
    r.FloodFillWhite(10, 10); // seed already black: nothing
    r.FloodFillWhite(-1, 3);  // outside: nothing
    r.FloodFillWhite(130, 3);
    EXPECT_EQ(r.CountBlack(), count);
    // The bits beyond the last column stay clear.
    r.FloodFillWhite(129, 0);
    EXPECT_EQ(r.CountBlack(), 130u * 20u);
    EXPECT_EQ(r.Row(0)[16] & 0x3f, 0);
}

TEST(Raster, RectangleFramesAndPaintsWithTheBrush)
{
    Raster r;
    ASSERT_TRUE(r.Resize(20, 20));
    r.SetBrushBlack(true);
    r.FloodFillWhite(0, 0); // all black
    r.SetBrushBlack(false);
    r.Rectangle(15, 14, 2, 3); // corners in any order
    EXPECT_TRUE(r.Pixel(2, 3));
    EXPECT_TRUE(r.Pixel(14, 13));
    EXPECT_FALSE(r.Pixel(3, 4));
    EXPECT_FALSE(r.Pixel(13, 12));
    EXPECT_TRUE(r.Pixel(15, 14)); // outside the frame stays as it was
    const uint64_t n = r.CountBlack();
    r.Rectangle(2, 3, 15, 14);
    EXPECT_EQ(r.CountBlack(), n);
    r.Rectangle(-100, -100, 1000, 1000); // clipped: frame outside, inside white
    EXPECT_EQ(r.CountBlack(), 0u);
}

TEST(Raster, LimitAndAllocationFailure)
{
    Raster r;
    EXPECT_FALSE(r.Resize(500000, 500000));
    EXPECT_NE(r.Error().find("2^32"), std::string::npos);
    EXPECT_EQ(r.Width(), 0);
    EXPECT_TRUE(r.Resize(0, 0));
    r.MoveTo(0, 0);
    r.LineTo(5, 5); // a 0 x 0 raster ignores drawing
    r.FloodFillWhite(0, 0);
    r.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(r.CountBlack(), 0u);
}

TEST(Raster, BmpFile)
{
    Raster r;
    ASSERT_TRUE(r.Resize(33, 2)); // rows of 8 bytes in the file
    r.SetPixel(0, 0, true);       // top-left
    r.SetPixel(32, 1, true);      // bottom-right
    const fs::path f = fs::temp_directory_path() / ("grovanta_bmp_" + std::to_string(::getpid()) + ".BMP");
    const Status saved = SaveRasterBmp(r, f.string());
    ASSERT_TRUE(saved) << saved.Error();
    std::string b;
    {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        b = ss.str();
    } // closed before it is removed: Windows removes no open file
    fs::remove(f);
    ASSERT_EQ(b.size(), 62u + 2 * 8);
    auto u32 = [&](int at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                                    uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24; };
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 78u);
    EXPECT_EQ(u32(10), 62u);
    EXPECT_EQ(u32(18), 33u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(uint8_t(b[28]), 1); // bits per pixel
    // 100 pixels per inch, as the previews are drawn: 3937 per metre.
    EXPECT_EQ(u32(38), 3937u);
    EXPECT_EQ(u32(42), 3937u);
    EXPECT_EQ(u32(54), 0x00ffffffu); // index 0 white
    EXPECT_EQ(u32(58), 0u);          // index 1 black
    // Bottom row first: pixel 32 of row 1, then pixel 0 of row 0.
    EXPECT_EQ(uint8_t(b[62 + 4]), 0x80);
    EXPECT_EQ(uint8_t(b[62 + 0]), 0x00);
    EXPECT_EQ(uint8_t(b[70]), 0x80);
}

TEST(Raster, DownsampledGrey)
{
    Raster r;
    ASSERT_TRUE(r.Resize(4, 4));
    r.SetPixel(0, 0, true);
    r.SetPixel(1, 0, true);
    r.SetPixel(0, 1, true);
    r.SetPixel(1, 1, true);
    uint8_t out[4];
    DownsampleGray(r, 2, 2, out, 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[3], 255);
    // Rows apart by a stride wider than the picture (as in a QImage): the
    // padding stays as it was.
    uint8_t padded[8];
    std::fill(std::begin(padded), std::end(padded), 7);
    DownsampleGray(r, 2, 2, padded, 4);
    EXPECT_EQ(padded[0], 0);
    EXPECT_EQ(padded[2], 7);
    EXPECT_EQ(padded[4], 255);
    EXPECT_EQ(padded[7], 7);
}

TEST(Raster, GreyOfAnyPartAtAnyStep)
{
    // Against counting pixel by pixel: views zoomed out and in, origins off
    // the raster, spans that start and end inside bytes.
    Raster r;
    ASSERT_TRUE(r.Resize(77, 41));
    uint32_t s = 12345;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
            s = s * 1103515245u + 12345u;
            r.SetPixel(x, y, (s >> 16) % 3 == 0);
        }
    const struct {
        double x, y, step;
        int w, h;
    } views[] = {{0, 0, 1, 77, 41}, {0, 0, 3.7, 21, 12}, {-5.5, -3.25, 2.5, 40, 20},
                 {10.3, 7.9, 0.25, 50, 30}, {70, 35, 1.5, 10, 10}, {0, 0, 13, 7, 4}};
    for (const auto& v : views) {
        std::vector<uint8_t> got(size_t(v.w) * v.h);
        DownsampleGrayRegion(r, v.x, v.y, v.step, v.w, v.h, got.data(), size_t(v.w));
        for (int oy = 0; oy < v.h; ++oy)
            for (int ox = 0; ox < v.w; ++ox) {
                const long x0 = long(std::floor(v.x + ox * v.step)), y0 = long(std::floor(v.y + oy * v.step));
                const long x1 = std::max(x0 + 1, long(std::floor(v.x + (ox + 1) * v.step)));
                const long y1 = std::max(y0 + 1, long(std::floor(v.y + (oy + 1) * v.step)));
                long black = 0;
                for (long y = y0; y < y1; ++y)
                    for (long x = x0; x < x1; ++x) black += r.Pixel(int(x), int(y));
                const int want = 255 - int(std::lround(black * 255.0 / double((x1 - x0) * (y1 - y0))));
                ASSERT_EQ(got[size_t(oy) * v.w + ox], want) << v.step << " at " << ox << "," << oy;
            }
    }
}
