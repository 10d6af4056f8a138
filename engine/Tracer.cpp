/*
 * Turns the cycles of a groove into a closed outline, kept both as document points and as raster
 * pixels, and paints it. TraceGroove walks the cycle entries rightwards for the upper edge and
 * back for the lower one; TraceCycle splits each into a rise and a fall, which Half samples from
 * the easing tables. WobbleOffset bends the heights along the way. The tracer holds references to
 * the parameters, cycles and tables, so they must outlive it.
 */
#include "engine/Tracer.h"

#include <climits>
#include <cmath>

#include "base/ExtMath.h"

namespace grovanta {

namespace {

constexpr long double kMaxY = 1e6L;

// trunc toward zero; values beyond the 32-bit range saturate instead of
// being undefined.
int32_t TruncToInt32(long double v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0L) return INT32_MAX;
    if (v <= -2147483648.0L) return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

void FillEasingTables(EasingTables& t)
{
    for (int i = 0; i <= 360; ++i) {
        // Degrees to radians: i = 90 gives pi / 2, where the squared sine is 1 and the squared
        // cosine 0.
        const long double angle = ((static_cast<long double>(i) * 2) * kPi) / 360;
        t.SinTable[i] = ExtSin(angle);
        t.CosTable[i] = ExtCos(angle);
        t.SinSqTable[i] = t.SinTable[i] * t.SinTable[i];
        t.CosSqTable[i] = t.CosTable[i] * t.CosTable[i];
    }
}

const EasingTables& SharedEasingTables()
{
    // A local static is initialised once, even when several threads make the first call.
    static const EasingTables tables = [] {
        EasingTables t;
        FillEasingTables(t);
        return t;
    }();
    return tables;
}

int32_t ToPixelX(const DesignParameters& p, double x)
{
    return TruncToInt32(p.PixelsPerUnit * static_cast<long double>(x));
}

// With a border of 1, a height of 10 and 100 pixels per unit, y = 0 gives row 1200 and y = 12 row
// 0; a y above the page gives a negative row.
int32_t ToPixelY(const DesignParameters& p, double y)
{
    return TruncToInt32((((p.BorderY * 2) + static_cast<long double>(p.PanelHeight)) - static_cast<long double>(y)) *
                        p.PixelsPerUnit);
}

long double GrooveTracer::WobbleOffset(long double x, long double y) const
{
    // Also keeps the division below from dividing by zero.
    if (FParams.WobblesPerLine == 0) return 0;
    // The sign is dropped here and only turns the phase round. A width of 24 with 3 wobbles gives
    // a period of 8.
    const long double period = static_cast<long double>(FParams.PanelWidth) / std::fabs(FParams.WobblesPerLine);
    long double angle = (((x - FParams.BorderX) / period) * 2) * kPi;
    long double phase = (((y - FParams.BorderY) / static_cast<long double>(FParams.PanelHeight)) * 2) * kPi;
    if (FParams.WobblesPerLine < 0) phase = -phase;
    // Added directly, the phase shifts the wave by a full turn over the panel height; through the
    // sine it sways by at most one radian either way.
    if (FParams.ProgressiveWobbleShift)
        angle = angle + phase;
    else
        angle = angle + ExtSin(phase);
    return ExtSin(angle) * FParams.WobbleAmplitude;
}

// Both page edges are excluded, so the outline's point at x = 0 comes from TraceGroove alone.
bool GrooveTracer::InsidePageX(long double x) const { return 0 < x && x < FPageWidth; }

// Appends to both lists together, so a pixel and its document point share an index.
void GrooveTracer::Emit(TracedGroove& out, long double x, long double rasterY, long double docY) const
{
    out.Pixels.push_back({ToPixelX(FParams, static_cast<double>(x)), ToPixelY(FParams, static_cast<double>(rasterY))});
    out.Points.push_back({x, docY});
}

void GrooveTracer::Half(TracedGroove& out, long double fromX, long double toX, long double amp, long double base,
                        const long double* table) const
{
    // A half spans 90 degrees in 18 steps of 5. The step is negative on the way back, hence the
    // absolute values in the loop.
    const long double step = ((toX - fromX) * 5) / 90;
    long double x = fromX;
    // x is carried forward by repeated addition, so rounding decides whether
    // the 85-degree point is emitted (17 or 18 points a half). The bound on
    // i only guards the table against steps too small to move x.
    for (int i = 0; std::fabs(x - toX) > std::fabs(step) && 5 * i <= 360; ++i) {
        long double y = WobbleOffset(x, base) + ((amp * table[5 * i]) + base);
        y = ClampOrdered(y, 0, kMaxY);
        if (InsidePageX(x)) Emit(out, x, y, y);
        x = x + step;
    }
}

void GrooveTracer::TraceCycle(TracedGroove& out, long double startX, long double startY, long double peakX,
                              long double peakY, long double endX, long double endY) const
{
    // amp is signed: a peak below the base gives a dip. With base 4 and peak 6, the 45-degree
    // point lies at 5 before the wobble.
    const long double base = (endY + startY) / 2;
    const long double amp = peakY - base;

    Half(out, startX, peakX, amp, base, FTables.SinSqTable);
    if (InsidePageX(peakX)) {
        const long double w = WobbleOffset(peakX, base);
        // Only the document height is clamped; the raster gets the height as it is.
        Emit(out, peakX, peakY + w, ClampOrdered(peakY + w, 0, kMaxY));
    }
    Half(out, peakX, endX, amp, base, FTables.CosSqTable);
    if (InsidePageX(endX)) {
        const long double w = WobbleOffset(endX, base);
        Emit(out, endX, endY + w, ClampOrdered(endY + w, 0, kMaxY));
    }
}

// Takes the middle of the panel and the wobble there, so the seed moves up and down with the
// groove.
PixelPoint GrooveTracer::FillSeed(long double centreY) const
{
    const long double xs = static_cast<long double>(FParams.PanelWidth) / 2 + FParams.BorderX;
    const long double ys = WobbleOffset(xs, centreY) + centreY;
    return {ToPixelX(FParams, static_cast<double>(xs)), ToPixelY(FParams, static_cast<double>(ys))};
}

void GrooveTracer::TraceGroove(TracedGroove& out, long double startX, long double centreY) const
{
    out.Points.clear();
    out.Pixels.clear();
    const long double halfMin = static_cast<long double>(FParams.MinGrooveHeight) / 2;
    const long double c = ClampOrdered((centreY + halfMin) + WobbleOffset(0, centreY), 0, kMaxY);
    out.Points.push_back({0, c});
    const int32_t startRow = ToPixelY(FParams, static_cast<double>(c));
    out.Pixels.push_back({1, startRow});

    long double x = startX;
    int n = 0;
    // Upper edge, left to right, until past the page or out of entries.
    while (!(x > FPageWidth) && n != 4 * FCycles.CycleCount) {
        const GrooveCycle& e = FCycles.CycleSequence[n];
        ++n;
        const long double base = centreY + halfMin;
        TraceCycle(out, x, base, x + e.PeakFraction * e.Width, centreY + e.UpperHeight, x + e.Width, base);
        x = x + e.Width;
    }
    // Lower edge, right to left, back over the same entries.
    while (n >= 1) {
        const GrooveCycle& e = FCycles.CycleSequence[n - 1];
        const long double base = centreY - halfMin;
        // Measured from the right end, so both edges peak in the same column: an entry of width 4
        // from x = 10 with fraction 0.25 peaks at 11, and 14 - 0.75 * 4 is 11 too.
        TraceCycle(out, x, base, x - (1 - e.PeakFraction) * e.Width, centreY + e.LowerHeight, x - e.Width, base);
        x = x - e.Width;
        --n;
    }
    // Ends on the starting pixel, since the flood fill would leak through an open outline.
    out.Pixels.push_back({1, startRow});
    out.FillSeed = FillSeed(centreY);
}

void PaintGroove(Raster& image, const TracedGroove& g)
{
    if (g.Pixels.empty()) return;
    image.MoveTo(g.Pixels[0].x, g.Pixels[0].y);
    for (size_t i = 1; i < g.Pixels.size(); ++i) image.LineTo(g.Pixels[i].x, g.Pixels[i].y);
    // The outline has to be drawn first, as it bounds the fill. The brush is left white
    // afterwards.
    image.SetBrushBlack(true);
    image.FloodFillWhite(g.FillSeed.x, g.FillSeed.y);
    image.SetBrushBlack(false);
}

} // namespace grovanta
