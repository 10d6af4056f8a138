/*
 * Stores a black-and-white page as packed bits, draws lines, rectangles and flood fills on it, and
 * reduces it to grey for display. Resize must give the raster its pixels first; MoveTo and LineTo
 * then share the pen position, while Rectangle and the flood fill share the brush colour. Sloped
 * lines go pixel by pixel through SetPixel, but horizontal lines and filled areas go through
 * FillSpan, which writes whole words. Both downsamplers only choose the columns and rows behind
 * each output pixel and leave the counting to GreyOfSpans.
 */
#include "engine/Raster.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace grovanta {

namespace {

// Bits of a row are stored byte-wise MSB first; for word arithmetic a word
// is read big-endian so that pixel x of the word is bit 63 - x % 64.
inline uint64_t Load(const uint64_t* w) { return __builtin_bswap64(*w); }
// Swapping back keeps the bytes in row order in memory, which Row() hands out and the byte-wise
// counting in GreyOfSpans relies on.
inline void Store(uint64_t* w, uint64_t v) { *w = __builtin_bswap64(v); }
// Pixel 70 is the seventh pixel of its word: 70 & 63 = 6, so its bit is 63 - 6 = 57.
inline uint64_t Bit(int x) { return uint64_t{1} << (63 - (x & 63)); }

} // namespace

// The pixels come from calloc in Resize, so they must go back through free, not delete.
void Raster::FreeBits::operator()(uint64_t* p) const { std::free(p); }

// Takes over size and pixels only; the pen position and brush colour of this raster stay as they
// were.
bool Raster::CopyFrom(const Raster& other)
{
    if (!Resize(other.FWidth, other.FHeight)) return false;
    if (FBits) std::memcpy(FBits.get(), other.FBits.get(), FStrideWords * 8 * size_t(FHeight));
    return true;
}

bool Raster::Resize(int width, int height)
{
    // Reusing the buffer keeps its address and cannot fail, but the old drawing must be wiped
    // because callers expect a white raster.
    if (FBits && width == FWidth && height == FHeight) { // a redraw of the same page: reuse the pixels
        std::memset(FBits.get(), 0, FStrideWords * 8 * size_t(FHeight));
        FError.clear();
        return true;
    }
    // The old buffer is released before a new one is requested, so the two never exist together.
    // Clearing the size as well means that each failing return below leaves a consistent 0 x 0
    // raster.
    FBits.reset();
    FWidth = FHeight = 0;
    FStrideWords = 0;
    FError.clear();
    // A zero side gives a valid empty raster without a buffer, which is why other methods test the
    // size or FBits before touching pixels.
    if (width <= 0 || height <= 0) return width >= 0 && height >= 0;
    // Widened before multiplying: 70000 x 70000 is 4.9 billion, too much for an int but exact in
    // 64 bits.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels > kMaxPixels) {
        FError = "the preview of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels exceeds the limit of 2^32 pixels per layer";
        return false;
    }
    // Rounded up to whole words: 65 pixels take (65 + 63) / 64 = 2 words. The unused bits at the
    // end of a row must stay clear, since CountBlack counts whole words.
    const size_t stride = (size_t(width) + 63) / 64;
    // calloc returns zeroed memory, and a clear bit is white, so no separate painting is needed.
    void* p = std::calloc(stride * size_t(height), 8);
    if (p == nullptr) {
        FError = "memory for the preview of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels could not be had";
        return false;
    }
    FBits.reset(static_cast<uint64_t*>(p));
    FWidth = width;
    FHeight = height;
    FStrideWords = stride;
    return true;
}

bool Raster::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return false;
    return (Load(FBits.get() + size_t(y) * FStrideWords + (x >> 6)) & Bit(x)) != 0;
}

void Raster::SetPixel(int x, int y, bool black)
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    uint64_t* w = RowWords(y) + (x >> 6);
    const uint64_t v = Load(w);
    Store(w, black ? (v | Bit(x)) : (v & ~Bit(x)));
}

