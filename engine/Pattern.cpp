/*
 * Keeps the grooves of a pattern as points in per-layer chunked stores, with spans that index into
 * them and a list of layers in trace order. Adding a groove extends all three together, and
 * clearing empties all three, because the walk in trace order pairs them by position.
 */
#include "engine/Pattern.h"

#include <algorithm>

namespace grovanta {

void PointStore::Clear()
{
    constexpr size_t kKeep = 4; // a redraw of a similar page reuses them
    if (FChunks.size() > kKeep) FChunks.resize(kKeep);
    FSize = 0;
}

void PointStore::Append(const PatternPoint* p, size_t count)
{
    while (count > 0) {
        if (FSize == FChunks.size() * kChunk) FChunks.push_back(std::make_unique<PatternPoint[]>(kChunk));
        // Fills the current chunk first: with 16380 points stored and 10 to add, 4 go into this
        // chunk and 6 into the next.
        const size_t at = FSize % kChunk, n = std::min(count, kChunk - at);
        std::copy(p, p + n, FChunks[FSize / kChunk].get() + at);
        FSize += n;
        p += n;
        count -= n;
    }
}

Pattern Pattern::PageOnly() const
{
    // Copied field by field so that no groove is touched; a new page field has to be added here
    // too.
    Pattern page;
    page.BorderX = BorderX;
    page.BorderY = BorderY;
    page.PanelWidth = PanelWidth;
    page.PanelHeight = PanelHeight;
    page.PointsPerUnit = PointsPerUnit;
    page.PreviewPixelsPerUnit = PreviewPixelsPerUnit;
    page.Units = Units;
    page.RegistrationRadius = RegistrationRadius;
    page.LayerCount = LayerCount;
    return page;
}

void Pattern::Clear()
{
    for (PatternLayer& l : Layers) {
        l.Points.Clear();
        l.Grooves.clear();
    }
    TraceOrder.clear();
}

void Pattern::AddGroove(int layer, const PatternPoint* points, size_t count)
{
    PatternLayer& l = Layers[layer];
    GrooveSpan span;
    span.Begin = l.Points.Size();
    l.Points.Append(points, count);
    span.End = l.Points.Size();
    l.Grooves.push_back(span);
    TraceOrder.push_back(uint8_t(layer));
}

} // namespace grovanta
