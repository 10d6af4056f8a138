#include "cam/Coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace grovanta {

PanelCoverage CoverageOf(const Pattern& p)
{
    PanelCoverage c;
    const double width = p.PanelWidth, height = p.PanelHeight;
    if (width <= 0 || height <= 0) return c;
    constexpr double kMostCells = 16e6;
    double ppu = double(p.PreviewPixelsPerUnit);
    ppu = std::min(ppu, std::sqrt(kMostCells / (width * height)));
    const int W = std::max(1, int(std::ceil(width * ppu))), H = std::max(1, int(std::ceil(height * ppu)));
    const double left = double(p.BorderX), bottom = double(p.BorderY);
    // A bit per layer in each cell; row 0 at the panel's bottom.
    std::vector<uint8_t> cells(size_t(W) * size_t(H), 0);
    std::vector<std::pair<int, double>> crossings; // (row, x in cells)
    for (int layer = 0; layer < p.LayerCount; ++layer) {
        const PatternLayer& l = p.Layers[layer];
        const uint8_t bit = uint8_t(1u << layer);
        for (const GrooveSpan& g : l.Grooves) {
            const size_t n = g.End - g.Begin;
            if (n < 3) continue;
            // Where the outline crosses each row's centre line; between
            // pairs of crossings (by x) lies the inside.
            crossings.clear();
            for (size_t i = 0; i < n; ++i) {
                const PatternPoint& a = l.Points[g.Begin + i];
                const PatternPoint& b = l.Points[g.Begin + (i + 1) % n];
                const double ax = (double(a.x) - left) * ppu, ay = (double(a.y) - bottom) * ppu;
                const double bx = (double(b.x) - left) * ppu, by = (double(b.y) - bottom) * ppu;
                if (ay == by) continue;
                // Rows whose centre r + 0.5 lies in [min, max) of the edge.
                const double lo = std::min(ay, by), hi = std::max(ay, by);
                const double first = std::max(0.0, std::ceil(lo - 0.5)), last = std::min(double(H - 1), std::ceil(hi - 0.5) - 1);
                for (double r = first; r <= last; ++r) {
                    const double y = r + 0.5;
                    crossings.emplace_back(int(r), ax + (y - ay) * (bx - ax) / (by - ay));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const int r = crossings[i].first;
                if (crossings[i + 1].first != r) { // a crossing left alone in its row: the pairs go on from the next
                    --i;
                    continue;
                }
                // Cells whose centre lies between the two crossings.
                const double x0 = std::max(0.0, std::ceil(crossings[i].second - 0.5));
                const double x1 = std::min(double(W - 1), std::floor(crossings[i + 1].second - 0.5));
                if (x0 > x1) continue;
                uint8_t* row = &cells[size_t(r) * size_t(W)];
                for (int x = int(x0); x <= int(x1); ++x) row[x] |= bit;
            }
        }
    }
    size_t count[Pattern::kLayers] = {}, all = 0;
    for (uint8_t v : cells) {
        for (int layer = 0; layer < Pattern::kLayers; ++layer) count[layer] += (v >> layer) & 1u;
        all += v != 0;
    }
    const double total = double(cells.size());
    for (int layer = 0; layer < Pattern::kLayers; ++layer) c.Layer[layer] = double(count[layer]) / total;
    c.All = double(all) / total;
    return c;
}

} // namespace grovanta
