#pragma once
#include "Cycles.h"
#include "DesignParameters.h"
#include "EPSFile.h"
#include "Raster.h"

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

// Traces closed groove outlines into a document and a preview raster.
class GrooveTracer {
public:
    GrooveTracer(const DesignParameters& p, const CycleState& cycles, const EasingTables& t)
        : P(p), C(cycles), T(t)
    {
    }

    long double WobbleOffset(long double x, long double y) const;
    bool InsidePageX(long double x) const;
    void TraceCycle(Raster* image, TEPSFile* doc, long double startX, long double startY, long double peakX,
                    long double peakY, long double endX, long double endY);
    void FillGroove(Raster* image, long double centreY);
    void TraceGroove(Raster* image, TEPSFile* doc, long double startX, long double centreY);

private:
    // One point inside the page: raster line, then document line.
    void Emit(Raster* image, TEPSFile* doc, long double x, long double rasterY, long double docY);
    void Half(Raster* image, TEPSFile* doc, long double fromX, long double toX, long double amp,
              long double base, const long double* table);

    const DesignParameters& P;
    const CycleState& C;
    const EasingTables& T;
    long double FPageWidth = 0;
};
