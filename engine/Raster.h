#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace grovanta {

// A packed 1-bit raster: rows of 64-bit words, pixel x of a row in bit
// (7 - x % 8) of byte x / 8, as in a 1-bit BMP row. A set bit is black. The
// bits right of the last column stay clear.
class Raster {
public:
    Raster() = default;

    // Gives the raster a new size painted white. Returns false (and leaves
    // a 0 x 0 raster) when the pixels cannot be had: beyond kMaxPixels or
    // refused by the allocator; Error() then says why.
    bool Resize(int width, int height);
    static constexpr uint64_t kMaxPixels = uint64_t{1} << 32;
    // Becomes a copy of `other` (false, as Resize, when the pixels cannot be had).
    bool CopyFrom(const Raster& other);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    size_t StrideBytes() const { return FStrideWords * 8; }
    const uint8_t* Row(int y) const { return reinterpret_cast<const uint8_t*>(FBits.get() + size_t(y) * FStrideWords); }
    const std::string& Error() const { return FError; }

    bool Pixel(int x, int y) const; // true = black; outside reads white
    void SetPixel(int x, int y, bool black);
    // Row y from x0 to x1 (inclusive, all within the raster) in one colour.
    void FillSpan(int y, int x0, int x1, bool black);

    // Drawing surface: pen always black, brush black or white.
    void MoveTo(int x, int y);
    void LineTo(int x, int y); // end pixel excluded; clipped to the raster
    void SetBrushBlack(bool black) { FBrushBlack = black; }
    // Paints the white 4-connected area around (x, y) in the brush colour.
    void FloodFillWhite(int x, int y);
    // Outline with the pen, inside with the brush; corners in any order.
    // The right and bottom lines fall one pixel inside the given column and row.
    void Rectangle(int x1, int y1, int x2, int y2);

    int PenX() const { return FPenX; }
    uint64_t CountBlack() const;

private:
    uint64_t* RowWords(int y) { return FBits.get() + size_t(y) * FStrideWords; }
    void Bresenham(int ax, int ay, int bx, int by, bool includeEnd);
    int WhiteRunLeft(int y, int x) const;             // first white x of the run holding x
    int WhiteRunRight(int y, int x) const;            // last white x of the run
    int NextWhite(int y, int x, int limit) const;     // first white >= x, or limit + 1

    struct FreeBits {
        void operator()(uint64_t* p) const;
    };
    std::unique_ptr<uint64_t, FreeBits> FBits;
    int FWidth = 0, FHeight = 0;
    size_t FStrideWords = 0;
    int FPenX = 0, FPenY = 0;
    bool FBrushBlack = false;
    std::string FError;
};

// Box-filtered grey preview (0 black .. 255 white) of outW x outH pixels,
// for display at a reduced size; rows of out are outStride bytes apart.
void DownsampleGray(const Raster& r, int outW, int outH, uint8_t* out, size_t outStride);

// Box-filtered grey of a part of the raster, for a view that zooms: output
// pixel (ox, oy) averages the raster pixels from srcX + ox * step to
// srcX + (ox + 1) * step across (at least one) and the same down; raster
// pixels outside count as white. Below a step of one, each output pixel
// shows the one raster pixel under it (crisp when zoomed in).
void DownsampleGrayRegion(const Raster& r, double srcX, double srcY, double step, int outW, int outH, uint8_t* out,
                          size_t outStride);

} // namespace grovanta