uint64_t Raster::CountBlack() const
{
    uint64_t n = 0;
    // The number of set bits does not depend on byte order, so the words are counted without Load.
    for (size_t i = 0; i < FStrideWords * size_t(FHeight); ++i) n += __builtin_popcountll(FBits.get()[i]);
    return n;
}

void Raster::MoveTo(int x, int y)
{
    FPenX = x;
    FPenY = y;
}

// The pen moves to the new end even if nothing of the line is visible. Since the end pixel is left
// out, a chain of lines paints each joint as the start of the next line, and a line of zero length
// paints nothing.
void Raster::LineTo(int x, int y)
{
    const int sx = FPenX, sy = FPenY;
    FPenX = x;
    FPenY = y;
    if (FWidth == 0 || FHeight == 0 || (sx == x && sy == y)) return;

    if (sx >= 0 && sy >= 0 && x >= 0 && y >= 0 && sx < FWidth && x < FWidth && sy < FHeight && y < FHeight) {
        Bresenham(sx, sy, x, y, false);
        return;
    }
    // Clip the segment to the raster (pixel centres at integers, so the
    // raster spans -0.5 .. W - 0.5) before stepping, so that ends millions
    // of pixels away cost nothing.
    const double x0 = sx, y0 = sy, dx = double(x) - sx, dy = double(y) - sy;
    // The visible part of the line is t0..t1, as fractions of its length. Each of the four edges
    // raises t0 where the line enters or lowers t1 where it leaves; once they cross, nothing is
    // visible.
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) { // p t <= q
        // The line runs parallel to this edge, so it lies wholly on one side of it and q alone
        // decides.
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
        return true;
    };
    if (!clip(-dx, x0 + 0.5) || !clip(dx, FWidth - 0.5 - x0) || !clip(-dy, y0 + 0.5) ||
        !clip(dy, FHeight - 0.5 - y0))
        return;
    // Raster edges lie at half pixels and line ends at whole ones, so t1 falls below 1 just when
    // the true end is outside. The last visible pixel then belongs to the line and has to be
    // painted.
    const bool clippedEnd = t1 < 1;
    // An end that was not clipped keeps its exact integer position instead of going through the
    // rounding.
    long ax = t0 > 0 ? std::lround(x0 + t0 * dx) : sx;
    long ay = t0 > 0 ? std::lround(y0 + t0 * dy) : sy;
    long bx = clippedEnd ? std::lround(x0 + t1 * dx) : x;
    long by = clippedEnd ? std::lround(y0 + t1 * dy) : y;
    // Rounding can land one pixel outside. A level line from x = -50 to 50 enters at -0.5, which
    // lround takes to -1; the clamp brings it back to column 0. Bresenham needs this, as its
    // FillSpan path checks no bounds.
    ax = std::clamp<long>(ax, 0, FWidth - 1);
    ay = std::clamp<long>(ay, 0, FHeight - 1);
    if (clippedEnd) {
        bx = std::clamp<long>(bx, 0, FWidth - 1);
        by = std::clamp<long>(by, 0, FHeight - 1);
    }

    Bresenham(int(ax), int(ay), int(bx), int(by), clippedEnd);
}

