#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"

namespace grovanta {

// Which layers a document or file holds: one layer (0, 1, 2) or all.
constexpr int kAllLayers = -1;

// A point of a groove outline in page units, as the documents write it.
struct PatternPoint {
    long double x = 0, y = 0;
};

// Points in chunks of a fixed size: growing never copies what is stored,
// so a large pattern never needs a second copy of itself.
class PointStore {
public:
    void Add(const PatternPoint& p)
    {
        if (FSize == FChunks.size() * kChunk) FChunks.push_back(std::make_unique<PatternPoint[]>(kChunk));
        FChunks[FSize / kChunk][FSize % kChunk] = p;
        ++FSize;
    }
    // Appends count points at once.
    void Append(const PatternPoint* p, size_t count);
    const PatternPoint& operator[](size_t i) const { return FChunks[i / kChunk][i % kChunk]; }
    size_t Size() const { return FSize; }
    // Empties the store; a few chunks are kept for the next draw.
    void Clear();

private:
    static constexpr size_t kChunk = size_t{1} << 14; // 512 KiB of points
    std::vector<std::unique_ptr<PatternPoint[]>> FChunks;
    size_t FSize = 0;
};

// One closed groove outline: points [Begin, End) of its layer's store. The
// first point is where the outline starts (the move), the rest are the
// lines drawn from it; the outline closes back to the first.
struct GrooveSpan {
    size_t Begin = 0, End = 0;
};

struct PatternLayer {
    PointStore Points;
    std::vector<GrooveSpan> Grooves;
};

// The pattern of one draw as data: the grooves of each machining layer, in
// the order they were traced, with the page, the material and the marks
// that every file of the set is written from.
class Pattern {
public:
    static constexpr int kLayers = 3;

    // Page and material in the design unit; the origin is the lower-left
    // page corner. The material spans BorderX..BorderX+PanelWidth along X.
    long double BorderX = 0, BorderY = 0;
    double PanelWidth = 0, PanelHeight = 0;
    long double PointsPerUnit = 1; // document scale
    long double PreviewPixelsPerUnit = 100; // the preview rasters' scale
    Unit Units = Unit::Inch;
    const UnitFacts& Facts() const { return FactsOf(Units); }
    long double RegistrationRadius = 0; // quarter circle at the origin
    int LayerCount = 3;

    PatternLayer Layers[kLayers];
    // The layer of every groove in trace order: the all-layers document
    // lists the grooves in this order.
    std::vector<uint8_t> TraceOrder;

    long double PageWidth() const { return BorderX * 2 + static_cast<long double>(PanelWidth); }
    long double PageHeight() const { return BorderY * 2 + static_cast<long double>(PanelHeight); }
    // Upper-right corner of the material: the documents' bounding box.
    long double MaterialRight() const { return BorderX + static_cast<long double>(PanelWidth); }
    long double MaterialTop() const { return BorderY + static_cast<long double>(PanelHeight); }

    size_t GrooveCount() const { return TraceOrder.size(); }
    // The page, the material and the marks alone, without the grooves.
    Pattern PageOnly() const;
    void Clear();
    void AddGroove(int layer, const PatternPoint* points, size_t count);

    // Calls f(layer, span) for every groove in trace order.
    template <class F> void ForEachGroove(F&& f) const
    {
        size_t next[kLayers] = {};
        for (uint8_t layer : TraceOrder) f(int(layer), Layers[layer].Grooves[next[layer]++]);
    }
};

} // namespace grovanta
