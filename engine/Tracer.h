#pragma once
#include <vector>

#include "engine/Cycles.h"
#include "engine/DesignParameters.h"
#include "engine/Pattern.h"
#include "engine/Raster.h"

namespace grovanta {

// Sine and cosine of whole degrees 0..360 and their squares; the bumps of
// a groove follow sin^2 up to the peak and cos^2 back down.
struct EasingTables {
    long double SinTable[361];
    long double CosTable[361];
    long double SinSqTable[361];
    long double CosSqTable[361];
};
void FillEasingTables(EasingTables& t);
const EasingTables& SharedEasingTables(); // filled on first use, never changed

// Page length to raster column: trunc(PixelsPerUnit x x), toward zero.
int32_t ToPixelX(const DesignParameters& p, double x);
// Page Y to raster row, flipped at the page height.
int32_t ToPixelY(const DesignParameters& p, double y);

struct PixelPoint {
    int32_t x = 0, y = 0;
};

// One traced groove: its points as the documents write them, and what the
// preview needs (the pen's path in raster pixels and where the fill starts).
struct TracedGroove {
    int Layer = 0;
    std::vector<PatternPoint> Points; // the start point, then every outline point
    std::vector<PixelPoint> Pixels;   // from (1, start row) through every point and back
    PixelPoint FillSeed;
};

// Where a draw sends each groove as it is traced.
class GrooveSink {
public:
    virtual ~GrooveSink() = default;
    virtual void Groove(const TracedGroove& g) = 0;
};

// Outlines the groove on the raster and fills its inside black.
void PaintGroove(Raster& image, const TracedGroove& g);

// Traces closed groove outlines.
class GrooveTracer {
public:
    GrooveTracer(const DesignParameters& p, const CycleState& cycles, const EasingTables& t)
        : FParams(p), FCycles(cycles), FTables(t), FPageWidth(p.BorderX * 2 + static_cast<long double>(p.PanelWidth))
    {
    }

    long double WobbleOffset(long double x, long double y) const;
    bool InsidePageX(long double x) const;
    // Appends the points of one cycle that lie inside the page to out.
    void TraceCycle(TracedGroove& out, long double startX, long double startY, long double peakX, long double peakY,
                    long double endX, long double endY) const;
    PixelPoint FillSeed(long double centreY) const;
    // The whole outline: upper edge left to right, lower edge back.
    void TraceGroove(TracedGroove& out, long double startX, long double centreY) const;

private:
    // One point inside the page: raster point, then document point.
    void Emit(TracedGroove& out, long double x, long double rasterY, long double docY) const;
    void Half(TracedGroove& out, long double fromX, long double toX, long double amp, long double base,
              const long double* table) const;

    const DesignParameters& FParams;
    const CycleState& FCycles;
    const EasingTables& FTables;
    const long double FPageWidth;
};

} // namespace grovanta
