#include "cam/ReliefSolid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "cam/Triangulation.h"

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
                         double thickness, double tolerance, const Outline& door)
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

    if (door.size() >= 3) ShapeTheDoor(door);
    SimplifyRows(tolerance);
    if (FCovered.empty()) {
        // A strip between rows with p and q vertices: p + q - 2 facets; a
        // side with k top vertices: k; the bottom: 2.
        for (int j = 0; j < FNY; ++j)
            FFacetCount += size_t(RowEnd(j) - RowBegin(j)) + size_t(RowEnd(j + 1) - RowBegin(j + 1)) - 2;
        FFacetCount += size_t(RowEnd(0) - RowBegin(0)) + size_t(RowEnd(FNY) - RowBegin(FNY)) + 2 * size_t(FNY + 1) + 2;
        return;
    }
    Strips([this](const SolidPoint&, const SolidPoint&, const SolidPoint&) { ++FFacetCount; });
    FFacetCount += (FTopAround.size() + FBottom.size()) / 3 + 2 * FDoor.size();
}

void ReliefSolid::SimplifyRows(double tolerance)
{
    // Each row simplified along x: a column is kept where leaving it out
    // would move the row's line by more than the tolerance at some sample.
    // (On a shaped door the grid's edge is kept whole: the top around it
    // meets it there point by point.)
    FRowStart.push_back(0);
    std::vector<float> z(size_t(FNX) + 1);
    std::vector<char> keep(size_t(FNX) + 1);
    std::vector<std::pair<int, int>> spans;
    const float tol = float(tolerance);
    for (int j = 0; j <= FNY; ++j) {
        for (int i = 0; i <= FNX; ++i) z[size_t(i)] = Z(i, j);
        std::fill(keep.begin(), keep.end(), 0);
        keep[0] = keep[size_t(FNX)] = 1;
        spans.clear();
        if (FCovered.empty()) {
            spans.push_back({0, FNX});
        } else {
            int from = 0;
            for (int i = 1; i <= FNX; ++i) {
                const bool a = Covered(i - 1, j - 1), b = Covered(i, j - 1), c = Covered(i - 1, j), d = Covered(i, j);
                if (i < FNX && a == b && b == c && c == d) continue;
                keep[size_t(i)] = 1;
                spans.push_back({from, i});
                from = i;
            }
        }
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
}

void ReliefSolid::ShapeTheDoor(const Outline& outline)
{
    // The outline at the corners the file holds (floats), without repeats.
    Outline door;
    for (const Point2& q : outline) {
        const Point2 f{double(float(q.x)), double(float(q.y))};
        if (door.empty() || !(f == door.back())) door.push_back(f);
    }
    while (door.size() > 1 && door.front() == door.back()) door.pop_back();
    if (door.size() < 3) return;
    FCovered.assign(size_t(FNX) * size_t(FNY), 0);

    // The grid covers the cells inside the outline and clear of it by half
    // a pixel: first the cells near each edge (walked in steps of half a
    // cell) are ruled out, then those whose centre lies inside are taken.
    const double clear = 0.5 / FMap.PixelsPerUnit, stride = 0.5 / FMap.PixelsPerUnit;
    auto column = [this](double x) {
        return std::clamp(int(std::upper_bound(FX.begin(), FX.end(), float(x)) - FX.begin()) - 1, 0, FNX - 1);
    };
    auto row = [this](double y) {
        return std::clamp(int(std::upper_bound(FY.begin(), FY.end(), float(y)) - FY.begin()) - 1, 0, FNY - 1);
    };
    std::vector<char> nearEdge(FCovered.size(), 0);
    for (size_t k = 0; k < door.size(); ++k) {
        const Point2 &a = door[k], &b = door[(k + 1) % door.size()];
        const int steps = 1 + int(std::hypot(b.x - a.x, b.y - a.y) / stride);
        for (int s = 0; s < steps; ++s) {
            const double t0 = double(s) / steps, t1 = double(s + 1) / steps;
            const double x0 = a.x + (b.x - a.x) * t0, x1 = a.x + (b.x - a.x) * t1;
            const double y0 = a.y + (b.y - a.y) * t0, y1 = a.y + (b.y - a.y) * t1;
            const int i0 = column(std::min(x0, x1) - clear), i1 = column(std::max(x0, x1) + clear);
            const int j0 = row(std::min(y0, y1) - clear), j1 = row(std::max(y0, y1) + clear);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) nearEdge[size_t(j) * size_t(FNX) + size_t(i)] = 1;
        }
    }
    std::vector<double> xs;
    for (int j = 0; j < FNY; ++j) {
        const double y = (double(Y(j)) + Y(j + 1)) / 2;
        xs.clear();
        AddCrossings(door, y, xs);
        std::sort(xs.begin(), xs.end());
        for (int i = 0; i < FNX; ++i) {
            const size_t at = size_t(j) * size_t(FNX) + size_t(i);
            if (nearEdge[at]) continue;
            const double x = (double(X(i)) + X(i + 1)) / 2;
            FCovered[at] = (std::upper_bound(xs.begin(), xs.end(), x) - xs.begin()) % 2 == 1;
        }
    }
    // Cells that touch at a corner alone would meet the top around them at
    // one point from two sides: one of them is left to that top.
    for (bool changed = true; changed;) {
        changed = false;
        for (int j = 1; j < FNY; ++j)
            for (int i = 1; i < FNX; ++i) {
                const bool a = Covered(i - 1, j - 1), b = Covered(i, j - 1), c = Covered(i - 1, j), d = Covered(i, j);
                if ((a && d && !b && !c) || (b && c && !a && !d)) {
                    FCovered[size_t(j) * size_t(FNX) + size_t(a && d ? i : i - 1)] = 0;
                    changed = true;
                }
            }
    }

    // The grid's edge as rings with the top around it on their left, a
    // point at every grid point along them; from each point one edge leaves.
    const auto id = [this](int i, int j) { return uint64_t(j) * uint64_t(FNX + 1) + uint64_t(i); };
    std::unordered_map<uint64_t, uint64_t> leaving;
    for (int j = 0; j < FNY; ++j)
        for (int i = 0; i < FNX; ++i) {
            if (!Covered(i, j)) continue;
            if (!Covered(i, j - 1)) leaving[id(i + 1, j)] = id(i, j);
            if (!Covered(i, j + 1)) leaving[id(i, j + 1)] = id(i + 1, j + 1);
            if (!Covered(i - 1, j)) leaving[id(i, j)] = id(i, j + 1);
            if (!Covered(i + 1, j)) leaving[id(i + 1, j + 1)] = id(i + 1, j);
        }
    auto point = [this](uint64_t v) {
        const int i = int(v % uint64_t(FNX + 1)), j = int(v / uint64_t(FNX + 1));
        return SolidPoint{X(i), Y(j), Z(i, j)};
    };
    std::vector<std::vector<SolidPoint>> rings;
    // (Walked from the lowest point of each, so that the rings come in the
    // same order on every run.)
    std::vector<uint64_t> starts;
    starts.reserve(leaving.size());
    for (const auto& [from, to] : leaving) starts.push_back(from);
    std::sort(starts.begin(), starts.end());
    for (const uint64_t start : starts) {
        auto at = leaving.find(start);
        if (at == leaving.end()) continue;
        std::vector<SolidPoint> ring;
        for (uint64_t v = start; at != leaving.end(); at = leaving.find(v)) {
            ring.push_back(point(v));
            v = at->second;
            leaving.erase(at);
        }
        rings.push_back(std::move(ring));
    }

    // The top around the grid: the outline's area less the grid's; islands
    // the grid would enclose (rings anticlockwise) each on their own.
    const float top = FThickness;
    for (const Point2& q : door) FDoor.push_back({float(q.x), float(q.y), top});
    auto flat = [](const std::vector<SolidPoint>& ring) {
        Outline o;
        for (const SolidPoint& q : ring) o.push_back({q.X, q.Y});
        return o;
    };
    auto triangulate = [&flat](const std::vector<const std::vector<SolidPoint>*>& corners, std::vector<SolidPoint>& into,
                               bool downward) {
        std::vector<Outline> outlines;
        std::vector<const SolidPoint*> points;
        for (const std::vector<SolidPoint>* ring : corners) {
            outlines.push_back(flat(*ring));
            for (const SolidPoint& q : *ring) points.push_back(&q);
        }
        for (const Triangle& t : TriangulateRings(outlines)) {
            into.push_back(*points[t[0]]);
            into.push_back(*points[downward ? t[2] : t[1]]);
            into.push_back(*points[downward ? t[1] : t[2]]);
        }
    };
    std::vector<const std::vector<SolidPoint>*> around{&FDoor};
    for (const std::vector<SolidPoint>& ring : rings) {
        if (OutlineArea(flat(ring)) < 0) around.push_back(&ring);
        else triangulate({&ring}, FTopAround, false);
    }
    triangulate(around, FTopAround, false);
    std::vector<SolidPoint> bottom = FDoor;
    for (SolidPoint& q : bottom) q.Z = 0;
    triangulate({&bottom}, FBottom, true);
}

