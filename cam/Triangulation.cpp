#include "cam/Triangulation.h"

#include <algorithm>
#include <cstddef>

namespace grovanta {

namespace {

// The area is cut into pieces monotone in y by diagonals from the corners
// where it splits or merges (a sweep from the top down), and each piece is
// then cut into triangles along its two sides: the textbook method, which
// keeps every given point a corner.
class Sweep {
public:
    explicit Sweep(const std::vector<Outline>& rings)
    {
        for (const Outline& ring : rings) {
            const uint32_t first = uint32_t(FPoints.size());
            const uint32_t n = uint32_t(ring.size());
            for (uint32_t k = 0; k < n; ++k) {
                FPoints.push_back(ring[k]);
                FPrev.push_back(first + (k + n - 1) % n);
                FNext.push_back(first + (k + 1) % n);
            }
        }
    }

    std::vector<Triangle> Run()
    {
        Partition();
        Faces();
        return std::move(FTriangles);
    }

private:
    enum class Kind { Start, Split, End, Merge, Regular };

    // Above: higher, or as high and farther left (the sweep as if turned a
    // little, so that no two points are level).
    bool Above(uint32_t a, uint32_t b) const
    {
        const Point2 &p = FPoints[a], &q = FPoints[b];
        return p.y > q.y || (p.y == q.y && p.x < q.x);
    }
    double Turn(uint32_t a, uint32_t b, uint32_t c) const
    {
        const Point2 &p = FPoints[a], &q = FPoints[b], &r = FPoints[c];
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    }
    Kind KindOf(uint32_t v) const
    {
        const bool prevBelow = Above(v, FPrev[v]), nextBelow = Above(v, FNext[v]);
        const bool convex = Turn(FPrev[v], v, FNext[v]) > 0;
        if (prevBelow && nextBelow) return convex ? Kind::Start : Kind::Split;
        if (!prevBelow && !nextBelow) return convex ? Kind::End : Kind::Merge;
        return Kind::Regular;
    }

    // The edge of the sweep's (each from a point to the next one below it,
    // the area on its right) nearest to the left of v.
    size_t LeftOf(uint32_t v) const
    {
        const Point2& q = FPoints[v];
        size_t best = FActive.size();
        double bestX = 0;
        for (size_t k = 0; k < FActive.size(); ++k) {
            const Point2 &a = FPoints[FActive[k]], &b = FPoints[FNext[FActive[k]]];
            const double x = a.y == b.y ? std::max(a.x, b.x) : a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < q.x && (best == FActive.size() || x > bestX)) {
                best = k;
                bestX = x;
            }
        }
        return best;
    }
    size_t ActiveIndex(uint32_t edge) const
    {
        return size_t(std::find(FActive.begin(), FActive.end(), edge) - FActive.begin());
    }
    void Insert(uint32_t edge, uint32_t helper)
    {
        FActive.push_back(edge);
        FHelper[edge] = helper;
    }
    void Remove(uint32_t edge)
    {
        const size_t k = ActiveIndex(edge);
        if (k == FActive.size()) return;
        FActive[k] = FActive.back();
        FActive.pop_back();
    }
    void Diagonal(uint32_t a, uint32_t b) { FDiagonals.push_back({a, b}); }
    void EndOfEdge(uint32_t v)
    {
        const uint32_t e = FPrev[v];
        if (FKind[FHelper[e]] == Kind::Merge) Diagonal(v, FHelper[e]);
        Remove(e);
    }
    void LeftHelperTo(uint32_t v, bool always)
    {
        const size_t k = LeftOf(v);
        if (k == FActive.size()) return; // (not a well-formed area: no edge to its left)
        const uint32_t e = FActive[k];
        if (always || FKind[FHelper[e]] == Kind::Merge) Diagonal(v, FHelper[e]);
        FHelper[e] = v;
    }