// From a to b, both inside; b itself only when asked (the true end of a
// clipped line lies beyond it).
void Raster::Bresenham(int ax, int ay, int bx, int by, bool includeEnd)
{
    const long ddx = std::labs(bx - ax), ddy = std::labs(by - ay);
    const int stepX = bx > ax ? 1 : -1, stepY = by > ay ? 1 : -1;
    // The pixels to paint, counted along the longer axis. It can be 1 with a equal to b, when
    // clipping leaves a single pixel.
    long n = std::max(ddx, ddy) + (includeEnd ? 1 : 0);
    long cx = ax, cy = ay;
    if (ddy == 0 && n > 0) { // horizontal: whole spans at once
        // The last pixel painted, in the direction of travel: from 5 to 2 without the end, n is 3
        // and last is 5 - 2 = 3, so the span is 3..5. FillSpan wants its ends in ascending order.
        const long last = ax + stepX * (n - 1);
        FillSpan(int(cy), int(std::min<long>(ax, last)), int(std::max<long>(ax, last)), true);
        return;
    }
    if (ddx >= ddy) {
        // err holds the scaled distance from the ideal line, and a tie stays on the current row.
        // From (0, 0) to (4, 2) it starts at 0 and paints (0, 0), (1, 0), (2, 1), (3, 1). Because
        // of the tie rule, the same line drawn backwards can touch other pixels.
        long err = 2 * ddy - ddx;
        for (; n > 0; --n) {
            SetPixel(int(cx), int(cy), true);
            if (err > 0) {
                cy += stepY;
                err -= 2 * ddx;
            }
            err += 2 * ddy;
            cx += stepX;
        }
    } else {
        // The same stepping with the axes exchanged, for lines steeper than 45 degrees.
        long err = 2 * ddx - ddy;
        for (; n > 0; --n) {
            SetPixel(int(cx), int(cy), true);
            if (err > 0) {
                cx += stepX;
                err -= 2 * ddy;
            }
            err += 2 * ddx;
            cy += stepY;
        }
    }
}

// Does no clipping: callers must pass a row and columns inside the raster with x0 <= x1, or it
// writes outside the row.
void Raster::FillSpan(int y, int x0, int x1, bool black)
{
    uint64_t* row = RowWords(y);
    int w0 = x0 >> 6, w1 = x1 >> 6;
    // The head mask keeps x0 and everything right of it, the tail mask x1 and everything left of
    // it. For x1 = 70 the shift is 57, which leaves the top 7 bits, pixels 64..70. Both shifts
    // stay within 0..63.
    const uint64_t headMask = ~uint64_t{0} >> (x0 & 63);
    const uint64_t tailMask = ~uint64_t{0} << (63 - (x1 & 63));
    auto apply = [&](uint64_t* w, uint64_t mask) { Store(w, black ? (Load(w) | mask) : (Load(w) & ~mask)); };
    // Both ends in one word: only the overlap of the masks may change, or pixels outside the span
    // would be painted.
    if (w0 == w1) {
        apply(row + w0, headMask & tailMask);
        return;
    }
    apply(row + w0, headMask);
    // Words of all ones or all zeros read the same in either byte order, so memset can write them
    // directly.
    if (w1 > w0 + 1) std::memset(row + w0 + 1, black ? 0xff : 0x00, size_t(w1 - w0 - 1) * 8);
    apply(row + w1, tailMask);
}

// Expects x to be white. The lowest set bit left of x is the nearest black pixel, and the run
// starts one to its right: with black at 10 and x = 20, ctz gives 53 and the result is 63 - 53 + 1
// = 11.
int Raster::WhiteRunLeft(int y, int x) const
{
    const uint64_t* row = FBits.get() + size_t(y) * FStrideWords;
    int wi = x >> 6;
    // Black bits at or left of x within the word.
    uint64_t v = Load(row + wi) & (~uint64_t{0} << (63 - (x & 63)));
    while (v == 0) {
        if (wi == 0) return 0;
        v = Load(row + --wi);
    }
    return wi * 64 + 63 - __builtin_ctzll(v) + 1;
}

int Raster::WhiteRunRight(int y, int x) const
{
    const uint64_t* row = FBits.get() + size_t(y) * FStrideWords;
    const int lastWord = int(FStrideWords) - 1;
    int wi = x >> 6;
    uint64_t v = Load(row + wi) & (~uint64_t{0} >> (x & 63));
    while (v == 0) {
        // The clear padding bits look white, so a run reaching the right edge is cut back to the
        // last real column.
        if (wi == lastWord) return FWidth - 1;
        v = Load(row + ++wi);
    }
    return std::min(FWidth - 1, wi * 64 + __builtin_clzll(v) - 1);
}