// The facets between rows j and j + 1 over columns i0 to i1, zipped left
// to right, always taking the next vertex that lies further left (below
// first on a tie).
template <class Take> void ReliefSolid::Zip(int j, int i0, int i1, Take&& take) const
{
    auto top = [this](int i, int row) { return SolidPoint{X(i), Y(row), Z(i, row)}; };
    const int *a = std::lower_bound(RowBegin(j), RowEnd(j), i0), *aEnd = std::upper_bound(RowBegin(j), RowEnd(j), i1) - 1;
    const int *b = std::lower_bound(RowBegin(j + 1), RowEnd(j + 1), i0),
              *bEnd = std::upper_bound(RowBegin(j + 1), RowEnd(j + 1), i1) - 1;
    while (a != aEnd || b != bEnd) {
        if (b == bEnd || (a != aEnd && a[1] <= b[1])) {
            take(top(*a, j), top(a[1], j), top(*b, j + 1));
            ++a;
        } else {
            take(top(*a, j), top(b[1], j + 1), top(*b, j + 1));
            ++b;
        }
    }
}

// The grid's facets: the whole of each strip, or on a shaped door each run
// of cells it covers.
template <class Take> void ReliefSolid::Strips(Take&& take) const
{
    for (int j = 0; j < FNY; ++j) {
        if (FCovered.empty()) {
            Zip(j, 0, FNX, take);
            continue;
        }
        for (int i = 0; i < FNX;) {
            if (!Covered(i, j)) {
                ++i;
                continue;
            }
            const int from = i;
            while (i < FNX && Covered(i, j)) ++i;
            Zip(j, from, i, take);
        }
    }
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
    Strips(emit);
    if (!FCovered.empty()) {
        for (size_t k = 0; k + 2 < FTopAround.size(); k += 3) emit(FTopAround[k], FTopAround[k + 1], FTopAround[k + 2]);
        // The sides up the outline, each a quad from the bottom to the top,
        // counter-clockwise seen from outside.
        for (size_t k = 0; k < FDoor.size(); ++k) {
            const SolidPoint &a1 = FDoor[k], &b1 = FDoor[(k + 1) % FDoor.size()];
            const SolidPoint a0{a1.X, a1.Y, 0}, b0{b1.X, b1.Y, 0};
            emit(a0, b0, b1);
            emit(a0, b1, a1);
        }
        for (size_t k = 0; k + 2 < FBottom.size(); k += 3) emit(FBottom[k], FBottom[k + 1], FBottom[k + 2]);
        return;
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