    void Partition()
    {
        const size_t n = FPoints.size();
        FKind.resize(n);
        FHelper.assign(n, 0);
        std::vector<uint32_t> order(n);
        for (uint32_t v = 0; v < n; ++v) {
            order[v] = v;
            FKind[v] = KindOf(v);
        }
        std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return Above(a, b); });
        for (const uint32_t v : order) switch (FKind[v]) {
            case Kind::Start: Insert(v, v); break;
            case Kind::End: EndOfEdge(v); break;
            case Kind::Split:
                LeftHelperTo(v, true);
                Insert(v, v);
                break;
            case Kind::Merge:
                EndOfEdge(v);
                LeftHelperTo(v, false);
                break;
            case Kind::Regular:
                if (Above(FPrev[v], v)) { // going down: the area on the right
                    EndOfEdge(v);
                    Insert(v, v);
                } else {
                    LeftHelperTo(v, false);
                }
                break;
            }
    }

    // The pieces between the edges and the diagonals, each walked with its
    // inside on the left: from a point, the next edge is the one nearest
    // clockwise to the edge it came in by.
    void Faces()
    {
        const size_t n = FPoints.size();
        std::vector<std::vector<uint32_t>> around(n);
        for (uint32_t v = 0; v < n; ++v) around[v] = {FPrev[v], FNext[v]};
        for (const auto& [a, b] : FDiagonals) {
            around[a].push_back(b);
            around[b].push_back(a);
        }
        for (uint32_t v = 0; v < n; ++v) {
            const Point2 o = FPoints[v];
            auto half = [&o](const Point2& p) { return p.y < o.y || (p.y == o.y && p.x < o.x); };
            std::sort(around[v].begin(), around[v].end(), [&](uint32_t a, uint32_t b) {
                const Point2 &p = FPoints[a], &q = FPoints[b];
                if (half(p) != half(q)) return !half(p);
                return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x) > 0;
            });
        }
        std::vector<std::vector<char>> walked(n);
        for (uint32_t v = 0; v < n; ++v) {
            walked[v].assign(around[v].size(), 0);
            // The edge to the previous point runs outside.
            for (size_t k = 0; k < around[v].size(); ++k)
                if (around[v][k] == FPrev[v] && FPrev[v] != FNext[v]) walked[v][k] = 1;
        }
        std::vector<uint32_t> face;
        for (uint32_t v = 0; v < n; ++v)
            for (size_t k = 0; k < around[v].size(); ++k) {
                if (walked[v][k]) continue;
                face.clear();
                uint32_t from = v;
                size_t at = k;
                while (!walked[from][at] && face.size() <= n) {
                    walked[from][at] = 1;
                    face.push_back(from);
                    const uint32_t to = around[from][at];
                    const std::vector<uint32_t>& there = around[to];
                    const size_t back = size_t(std::find(there.begin(), there.end(), from) - there.begin());
                    at = (back + there.size() - 1) % there.size();
                    from = to;
                }
                Monotone(face);
            }
    }

    void Emit(uint32_t a, uint32_t b, uint32_t c)
    {
        if (Turn(a, b, c) < 0) std::swap(b, c);
        FTriangles.push_back({a, b, c});
    }

    // A piece monotone in y, counter-clockwise, cut along its two sides.
    void Monotone(const std::vector<uint32_t>& face)
    {
        const size_t m = face.size();
        if (m < 3) return;
        size_t top = 0, bottom = 0;
        for (size_t k = 1; k < m; ++k) {
            if (Above(face[k], face[top])) top = k;
            if (Above(face[bottom], face[k])) bottom = k;
        }
        // Counter-clockwise from the top runs down its left side.
        std::vector<std::pair<uint32_t, bool>> sorted; // point, on the left side
        sorted.reserve(m);
        for (size_t k = top;; k = (k + 1) % m) {
            sorted.push_back({face[k], true});
            if (k == bottom) break;
        }
        for (size_t k = (bottom + 1) % m; k != top; k = (k + 1) % m) sorted.push_back({face[k], false});
        std::sort(sorted.begin(), sorted.end(), [this](const auto& a, const auto& b) { return Above(a.first, b.first); });
        std::vector<std::pair<uint32_t, bool>> stack{sorted[0], sorted[1]};
        for (size_t j = 2; j + 1 < m; ++j) {
            const auto u = sorted[j];
            if (u.second != stack.back().second) {
                while (stack.size() > 1) {
                    const auto t = stack.back();
                    stack.pop_back();
                    Emit(u.first, t.first, stack.back().first);
                }
                stack.clear();
                stack.push_back(sorted[j - 1]);
                stack.push_back(u);
            } else {
                auto last = stack.back();
                stack.pop_back();
                while (!stack.empty()) {
                    const uint32_t s = stack.back().first;
                    const bool inside = u.second ? Turn(s, last.first, u.first) > 0 : Turn(u.first, last.first, s) > 0;
                    if (!inside) break;
                    Emit(u.first, last.first, s);
                    last = stack.back();
                    stack.pop_back();
                }
                stack.push_back(last);
                stack.push_back(u);
            }
        }
        const uint32_t end = sorted[m - 1].first;
        while (stack.size() > 1) {
            const uint32_t t = stack.back().first;
            stack.pop_back();
            Emit(end, t, stack.back().first);
        }
    }

    std::vector<Point2> FPoints;
    std::vector<uint32_t> FPrev, FNext;
    std::vector<Kind> FKind;
    std::vector<uint32_t> FHelper; // by the edge's first point
    std::vector<uint32_t> FActive;
    std::vector<std::pair<uint32_t, uint32_t>> FDiagonals;
    std::vector<Triangle> FTriangles;
};

} // namespace

std::vector<Triangle> TriangulateRings(const std::vector<Outline>& rings)
{
    for (const Outline& r : rings)
        if (r.size() < 3) return {};
    return Sweep(rings).Run();
}

} // namespace grovanta
