#include "cam/Polygons.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Memory.h"

namespace grovanta::polygons {

namespace {

// What a union or trim takes per input point, with room to spare: an edge
// record for each, the output points, the scan lists and the result
// (measured: 170 bytes a point for a 470,000-point layer of the largest page).
constexpr size_t kBytesPerPoint = 240;
// The library's limit on a miter's reach (round joins only here).
constexpr double kMiterLimit = 2.0;

ClipperLib::PolyFillType FillOf(Fill f) { return f == Fill::Positive ? ClipperLib::pftPositive : ClipperLib::pftNonZero; }

void CollectRegions(const ClipperLib::PolyNode& node, double scale, std::vector<Region>& out)
{
    for (const ClipperLib::PolyNode* outer : node.Childs) {
        Path contour = outer->Contour;
        ClipperLib::CleanPolygon(contour);
        if (contour.size() >= 3) {
            Region r;
            r.Outer = ToOutline(contour, scale);
            for (const ClipperLib::PolyNode* hole : outer->Childs) {
                Path h = hole->Contour;
                ClipperLib::CleanPolygon(h);
                if (h.size() >= 3) r.Holes.push_back(ToOutline(h, scale));
            }
            out.push_back(std::move(r));
        }
        for (const ClipperLib::PolyNode* hole : outer->Childs) CollectRegions(*hole, scale, out);
    }
}

} // namespace

Path ToPath(const Outline& o, double scale)
{
    Path path;
    path.reserve(o.size());
    for (const Point2& q : o) path.emplace_back(Coord(std::llround(q.x * scale)), Coord(std::llround(q.y * scale)));
    return path;
}

Outline ToOutline(const Path& path, double scale)
{
    Outline o;
    o.reserve(path.size());
    for (const IntPoint& q : path) o.push_back({double(q.X) / scale, double(q.Y) / scale});
    return o;
}

Paths PathsOf(const Region& r, double scale)
{
    Paths out;
    out.reserve(1 + r.Holes.size());
    out.push_back(ToPath(r.Outer, scale));
    for (const Outline& h : r.Holes) out.push_back(ToPath(h, scale));
    return out;
}

size_t PointCount(const Paths& p)
{
    size_t n = 0;
    for (const Path& q : p) n += q.size();
    return n;
}

void EnsureRoomFor(size_t points)
{
    const size_t need = points * kBytesPerPoint + (size_t{16} << 20);
    if (AddressSpaceLeft() < need + need / 4 + (size_t{32} << 20)) throw std::bad_alloc();
}

Paths Union(Paths subject, Fill fill)
{
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    Paths().swap(subject); // (the library holds its own copy)
    Paths out;
    c.Execute(ClipperLib::ctUnion, out, FillOf(fill), FillOf(fill));
    return out;
}

Paths Difference(Paths subject, Paths clip)
{
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(clip, ClipperLib::ptClip, true);
    Paths().swap(subject);
    Paths().swap(clip);
    Paths out;
    c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

Paths Offset(Paths outlines, double delta, double tolerance)
{
    ClipperLib::ClipperOffset o(kMiterLimit, tolerance);
    o.AddPaths(outlines, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths().swap(outlines);
    Paths out;
    o.Execute(out, delta);
    return out;
}

Paths Band(const Paths& rings, double halfWidth, double tolerance)
{
    ClipperLib::ClipperOffset o(kMiterLimit, tolerance);
    o.AddPaths(rings, ClipperLib::jtRound, ClipperLib::etClosedLine);
    Paths out;
    o.Execute(out, halfWidth);
    return out;
}

void Clean(Paths& outlines, double distance)
{
    ClipperLib::CleanPolygons(outlines, distance);
    outlines.erase(std::remove_if(outlines.begin(), outlines.end(), [](const Path& p) { return p.size() < 3; }),
                   outlines.end());
}

std::vector<Region> UnionRegions(Paths subject, const Path* within, double scale)
{
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    Paths().swap(subject);
    ClipperLib::PolyTree tree;
    if (within == nullptr) {
        c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } else {
        // Union and trim in one pass: inside the outlines and `within`.
        c.AddPath(*within, ClipperLib::ptClip, true);
        c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    std::vector<Region> out;
    CollectRegions(tree, scale, out);
    return out;
}

namespace {

std::vector<Region> ClipRegions(Paths subject, Paths clip, double scale, ClipperLib::ClipType type)
{
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(clip, ClipperLib::ptClip, true);
    Paths().swap(subject);
    Paths().swap(clip);
    ClipperLib::PolyTree tree;
    c.Execute(type, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<Region> out;
    CollectRegions(tree, scale, out);
    return out;
}

} // namespace

std::vector<Region> IntersectionRegions(Paths subject, Paths clip, double scale)
{
    return ClipRegions(std::move(subject), std::move(clip), scale, ClipperLib::ctIntersection);
}

std::vector<Region> DifferenceRegions(Paths subject, Paths clip, double scale)
{
    return ClipRegions(std::move(subject), std::move(clip), scale, ClipperLib::ctDifference);
}

} // namespace grovanta::polygons
