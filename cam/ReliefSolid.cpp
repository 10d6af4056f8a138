#include "cam/ReliefSolid.h"

#include <algorithm>
#include <cmath>

namespace grovanta {

namespace {

SolidPoint NormalOf(const SolidPoint& a, const SolidPoint& b, const SolidPoint& c)
{
    const double ux = double(b.X) - a.X, uy = double(b.Y) - a.Y, uz = double(b.Z) - a.Z;
    const double vx = double(c.X) - a.X, vy = double(c.Y) - a.Y, vz = double(c.Z) - a.Z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0) return {0, 0, 0};
    return {float(nx / length), float(ny / length), float(nz / length)};
}

} // namespace

ReliefSolid::ReliefSolid(const HeightMap& map, double left, double bottom, double width, double height,
                         double thickness, double tolerance)
    : FMap(map), FThickness(float(thickness))
{
    // The vertices are the centres of the map's pixels on the material; the
    // outermost are moved out to its edges (less than half a pixel).
    const double ppu = map.PixelsPerUnit;
    const int w = map.Width, h = map.Height;
    int c0 = int(std::ceil(left * ppu - 0.5 - map.Left)), c1 = int(std::floor((left + width) * ppu - 0.5 - map.Left));
    const double fromTop = map.PageHeight - bottom; // the material's bottom edge, down from the page's top
    int r1 = int(std::floor(fromTop * ppu - 0.5 - map.Top)), r0 = int(std::ceil((fromTop - height) * ppu - 0.5 - map.Top));
    c0 = std::clamp(c0, 0, std::max(0, w - 2));
    c1 = std::clamp(c1, c0 + 1, std::max(c0 + 1, w - 1));
    r0 = std::clamp(r0, 0, std::max(0, h - 2));
    r1 = std::clamp(r1, r0 + 1, std::max(r0 + 1, h - 1));
    FC0 = c0;
    FR1 = r1;
    FNX = c1 - c0;
    FNY = r1 - r0;
    for (int i = 0; i <= FNX; ++i)
        FX.push_back(i == 0 ? 0.0f : i == FNX ? float(width) : float((map.Left + c0 + i + 0.5) / ppu - left));
    for (int j = 0; j <= FNY; ++j)
        FY.push_back(j == 0 ? 0.0f
                     : j == FNY ? float(height)
                                : float(map.PageHeight - (map.Top + r1 - j + 0.5) / ppu - bottom));

    // Each row simplified along x: a column is kept where leaving it out
    // would move the row's line by more than the tolerance at some sample.
    FRowStart.push_back(0);
    std::vector<float> z(size_t(FNX) + 1);
    std::vector<char> keep(size_t(FNX) + 1);
    std::vector<std::pair<int, int>> spans;
    const float tol = float(tolerance);
    for (int j = 0; j <= FNY; ++j) {
        for (int i = 0; i <= FNX; ++i) z[size_t(i)] = Z(i, j);
        std::fill(keep.begin(), keep.end(), 0);
        keep[0] = keep[size_t(FNX)] = 1;
        spans.assign(1, {0, FNX});
        while (!spans.empty()) {
            const auto [a, b] = spans.back();
            spans.pop_back();
            float worst = tol;
            int at = -1;
            const double xa = X(a), xb = X(b);
            for (int i = a + 1; i < b; ++i) {
                const double t = (double(X(i)) - xa) / (xb - xa);
                const float off = std::fabs(z[size_t(i)] - float(z[size_t(a)] + (z[size_t(b)] - z[size_t(a)]) * t));
                if (off > worst) {
                    worst = off;
                    at = i;
                }
            }
            if (at < 0) continue;
            keep[size_t(at)] = 1;
            spans.push_back({a, at});
            spans.push_back({at, b});
        }
        for (int i = 0; i <= FNX; ++i)
            if (keep[size_t(i)]) FKept.push_back(i);
        FRowStart.push_back(FKept.size());
    }
    // A strip between rows with p and q vertices: p + q - 2 facets; a side
    // with k top vertices: k; the bottom: 2.
    for (int j = 0; j < FNY; ++j) FFacetCount += size_t(RowEnd(j) - RowBegin(j)) + size_t(RowEnd(j + 1) - RowBegin(j + 1)) - 2;
    FFacetCount += size_t(RowEnd(0) - RowBegin(0)) + size_t(RowEnd(FNY) - RowBegin(FNY)) + 2 * size_t(FNY + 1) + 2;
}

float ReliefSolid::Z(int i, int j) const
{
    // (A cut through the stock is refused before; a sliver is kept all the same.)
    return std::max(FThickness + FMap.At(FC0 + i, FR1 - j), FThickness * 1e-3f);
}

void ReliefSolid::Facets(const std::function<void(const SolidFacet&)>& take) const
{
    auto top = [this](int i, int j) { return SolidPoint{X(i), Y(j), Z(i, j)}; };
    auto emit = [&take](const SolidPoint& a, const SolidPoint& b, const SolidPoint& c) {
        take({NormalOf(a, b, c), a, b, c});
    };
    // Row j and row j + 1 zipped, left to right, always taking the next
    // vertex that lies further left (below first on a tie).
    for (int j = 0; j < FNY; ++j) {
        const int *a = RowBegin(j), *aEnd = RowEnd(j) - 1, *b = RowBegin(j + 1), *bEnd = RowEnd(j + 1) - 1;
        while (a != aEnd || b != bEnd) {
            if (b == bEnd || (a != aEnd && a[1] <= b[1])) {
                emit(top(*a, j), top(a[1], j), top(*b, j + 1));
                ++a;
            } else {
                emit(top(*a, j), top(b[1], j + 1), top(*b, j + 1));
                ++b;
            }
        }
    }
    // Each side counter-clockwise seen from outside: its bottom edge from
    // `from` to `to`, then the top's vertices back from `to`'s end; fanned
    // from `from`.
    const float w = X(FNX), h = Y(FNY);
    auto side = [&](SolidPoint from, SolidPoint to, const std::vector<SolidPoint>& topBack) {
        emit(from, to, topBack.front());
        for (size_t k = 0; k + 1 < topBack.size(); ++k) emit(from, topBack[k], topBack[k + 1]);
    };
    std::vector<SolidPoint> back;
    for (const int* i = RowEnd(0); i != RowBegin(0);) back.push_back(top(*--i, 0));
    side({0, 0, 0}, {w, 0, 0}, back);
    back.clear();
    for (int j = FNY; j >= 0; --j) back.push_back(top(FNX, j));
    side({w, 0, 0}, {w, h, 0}, back);
    back.clear();
    for (const int* i = RowBegin(FNY); i != RowEnd(FNY); ++i) back.push_back(top(*i, FNY));
    side({w, h, 0}, {0, h, 0}, back);
    back.clear();
    for (int j = 0; j <= FNY; ++j) back.push_back(top(0, j));
    side({0, h, 0}, {0, 0, 0}, back);
    // The bottom, seen from below.
    emit({0, 0, 0}, {0, h, 0}, {w, h, 0});
    emit({0, 0, 0}, {w, h, 0}, {w, 0, 0});
}

} // namespace grovanta
