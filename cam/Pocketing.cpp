#include "Pocketing.h"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <memory>

#include "IntegerBox.h"
#include "Planner.h"
#include "ExtMath.h"

namespace grovanta {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// A tile is at least this many tools wide, so that the overlap (a little
// more than the tool's radius all round) stays a small part of it.
constexpr double kTileTools = 4;
// About this many outline points in a tile: the smaller the tiles, the
// faster the offsets, and the more of the region lies in two tiles.
constexpr double kTilePoints = 200;
// The most pass points a piece makes (about 64 MB of them): a region that
// would make more with a fine stepover is pocketed in tiles too.
constexpr double kMostPassPoints = 4e6;

namespace {

Path ToPath(const Outline& o, double scale)
{
    Path path;
    for (const Point2& q : o) path.emplace_back(cInt(std::llround(q.x * scale)), cInt(std::llround(q.y * scale)));
    return path;
}

// Offsets closed outlines inwards by delta with round corners; the arcs
// are chords no farther than `tolerance` from the true arc (so a tool
// centre on them comes that much closer to the outline at most). Points
// closer than a micrometre to a line through their neighbours are dropped.
Paths Inset(const Paths& in, double delta, double tolerance)
{
    ClipperLib::ClipperOffset o(2.0, tolerance);
    o.AddPaths(in, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths out;
    o.Execute(out, -delta);
    ClipperLib::CleanPolygons(out, 10);
    out.erase(std::remove_if(out.begin(), out.end(), [](const Path& p) { return p.size() < 3; }), out.end());
    return out;
}

bool Cross(IntPoint a, IntPoint b, IntPoint c, IntPoint d)
{
    auto side = [](IntPoint p, IntPoint q, IntPoint r) {
        const long double v = (long double)(q.X - p.X) * (r.Y - p.Y) - (long double)(q.Y - p.Y) * (r.X - p.X);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    return side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0;
}

// The part of a closed outline inside a box (Sutherland-Hodgman, one side
// at a time): a single outline whose pieces are joined along the box's
// sides, which fills the same area with the nonzero rule.
Path ClipToBox(const Path& in, const IntegerBox& b)
{
    Path cur = in;
    for (int side = 0; side < 4 && !cur.empty(); ++side) {
        auto inside = [&](IntPoint q) {
            switch (side) {
            case 0: return q.X >= b.x0;
            case 1: return q.X <= b.x1;
            case 2: return q.Y >= b.y0;
            default: return q.Y <= b.y1;
            }
        };
        auto cross = [&](IntPoint a, IntPoint c) {
            const bool vertical = side < 2;
            const cInt at = side == 0 ? b.x0 : side == 1 ? b.x1 : side == 2 ? b.y0 : b.y1;
            const long double u = vertical ? (long double)(at - a.X) / (c.X - a.X) : (long double)(at - a.Y) / (c.Y - a.Y);
            return vertical ? IntPoint(at, cInt(std::llround(a.Y + u * (c.Y - a.Y))))
                            : IntPoint(cInt(std::llround(a.X + u * (c.X - a.X))), at);
        };
        Path out;
        for (size_t i = 0; i < cur.size(); ++i) {
            const IntPoint a = cur[(i + cur.size() - 1) % cur.size()], c = cur[i];
            const bool ia = inside(a), ic = inside(c);
            if (ic) {
                if (!ia) out.push_back(cross(a, c));
                out.push_back(c);
            } else if (ia) {
                out.push_back(cross(a, c));
            }
        }
        cur = std::move(out);
    }
    return cur;
}

// The area the tool's centre may reach, with each outline's box so that a
// question about a short move looks only at the outlines near it.
struct CentreArea {
    Paths Outlines;
    std::vector<IntegerBox> Boxes;
    std::vector<bool> Outer;
    explicit CentreArea(const Paths& p) : Outlines(p)
    {
        for (const Path& q : p) {
            Boxes.push_back(BoxOf(q));
            Outer.push_back(ClipperLib::Orientation(q));
        }
    }
    // Whether the centre may go straight from a to b: a inside, and no
    // outline crossed on the way.
    bool Allows(IntPoint a, IntPoint b) const
    {
        const IntegerBox s{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
        int inside = 0;
        for (size_t k = 0; k < Outlines.size(); ++k) {
            const IntegerBox& o = Boxes[k];
            if (!o.Meets(s)) continue;
            if (o.Holds(a) && ClipperLib::PointInPolygon(a, Outlines[k]) != 0)
                inside += Outer[k] ? 1 : -1;
            const Path& p = Outlines[k];
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                if (Cross(a, b, p[j], p[i])) return false;
        }
        return inside > 0;
    }
};

long double BoxDistance2(const IntegerBox& b, IntPoint at)
{
    const long double dx = (long double)std::max<cInt>({0, b.x0 - at.X, at.X - b.x1});
    const long double dy = (long double)std::max<cInt>({0, b.y0 - at.Y, at.Y - b.y1});
    return dx * dx + dy * dy;
}

// The rings of a piece's passes (innermost first) grouped into connected
// areas (an outer ring and the holes in it), each area under the area of
// the next pass out that holds it; the outermost pass's areas under a root
// without rings.
struct PassTree {
    struct Node {
        Paths Rings;
        IntegerBox Box;
        std::vector<size_t> Inner;
    };
    std::vector<Node> Nodes;
    size_t Root = 0;

    // Takes the rings out of the first `count` passes.
    PassTree(std::vector<Paths>& passes, size_t count)
    {
        Nodes.push_back({});
        std::vector<size_t> outer; // the areas of the pass before (further in)
        for (size_t i = 0; i < count; ++i) {
            // Outer rings turn anticlockwise, holes clockwise; a hole goes
            // with the smallest outer ring around it.
            std::vector<size_t> areas;
            for (Path& ring : passes[i])
                if (ClipperLib::Orientation(ring)) {
                    areas.push_back(Nodes.size());
                    const IntegerBox box = BoxOf(ring);
                    Nodes.push_back({{std::move(ring)}, box, {}});
                }
            for (Path& ring : passes[i]) {
                if (ring.empty() || ClipperLib::Orientation(ring)) continue;
                size_t holder = areas.empty() ? 0 : areas.front();
                double smallest = -1;
                for (size_t a : areas) {
                    const double size = std::fabs(ClipperLib::Area(Nodes[a].Rings.front()));
                    if (ClipperLib::PointInPolygon(ring.front(), Nodes[a].Rings.front()) != 0 &&
                        (smallest < 0 || size < smallest))
                        smallest = size, holder = a;
                }
                if (holder == 0) { // (no outer ring at all: cut as an area of its own)
                    holder = Nodes.size();
                    Nodes.push_back({{}, BoxOf(ring), {}});
                    areas.push_back(holder);
                }
                Nodes[holder].Rings.push_back(std::move(ring));
            }
            Paths().swap(passes[i]);
            // The areas of the pass before, each under the one of these
            // that holds its first point (inside the outer ring, outside
            // its holes); none found (rounding): under the root.
            for (size_t inner : outer) {
                const IntPoint q = Nodes[inner].Rings.front().front();
                size_t holder = 0;
                for (size_t a : areas) {
                    const Paths& r = Nodes[a].Rings;
                    bool in = ClipperLib::PointInPolygon(q, r.front()) != 0;
                    for (size_t h = 1; h < r.size() && in; ++h) in = ClipperLib::PointInPolygon(q, r[h]) != 1;
                    if (in) {
                        holder = a;
                        break;
                    }
                }
                Nodes[holder].Inner.push_back(inner);
            }
            outer = std::move(areas);
        }
        for (size_t a : outer) Nodes[Root].Inner.push_back(a);
    }
};

size_t Nearest(const Path& p, IntPoint from)
{
    size_t best = 0;
    long double d = -1;
    for (size_t i = 0; i < p.size(); ++i) {
        const long double dx = p[i].X - from.X, dy = p[i].Y - from.Y, e = dx * dx + dy * dy;
        if (d < 0 || e < d) d = e, best = i;
    }
    return best;
}

} // namespace

void PlanPocketing(Planner& g, ToolpathSummary& s, const Pattern& p, int layer, const LayerGeometry& geometry,
                   const MachiningSettings& m)
{
    const double scale = GeometryScale(p);
    const double radius = m.ToolDiameter / 2, step = m.ToolDiameter * m.StepoverPercent / 100;
    const double depth = m.Depth[layer];
    const double clear = p.Millimetres ? 0.5 : 0.02; // above a floor already cut, before a plunge
    const double safe = m.SafeHeight;
    const double allowance = std::max(0.0, m.FinishAllowance);

    // The pieces to pocket: whole regions, or tiles of the large ones. Only
    // their outlines are held; a piece's passes are made when it is cut
    // and let go after, so a program's memory is one piece's passes however
    // fine the stepover (a tiny tool makes thousands of passes).
    struct Piece {
        Paths Outline;
        size_t Region;
    };
    std::vector<Piece> pieces;
    std::vector<bool> regionCut(geometry.Regions.size(), false);
    for (size_t ri = 0; ri < geometry.Regions.size(); ++ri) {
        const Region& r = geometry.Regions[ri];
        ++s.Regions;
        Paths outline = {ToPath(r.Outer, scale)};
        size_t points = outline[0].size();
        for (const Outline& h : r.Holes) {
            outline.push_back(ToPath(h, scale));
            points += h.size();
        }
        const IntegerBox b = BoxOf(outline[0]);
        const double w = double(b.x1 - b.x0), h = double(b.y1 - b.y0);
        // About how many pass points the region makes: its points for each
        // pass across its half-width (area over perimeter, for a strip).
        double area = 0, perimeter = 0;
        for (const Path& q : outline) {
            area += (&q == &outline[0] ? 1 : -1) * std::fabs(ClipperLib::Area(q));
            for (size_t i = 0, j = q.size() - 1; i < q.size(); j = i++)
                perimeter += ExtHypot(double(q[i].X - q[j].X), double(q[i].Y - q[j].Y));
        }
        const double passPoints =
            double(points) * std::max(0.0, area) / std::max(1.0, perimeter) / std::max(1.0, step * scale);
        if (points <= m.TilePoints && passPoints <= kMostPassPoints) {
            pieces.push_back({std::move(outline), ri});
            continue;
        }
        // Square tiles of about kTilePoints points each, at least kTileTools
        // tools wide, and small enough for the passes of one to stay within
        // kMostPassPoints. Each tile's piece is the region within the tile
        // grown by a little more than the tool's radius: a centre the whole
        // region allows in the tile, the piece allows too, so the pieces
        // together clear what the region would; and every cut stays in the
        // region.
        const double side = std::max(kTileTools * m.ToolDiameter * scale,
                                     std::min(std::sqrt(w * h * kTilePoints / double(points)),
                                              2 * step * scale * kMostPassPoints / kTilePoints));
        const int nx = std::max(1, int(std::ceil(w / side))), ny = std::max(1, int(std::ceil(h / side)));
        const double grow = 0.55 * m.ToolDiameter * scale;
        std::vector<IntegerBox> boxes;
        for (const Path& q : outline) boxes.push_back(BoxOf(q));
        for (int ty = 0; ty < ny; ++ty)
            for (int tx = 0; tx < nx; ++tx) {
                const IntegerBox t{cInt(std::floor(double(b.x0) + w * tx / nx - grow)),
                                   cInt(std::floor(double(b.y0) + h * ty / ny - grow)),
                                   cInt(std::ceil(double(b.x0) + w * (tx + 1) / nx + grow)),
                                   cInt(std::ceil(double(b.y0) + h * (ty + 1) / ny + grow))};
                Paths piece;
                for (size_t k = 0; k < outline.size(); ++k) {
                    const IntegerBox& o = boxes[k];
                    if (!o.Meets(t)) continue;
                    if (t.Holds(o)) piece.push_back(outline[k]);
                    else if (Path c = ClipToBox(outline[k], t); c.size() >= 3) piece.push_back(std::move(c));
                }
                if (piece.empty()) continue;
                // Clipping leaves edges doubled along the tile's sides:
                // a union gives clean outlines with the same area.
                ClipperLib::Clipper c;
                c.AddPaths(piece, ClipperLib::ptSubject, true);
                Paths clean;
                c.Execute(ClipperLib::ctUnion, clean, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                if (!clean.empty()) pieces.push_back({std::move(clean), ri});
            }
    }

    // The passes of one piece, innermost first, and the area the tool's
    // centre may reach; no passes when the tool fits nowhere.
    const double fine = (p.Millimetres ? 0.01 : 0.0004) * scale, coarse = std::max(fine, step * scale / 20);
    auto passesOf = [&](const Paths& outline, Paths& area, Paths& finish, size_t& ringPasses) {
        std::vector<Paths> passes;
        // The tool's centre stays a radius from the outline (within a
        // hundredth of a millimetre on arcs), and the allowance for the
        // finishing pass more; the passes inside it can be coarser, as
        // nothing there touches the outline.
        area = Inset(outline, (radius + allowance) * scale, fine);
        if (allowance > 0 && !area.empty()) finish = Inset(outline, radius * scale, fine);
        // (Too narrow for the allowance, but not for the tool: roughed to the walls.)
        if (area.empty() && allowance > 0) area = Inset(outline, radius * scale, fine);
        if (area.empty()) return passes;
        for (Paths pass = area; !pass.empty();) {
            passes.push_back(pass);
            Paths next = Inset(pass, step * scale, coarse);
            // A stepover above the radius can leave a middle the last pass
            // does not reach: one more pass around what is left.
            if (next.empty() && step > radius) {
                next = Inset(pass, radius * scale, coarse);
                if (!next.empty()) passes.push_back(next);
                break;
            }
            if (next.empty()) break;
            pass = std::move(next);
        }
        std::reverse(passes.begin(), passes.end());
        ringPasses = passes.size();
        // Where the passes' discs do not reach (at corners, with a stepover
        // above half the tool): one more pass around each such piece, last.
        if (step > radius) {
            ClipperLib::ClipperOffset band(2.0, coarse);
            for (const Paths& pass : passes) band.AddPaths(pass, ClipperLib::jtRound, ClipperLib::etClosedLine);
            Paths swept;
            band.Execute(swept, radius * scale * 0.98);
            ClipperLib::Clipper c;
            c.AddPaths(area, ClipperLib::ptSubject, true);
            c.AddPaths(swept, ClipperLib::ptClip, true);
            Paths left;
            c.Execute(ClipperLib::ctDifference, left, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            const double least = (p.Millimetres ? 0.05 : 0.002) * scale, minArea = least * least;
            left.erase(std::remove_if(left.begin(), left.end(),
                                      [&](const Path& q) { return q.size() < 3 || std::fabs(ClipperLib::Area(q)) < minArea; }),
                       left.end());
            if (!left.empty()) passes.push_back(left);
        }
        return passes;
    };

    // Pieces in nearest-next order, by the first point of their outline.
    IntPoint at(0, 0); // the page's corner, wherever the program's origin is: the same order
    std::vector<bool> done(pieces.size(), false);
    const int levels = PassCount(depth, m.StepDown);
    for (size_t n = 0; n < pieces.size() && !g.Failed; ++n) {
        size_t next = 0;
        long double best = -1;
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (done[k]) continue;
            const IntPoint e = pieces[k].Outline.front().front();
            const long double dx = e.X - at.X, dy = e.Y - at.Y, d = dx * dx + dy * dy;
            if (best < 0 || d < best) best = d, next = k;
        }
        done[next] = true;
        Paths area, finish;
        size_t ringPasses = 0; // the passes before the corners' (with a stepover above the radius)
        std::vector<Paths> passes = passesOf(pieces[next].Outline, area, finish, ringPasses);
        Paths().swap(pieces[next].Outline); // its memory back
        if (!passes.empty()) {
            regionCut[pieces[next].Region] = true;
            const CentreArea centre(area);
            const double linkMost = 3 * m.ToolDiameter * scale;
            // The ramp's descent per unit along the ring; a ring shorter than
            // the tool's diameter gives it no room (a straight plunge).
            const double slope = m.RampAngle >= 90 ? 0 : TanD(m.RampAngle * kPiDouble / 180);
            const double rampRing = m.ToolDiameter;
            double floor = 0; // what the piece is cut down to so far
            bool down = false;  // at the level, in what is cut
            // One ring at depth z, from its point nearest the tool: over at
            // depth only a short way inside the piece (3 tool diameters: a
            // longer link would slot through stock as long as a pass), else
            // up, over, and down to just above what is already cut, then
            // down along the ring at the ramp's angle (around it again where
            // it is short: a helix) and once round at z from where the ramp
            // ends. Climb milling goes round the rings as the polygon library
            // gives them (outer rings anticlockwise: with the spindle turning
            // clockwise, the wall is on the cutter's right); conventional the
            // other way.
            auto cutRing = [&](const Path& contour, double z, bool ramp) {
                const size_t n = contour.size();
                const size_t start = Nearest(contour, at);
                auto point = [&](size_t k) {
                    const IntPoint q = contour[m.Conventional ? (start + n - k % n) % n : (start + k) % n];
                    return PagePoint{q.X / scale, q.Y / scale};
                };
                const IntPoint s0 = contour[start];
                const double sx = s0.X / scale, sy = s0.Y / scale;
                const double link = ExtHypot(double(s0.X - at.X), double(s0.Y - at.Y));
                if (down && link <= linkMost && centre.Allows(at, s0)) {
                    g.Cut(sx, sy, z, m.Feed); // over to the next pass, inside the piece
                    for (size_t k = 1; k <= n; ++k) g.Cut(point(k).X, point(k).Y, z, m.Feed);
                    at = s0;
                    return;
                }
                g.Rapid(g.X, g.Y, safe);
                g.Rapid(sx, sy, safe);
                g.Rapid(sx, sy, floor + clear);
                down = true;
                // (As far round the ring as the ramp needs room: a long ring
                // is not measured whole.)
                double perimeter = 0;
                for (size_t k = 0; k < n && perimeter < rampRing; ++k) {
                    const PagePoint a = point(k), b = point(k + 1);
                    perimeter += std::sqrt((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y));
                }
                if (!ramp || slope <= 0 || perimeter < rampRing) {
                    g.Cut(sx, sy, z, m.Plunge);
                    if (ramp) ++s.Plunges; // no room to ramp
                    for (size_t k = 1; k <= n; ++k) g.Cut(point(k).X, point(k).Y, z, m.Feed);
                    at = s0;
                    return;
                }
                double zNow = floor + clear, px = sx, py = sy;
                size_t k = 0;
                while (zNow > z) {
                    const PagePoint q = point(k + 1);
                    const double d = std::sqrt((q.X - px) * (q.X - px) + (q.Y - py) * (q.Y - py));
                    if (zNow - d * slope <= z) {
                        const double t = (zNow - z) / slope / d;
                        px += (q.X - px) * t, py += (q.Y - py) * t;
                        g.Cut(px, py, z, m.Feed);
                        break;
                    }
                    zNow -= d * slope;
                    px = q.X, py = q.Y;
                    g.Cut(px, py, zNow, m.Feed);
                    ++k;
                }
                for (size_t j = 1; j <= n; ++j) g.Cut(point(k + j).X, point(k + j).Y, z, m.Feed);
                g.Cut(px, py, z, m.Feed);
                at = IntPoint(cInt(std::llround(px * scale)), cInt(std::llround(py * scale)));
            };
            // Rings nearest-next (by their boxes).
            auto cutRings = [&](const Paths& rings, double z, bool ramp) {
                std::vector<IntegerBox> boxes;
                for (const Path& ring : rings) boxes.push_back(BoxOf(ring));
                std::vector<bool> cut(rings.size(), false);
                for (size_t left = rings.size(); left > 0; --left) {
                    size_t ring = 0;
                    long double nearest = -1;
                    for (size_t k = 0; k < rings.size(); ++k) {
                        if (cut[k]) continue;
                        const long double d = BoxDistance2(boxes[k], at);
                        if (nearest < 0 || d < nearest) nearest = d, ring = k;
                    }
                    cut[ring] = true;
                    cutRing(rings[ring], z, ramp);
                }
            };
            // The passes' connected areas as a tree: each inside the area of
            // the next pass out that holds it. An area is cut after the
            // areas it holds (inside out), each of those nearest-next, so
            // the tool finishes one lobe of a region before the next and the
            // link from an area to the ring around it is short.
            const PassTree tree(passes, ringPasses); // (the ring passes' rings moved into it)
            // (A loop with its own stack, not recursion: a tiny tool makes
            // a tree thousands of passes deep.)
            auto cutArea = [&](size_t root, double z) {
                struct Frame {
                    size_t Node;
                    std::vector<bool> Done; // of its inner areas
                    size_t Left;
                };
                std::vector<Frame> stack;
                stack.push_back({root, std::vector<bool>(tree.Nodes[root].Inner.size(), false),
                                 tree.Nodes[root].Inner.size()});
                while (!stack.empty() && !g.Failed) {
                    Frame& f = stack.back();
                    const std::vector<size_t>& inner = tree.Nodes[f.Node].Inner;
                    if (f.Left == 0) {
                        const size_t node = f.Node;
                        stack.pop_back();
                        cutRings(tree.Nodes[node].Rings, z, true);
                        continue;
                    }
                    size_t pick = 0;
                    long double nearest = -1;
                    for (size_t k = 0; k < inner.size(); ++k) {
                        if (f.Done[k]) continue;
                        const long double d = BoxDistance2(tree.Nodes[inner[k]].Box, at);
                        if (nearest < 0 || d < nearest) nearest = d, pick = k;
                    }
                    f.Done[pick] = true;
                    --f.Left;
                    const size_t next = inner[pick];
                    stack.push_back({next, std::vector<bool>(tree.Nodes[next].Inner.size(), false),
                                     tree.Nodes[next].Inner.size()});
                }
            };
            for (int level = 1; level <= levels && !g.Failed; ++level) {
                const double z = -depth * level / levels; // even levels: none a sliver
                down = false;
                cutArea(tree.Root, z);
                for (size_t k = ringPasses; k < passes.size(); ++k) cutRings(passes[k], z, true);
                floor = z;
                g.Progress((double(n) + double(level) / levels) / double(pieces.size()));
            }
            // The walls' allowance in one last pass at the full depth, down
            // into the pocket the roughing cleared.
            if (!finish.empty() && !g.Failed) {
                down = false;
                cutRings(finish, -depth, false);
            }
            g.Rapid(g.X, g.Y, safe);
        }
        g.Progress(double(n + 1) / double(pieces.size()));
    }
    for (size_t ri = 0; ri < geometry.Regions.size(); ++ri) {
        if (regionCut[ri]) continue;
        const Region& r = geometry.Regions[ri];
        ++s.UncutRegions;
        double a = std::fabs(OutlineArea(r.Outer));
        for (const Outline& h : r.Holes) a -= std::fabs(OutlineArea(h));
        s.UncutArea += a;
    }
}

} // namespace grovanta