int Raster::NextWhite(int y, int x, int limit) const
{
    const uint64_t* row = FBits.get() + size_t(y) * FStrideWords;
    while (x <= limit) {
        const int wi = x >> 6;
        // Inverting turns white pixels into set bits, so the leading zero count finds the first
        // one. Padding bits count as white here too, hence the comparison with limit, which must
        // lie inside the raster.
        uint64_t white = ~Load(row + wi) & (~uint64_t{0} >> (x & 63));
        if (white != 0) {
            const int found = wi * 64 + __builtin_clzll(white);
            return found <= limit ? found : limit + 1;
        }
        x = (wi + 1) * 64;
    }
    return limit + 1;
}

void Raster::FloodFillWhite(int x, int y)
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight || Pixel(x, y)) return;
    const bool paint = FBrushBlack;
    if (!paint) return; // white on white changes nothing
    // Scanline fill: each popped seed grows to its whole white run, which is
    // painted at once; the rows above and below get one seed per white run
    // under it.
    struct Seed {
        int x, y;
    };
    // A stack on the heap rather than recursion, so the size of the area does not strain the call
    // stack.
    std::vector<Seed> stack;
    stack.push_back({x, y});
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        // Several seeds can lie in the same run, for example one from above and one from below;
        // the first to be popped paints it and the rest are dropped here. Each seed that passes
        // paints at least one pixel, so the loop ends.
        if (Pixel(s.x, s.y)) continue;
        const int l = WhiteRunLeft(s.y, s.x);
        const int r = WhiteRunRight(s.y, s.x);
        FillSpan(s.y, l, r, true);
        for (int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= FHeight) continue;
            // Only columns l..r are searched, since a diagonal neighbour is not connected. With
            // the run 10..20 and black at 14..15 in the next row, the seeds are 10 and 16.
            int cx = NextWhite(ny, l, r);
            while (cx <= r) {
                stack.push_back({cx, ny});
                const int end = WhiteRunRight(ny, cx);
                cx = NextWhite(ny, end + 1, r);
            }
        }
    }
}

void Raster::Rectangle(int x1, int y1, int x2, int y2)
{
    // The larger coordinates are exclusive: corners (0, 0) and (10, 5) cover columns 0..9 and rows
    // 0..4.
    const int l = std::min(x1, x2), r = std::max(x1, x2) - 1;
    const int t = std::min(y1, y2), b = std::max(y1, y2) - 1;
    if (r < l || b < t || FWidth == 0 || FHeight == 0) return;
    const int cl = std::max(l, 0), cr = std::min(r, FWidth - 1);
    const int ct = std::max(t, 0), cb = std::min(b, FHeight - 1);
    if (cl > cr || ct > cb) return;
    for (int y = ct; y <= cb; ++y) {
        // Compared with the unclipped rows, so an outline beyond the raster is not drawn along the
        // raster's edge instead. The side lines below follow the same rule.
        if (y == t || y == b) {
            FillSpan(y, cl, cr, true);
            continue;
        }
        if (cl <= cr) FillSpan(y, cl, cr, FBrushBlack);
        // The sides come after the brush span, which covers the full width and would otherwise
        // overwrite them.
        if (l == cl) SetPixel(l, y, true);
        if (r == cr) SetPixel(r, y, true);
    }
}

