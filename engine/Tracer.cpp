#include "Tracer.h"

#include <climits>
#include <cmath>

#include "ExtMath.h"
#include "TSystem.h"

namespace {

constexpr long double kMaxY = 1e6L;

// trunc toward zero; values beyond the 32-bit range saturate instead of
// being undefined.
int32_t TruncToInt32(long double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0L) return INT32_MAX;
    if (v <= -2147483648.0L) return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

void FillEasingTables(EasingTables& t)
{
    for (int i = 0; i <= 360; ++i) {
        const long double angle = ((static_cast<long double>(i) * 2) * kPi) / 360;
        t.SinTable[i] = ExtSin(angle);
        t.CosTable[i] = ExtCos(angle);
        t.SinSqTable[i] = t.SinTable[i] * t.SinTable[i];
        t.CosSqTable[i] = t.CosTable[i] * t.CosTable[i];
    }
}

const EasingTables& SharedEasingTables()
{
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

int32_t ToPixelY(const DesignParameters& p, double y)
{
    return TruncToInt32((((p.BorderY * 2) + static_cast<long double>(p.PanelHeight)) - static_cast<long double>(y)) *
                        p.PixelsPerUnit);
}

long double GrooveTracer::WobbleOffset(long double x, long double y) const
{
    if (P.WobblesPerLine == 0) return 0;
    const long double period = static_cast<long double>(P.PanelWidth) / std::fabs(P.WobblesPerLine);
    long double angle = (((x - P.BorderX) / period) * 2) * kPi;
    long double phase = (((y - P.BorderY) / static_cast<long double>(P.PanelHeight)) * 2) * kPi;
    if (P.WobblesPerLine < 0) phase = -phase;
    if (P.ProgressiveWobbleShift)
        angle = angle + phase;
    else
        angle = angle + ExtSin(phase);
    return ExtSin(angle) * P.WobbleAmplitude;
}

bool GrooveTracer::InsidePageX(long double x) const { return 0 < x && x < FPageWidth; }

void GrooveTracer::Emit(Raster* image, TEPSFile* doc, long double x, long double rasterY, long double docY)
{
    image->LineTo(ToPixelX(P, static_cast<double>(x)), ToPixelY(P, static_cast<double>(rasterY)));
    doc->LineTo(x, docY);
}

void GrooveTracer::Half(Raster* image, TEPSFile* doc, long double fromX, long double toX, long double amp,
                        long double base, const long double* table)
{
    const long double step = ((toX - fromX) * 5) / 90;
    long double x = fromX;
    // x is carried forward by repeated addition, so rounding decides whether
    // the 85-degree point is emitted (17 or 18 points a half). The bound on
    // i only guards the table against steps too small to move x.
    for (int i = 0; std::fabs(x - toX) > std::fabs(step) && 5 * i <= 360; ++i) {
        long double y = WobbleOffset(x, base) + ((amp * table[5 * i]) + base);
        y = ClampOrdered(y, 0, kMaxY);
        if (InsidePageX(x)) Emit(image, doc, x, y, y);
        x = x + step;
    }
}

void GrooveTracer::TraceCycle(Raster* image, TEPSFile* doc, long double startX, long double startY,
                              long double peakX, long double peakY, long double endX, long double endY)
{
    if (image == nullptr) return;
    const long double base = (endY + startY) / 2;
    const long double amp = peakY - base;
    FPageWidth = P.BorderX * 2 + static_cast<long double>(P.PanelWidth);

    Half(image, doc, startX, peakX, amp, base, T.SinSqTable);
    if (InsidePageX(peakX)) {
        const long double w = WobbleOffset(peakX, base);
        Emit(image, doc, peakX, peakY + w, ClampOrdered(peakY + w, 0, kMaxY));
    }
    Half(image, doc, peakX, endX, amp, base, T.CosSqTable);
    if (InsidePageX(endX)) {
        const long double w = WobbleOffset(endX, base);
        Emit(image, doc, endX, endY + w, ClampOrdered(endY + w, 0, kMaxY));
    }
}

void GrooveTracer::FillGroove(Raster* image, long double centreY)
{
    if (image == nullptr) return;
    image->SetBrushBlack(true);
    const long double xs = static_cast<long double>(P.PanelWidth) / 2 + P.BorderX;
    const long double ys = WobbleOffset(xs, centreY) + centreY;
    image->FloodFillWhite(ToPixelX(P, static_cast<double>(xs)), ToPixelY(P, static_cast<double>(ys)));
    image->SetBrushBlack(false);
}

void GrooveTracer::TraceGroove(Raster* image, TEPSFile* doc, long double startX, long double centreY)
{
    if (image == nullptr) return;
    doc->Comment(" New line generation");
    doc->NewPath();
    const long double halfMin = static_cast<long double>(P.MinGrooveHeight) / 2;
    const long double c = ClampOrdered((centreY + halfMin) + WobbleOffset(0, centreY), 0, kMaxY);
    doc->MoveTo(0, c);
    const int32_t startRow = ToPixelY(P, static_cast<double>(c));
    image->MoveTo(1, startRow);

    const long double pageWidth = P.BorderX * 2 + static_cast<long double>(P.PanelWidth);
    long double x = startX;
    int n = 0;
    // Upper edge, left to right, until past the page or out of entries.
    while (!(x > pageWidth) && n != 4 * C.CycleCount) {
        const GrooveCycle& e = C.CycleSequence[n];
        ++n;
        const long double base = centreY + halfMin;
        TraceCycle(image, doc, x, base, x + e.PeakFraction * e.Width, centreY + e.UpperHeight, x + e.Width, base);
        x = x + e.Width;
    }
    // Lower edge, right to left, back over the same entries.
    while (n >= 1) {
        const GrooveCycle& e = C.CycleSequence[n - 1];
        const long double base = centreY - halfMin;
        TraceCycle(image, doc, x, base, x - (1 - e.PeakFraction) * e.Width, centreY + e.LowerHeight, x - e.Width,
                   base);
        x = x - e.Width;
        --n;
    }
    image->LineTo(1, startRow);
    FillGroove(image, centreY);
    doc->EndPath(true);
}
