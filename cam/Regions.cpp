#include "cam/Regions.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <numeric>

#include "cam/IntegerBox.h"
#include "cam/Polygons.h"

namespace grovanta {

namespace {

using polygons::Coord;
using polygons::IntPoint;
using polygons::Path;
using polygons::Paths;

struct Groups {
    std::vector<size_t> parent;
    size_t Find(size_t i)
    {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void Join(size_t a, size_t b) { parent[Find(a)] = Find(b); }
};

} // namespace

double GeometryScale(const Pattern& p) { return p.Facts().GeometryScale; }

void TrimRectangle(const Pattern& p, const GeometryOptions& o, double rect[4])
{
    if (o.Trim == TrimMode::Material) {
        const long double c = o.Overcut;
        rect[0] = double(p.BorderX - c);
        rect[1] = double(p.BorderY - c);
        rect[2] = double(p.MaterialRight() + c);
        rect[3] = double(p.MaterialTop() + c);
        return;
    }
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = double(p.PageWidth());
    rect[3] = double(p.PageHeight());
}

LayerGeometry BuildLayerGeometry(const Pattern& p, int layer, const GeometryOptions& options)
{
    const double scale = GeometryScale(p);
    const PatternLayer& l = p.Layers[layer];

    // Every groove as an integer path, turned counter-clockwise: with the
    // nonzero rule, parts of a self-crossing outline then add up instead
    // of cancelling.
    Paths paths;
    std::vector<IntegerBox> boxes;
    paths.reserve(l.Grooves.size());
    for (const GrooveSpan& g : l.Grooves) {
        Path path;
        path.reserve(g.End - g.Begin);
        for (size_t i = g.Begin; i < g.End; ++i) {
            const IntPoint q(Coord(std::llround(double(l.Points[i].x) * scale)),
                             Coord(std::llround(double(l.Points[i].y) * scale)));
            if (path.empty() || !(path.back() == q)) path.push_back(q);
        }
        while (path.size() > 1 && path.back() == path.front()) path.pop_back();
        if (path.size() < 3) continue;
        if (!polygons::Anticlockwise(path)) std::reverse(path.begin(), path.end());
        boxes.push_back(BoxOf(path));
        paths.push_back(std::move(path));
    }

    // Grooves that may overlap, found by their boxes: a sweep along Y, so
    // each groove is compared only with those level with it.
    Groups groups{std::vector<size_t>(paths.size())};
    std::iota(groups.parent.begin(), groups.parent.end(), 0);
    if (options.Merge) {
        std::vector<size_t> order(paths.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].y0 < boxes[b].y0; });
        std::vector<size_t> active;
        for (size_t i : order) {
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [&](size_t k) { return boxes[k].y1 < boxes[i].y0; }),
                         active.end());
            for (size_t k : active)
                if (boxes[k].Meets(boxes[i])) groups.Join(k, i);
            active.push_back(i);
        }
    }

    double rect[4];
    TrimRectangle(p, options, rect);
    const Path clip = polygons::ToPath({{rect[0], rect[1]}, {rect[2], rect[1]}, {rect[2], rect[3]}, {rect[0], rect[3]}},
                                       scale);

    std::vector<std::vector<size_t>> members(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) members[groups.Find(i)].push_back(i);

    LayerGeometry result;
    for (const std::vector<size_t>& group : members) {
        if (group.empty()) continue;
        // The library's outlines never cross themselves; touching at a
        // vertex is left as it is (making them strictly simple costs time
        // quadratic in the points of an outline). Room for the save's other
        // threads is kept.
        Paths grooves;
        grooves.reserve(group.size());
        for (size_t i : group) grooves.push_back(std::move(paths[i]));
        polygons::EnsureRoomFor(polygons::PointCount(grooves));
        std::vector<Region> regions =
            polygons::UnionRegions(std::move(grooves), options.Trim == TrimMode::None ? nullptr : &clip, scale);
        std::move(regions.begin(), regions.end(), std::back_inserter(result.Regions));
    }
    return result;
}

LayerGeometry LeaveOut(const Pattern& p, const LayerGeometry& layer, const std::vector<const LayerGeometry*>& cut,
                       double inset)
{
    if (cut.empty() || layer.Regions.empty()) return layer;
    const double scale = GeometryScale(p);
    // Outers turn counter-clockwise and holes clockwise: with the positive
    // rule a hole of one layer covered by another's region is cut. (Each
    // step's outlines are let go before the next: they are large.)
    Paths joined;
    for (const LayerGeometry* g : cut)
        for (const Region& r : g->Regions)
            for (Path& q : polygons::PathsOf(r, scale)) joined.push_back(std::move(q));
    polygons::EnsureRoomFor(polygons::PointCount(joined));
    joined = polygons::Union(std::move(joined), polygons::Fill::Positive);
    // (Round corners a twentieth of the inset coarse: what is left out
    // then comes that much nearer the cut's edge, still well inside what
    // a tool of that diameter cleared there.)
    Paths inside = polygons::Offset(std::move(joined), -inset * scale, 0.05 * inset * scale);
    if (inside.empty()) return layer;

    Paths rest;
    for (const Region& r : layer.Regions)
        for (Path& q : polygons::PathsOf(r, scale)) rest.push_back(std::move(q));
    polygons::EnsureRoomFor(polygons::PointCount(rest) + polygons::PointCount(inside));
    LayerGeometry result;
    result.Regions = polygons::DifferenceRegions(std::move(rest), std::move(inside), scale);
    return result;
}

} // namespace grovanta