namespace {

// The grey of each output pixel from the raster pixels in its columns
// [xa, xb) and rows rows(oy) = [ya, yb); pixels outside the raster count
// as white.
template <class RowSpan>
void GreyOfSpans(const Raster& r, const std::vector<int64_t>& xa, const std::vector<int64_t>& xb, RowSpan rows,
                 int outH, uint8_t* out, size_t outStride)
{
    // Bits set in each byte value (no popcount instruction is assumed).
    static constexpr auto kOnes = [] {
        std::array<uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[size_t(v)] = uint8_t((v & 1) + ((v >> 1) & 1) + ((v >> 2) & 1) + ((v >> 3) & 1) +
                                                            ((v >> 4) & 1) + ((v >> 5) & 1) + ((v >> 6) & 1) + (v >> 7));
        return t;
    }();
    const int64_t W = r.Width(), H = r.Height();
    const size_t outW = xa.size();
    // Black pixels left of each byte of a row: a span's count is then two
    // look-ups, whatever its length.
    std::vector<uint32_t> before(size_t(W / 8) + 2);
    std::vector<uint64_t> black(outW);
    for (int oy = 0; oy < outH; ++oy) {
        const auto [ya, yb] = rows(oy);
        std::fill(black.begin(), black.end(), 0);
        for (int64_t y = std::max<int64_t>(ya, 0); y < std::min<int64_t>(yb, H); ++y) {
            const uint8_t* row = r.Row(int(y));
            const size_t bytes = size_t((W + 7) / 8);
            before[0] = 0;
            for (size_t i = 0; i < bytes; ++i) before[i + 1] = before[i] + kOnes[row[i]];
            auto left = [&](int64_t x) { // black pixels in [0, x), 0 <= x <= W
                const size_t i = size_t(x >> 3);
                const int bit = int(x & 7);
                // For x = 11 this takes the count before byte 1 plus the top 3 bits of that byte,
                // mask 0xE0. At a byte boundary row[i] is not read, because for x = W it may lie
                // past the row.
                return bit == 0 ? before[i] : before[i] + kOnes[row[i] & (0xFFu << (8 - bit)) & 0xFFu];
            };
            for (size_t ox = 0; ox < outW; ++ox) {
                const int64_t a = std::max<int64_t>(xa[ox], 0), b = std::min(xb[ox], W);
                if (a < b) black[ox] += left(b) - left(a);
            }
        }
        uint8_t* o = out + size_t(oy) * outStride;
        for (size_t ox = 0; ox < outW; ++ox) {
            // The area includes any part outside the raster, which adds no black and so counts as
            // white. One black pixel in a 2 x 2 box gives 255 - lround(63.75) = 191.
            const double total = double(xb[ox] - xa[ox]) * double(yb - ya);
            o[ox] = uint8_t(255 - std::lround(double(black[ox]) * 255 / total));
        }
    }
}

} // namespace

void DownsampleGray(const Raster& r, int outW, int outH, uint8_t* out, size_t outStride)
{
    if (outW <= 0 || outH <= 0) return;
    const int64_t W = r.Width(), H = r.Height();
    // The raster split into outW x outH spans as evenly as whole pixels allow.
    std::vector<int64_t> xa(outW), xb(outW);
    for (int i = 0; i < outW; ++i) {
        xa[i] = i * W / outW;
        // Ten columns over 4 outputs split into 0..2, 2..5, 5..7 and 7..10, ends excluded. When
        // enlarging, a span could be empty; the minimum of one column repeats pixels and keeps the
        // area above zero.
        xb[i] = std::max(xa[i] + 1, (i + 1) * W / outW);
    }
    GreyOfSpans(
        r, xa, xb,
        [&](int oy) {
            const int64_t ya = oy * H / outH;
            return std::pair<int64_t, int64_t>(ya, std::max(ya + 1, (oy + 1) * H / outH));
        },
        outH, out, outStride);
}

void DownsampleGrayRegion(const Raster& r, double srcX, double srcY, double step, int outW, int outH, uint8_t* out,
                          size_t outStride)
{
    if (outW <= 0 || outH <= 0) return;
    // Clamped first because converting a double beyond the int64_t range is undefined. floor
    // rather than truncation keeps spans left of the raster in step: -0.5 belongs to column -1,
    // not 0.
    auto bound = [](double v) { return int64_t(std::floor(std::clamp(v, -4e15, 4e15))); };
    std::vector<int64_t> xa(outW), xb(outW);
    for (int ox = 0; ox < outW; ++ox) {
        xa[ox] = bound(srcX + ox * step);
        // With srcX = 3 and a step of 0.25, outputs 0 to 3 all show column 3 and output 4 moves on
        // to column 4.
        xb[ox] = std::max(xa[ox] + 1, bound(srcX + (ox + 1) * step));
    }
    GreyOfSpans(
        r, xa, xb,
        [&](int oy) {
            const int64_t ya = bound(srcY + oy * step);
            return std::pair<int64_t, int64_t>(ya, std::max(ya + 1, bound(srcY + (oy + 1) * step)));
        },
        outH, out, outStride);
}

} // namespace grovanta
