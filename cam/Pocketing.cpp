#include "cam/Pocketing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cam/IntegerBox.h"
#include "cam/Polygons.h"
#include "cam/Planner.h"
#include "base/ExtMath.h"

namespace grovanta {

using polygons::Coord;
using polygons::IntPoint;
using polygons::Path;
using polygons::Paths;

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

// Offsets closed outlines inwards by delta with round corners; the arcs
// are chords no farther than `tolerance` from the true arc (so a tool
// centre on them comes that much closer to the outline at most). Points
// closer than a micrometre to a line through their neighbours are dropped.
Paths Inset(const Paths& in, double delta, double tolerance)
{
    Paths out = polygons::Offset(in, -delta, tolerance);
    polygons::Clean(out, 10);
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
            const Coord at = side == 0 ? b.x0 : side == 1 ? b.x1 : side == 2 ? b.y0 : b.y1;
            const long double u = vertical ? (long double)(at - a.X) / (c.X - a.X) : (long double)(at - a.Y) / (c.Y - a.Y);
            return vertical ? IntPoint(at, Coord(std::llround(a.Y + u * (c.Y - a.Y))))
                            : IntPoint(Coord(std::llround(a.X + u * (c.X - a.X))), at);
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
            Outer.push_back(polygons::Anticlockwise(q));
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
            if (o.Holds(a) && polygons::Locate(a, Outlines[k]) != 0)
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
    const long double dx = (long double)std::max<Coord>({0, b.x0 - at.X, at.X - b.x1});
    const long double dy = (long double)std::max<Coord>({0, b.y0 - at.Y, at.Y - b.y1});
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
                if (polygons::Anticlockwise(ring)) {
                    areas.push_back(Nodes.size());
                    const IntegerBox box = BoxOf(ring);
                    Nodes.push_back({{std::move(ring)}, box, {}});
                }
            for (Path& ring : passes[i]) {
                if (ring.empty() || polygons::Anticlockwise(ring)) continue;
                size_t holder = areas.empty() ? 0 : areas.front();
                double smallest = -1;
                for (size_t a : areas) {
                    const double size = std::fabs(polygons::SignedArea(Nodes[a].Rings.front()));
                    if (polygons::Locate(ring.front(), Nodes[a].Rings.front()) != 0 &&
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
                    bool in = polygons::Locate(q, r.front()) != 0;
                    for (size_t h = 1; h < r.size() && in; ++h) in = polygons::Locate(q, r[h]) != 1;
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

// The sizes a layer's pocketing works with: the tool's in design units,
// the tolerances in the polygon library's integer units.
struct PocketSizes {
    double Scale = 1;     // integer units per design unit
    double Radius = 0;    // the tool's
    double Step = 0;      // the stepover
    double Allowance = 0; // left on the walls for the finishing pass
    double Fine = 0;      // arc tolerance of the passes along the outline
    double Coarse = 0;    // and of those inside, which touch no outline
    double Least = 0;     // the side of the smallest corner left worth a pass
    double Clear = 0;     // above a floor already cut, before a plunge
    PocketSizes(const Pattern& p, const MachiningSettings& m)
        : Scale(GeometryScale(p)),
          Radius(m.ToolDiameter / 2),
          Step(m.ToolDiameter * m.StepoverPercent / 100),
          Allowance(std::max(0.0, m.FinishAllowance)),
          Fine(p.Facts().ArcTolerance * Scale),
          Coarse(std::max(Fine, Step * Scale / 20)),
          Least(p.Facts().LeastCorner * Scale),
          Clear(p.Facts().Clearance)
    {
    }
};

// What is pocketed at a time: a whole region, or a tile of a large one.
// Only outlines are held; a piece's passes are made when it is cut and
// let go after, so a program's memory is one piece's passes however fine
// the stepover (a tiny tool makes thousands of passes).
struct Piece {
    Paths Outline;
    size_t Region;
};

// About how many pass points an outline makes: its points for each pass
// across its half-width (area over perimeter, for a strip).
double PassPointEstimate(const Paths& outline, double step)
{
    double area = 0, perimeter = 0;
    for (const Path& q : outline) {
        area += (&q == &outline[0] ? 1 : -1) * std::fabs(polygons::SignedArea(q));
        for (size_t i = 0, j = q.size() - 1; i < q.size(); j = i++)
            perimeter += ExtHypot(double(q[i].X - q[j].X), double(q[i].Y - q[j].Y));
    }
    return double(polygons::PointCount(outline)) * std::max(0.0, area) / std::max(1.0, perimeter) / std::max(1.0, step);
}

// A large region's outline as square tiles of about kTilePoints points
// each, at least kTileTools tools wide, and small enough for the passes of
// one to stay within kMostPassPoints. Each tile's piece is the region
// within the tile grown by a little more than the tool's radius: a centre
// the whole region allows in the tile, the piece allows too, so the pieces
// together clear what the region would; and every cut stays in the region.
std::vector<Paths> Tiles(const Paths& outline, const PocketSizes& z)
{
    std::vector<Paths> tiles;
    const IntegerBox b = BoxOf(outline[0]);
    const double w = double(b.x1 - b.x0), h = double(b.y1 - b.y0);
    const double diameter = 2 * z.Radius;
    const double side = std::max(kTileTools * diameter * z.Scale,
                                 std::min(std::sqrt(w * h * kTilePoints / double(polygons::PointCount(outline))),
                                          2 * z.Step * z.Scale * kMostPassPoints / kTilePoints));
    const int nx = std::max(1, int(std::ceil(w / side))), ny = std::max(1, int(std::ceil(h / side)));
    const double grow = 0.55 * diameter * z.Scale;
    std::vector<IntegerBox> boxes;
    for (const Path& q : outline) boxes.push_back(BoxOf(q));
    for (int ty = 0; ty < ny; ++ty)
        for (int tx = 0; tx < nx; ++tx) {
            const IntegerBox t{Coord(std::floor(double(b.x0) + w * tx / nx - grow)),
                               Coord(std::floor(double(b.y0) + h * ty / ny - grow)),
                               Coord(std::ceil(double(b.x0) + w * (tx + 1) / nx + grow)),
                               Coord(std::ceil(double(b.y0) + h * (ty + 1) / ny + grow))};
            Paths piece;
            for (size_t k = 0; k < outline.size(); ++k) {
                const IntegerBox& o = boxes[k];
                if (!o.Meets(t)) continue;
                if (t.Holds(o)) piece.push_back(outline[k]);
                else if (Path c = ClipToBox(outline[k], t); c.size() >= 3) piece.push_back(std::move(c));
            }
            if (piece.empty()) continue;
            // Clipping leaves edges doubled along the tile's sides: a union
            // gives clean outlines with the same area.
            Paths clean = polygons::Union(std::move(piece));
            if (!clean.empty()) tiles.push_back(std::move(clean));
        }
    return tiles;
}

std::vector<Piece> PiecesOf(const LayerGeometry& geometry, const MachiningSettings& m, const PocketSizes& z)
{
    std::vector<Piece> pieces;
    for (size_t ri = 0; ri < geometry.Regions.size(); ++ri) {
        Paths outline = polygons::PathsOf(geometry.Regions[ri], z.Scale);
        if (polygons::PointCount(outline) <= m.TilePoints && PassPointEstimate(outline, z.Step * z.Scale) <= kMostPassPoints) {
            pieces.push_back({std::move(outline), ri});
            continue;
        }
        for (Paths& tile : Tiles(outline, z)) pieces.push_back({std::move(tile), ri});
    }
    return pieces;
}

// A piece's passes, innermost first, and the area the tool's centre may
// reach; no passes when the tool fits nowhere.
struct PiecePasses {
    std::vector<Paths> Passes;
    size_t RingPasses = 0; // those before the corners' (with a stepover above the radius)
    Paths Area;            // where the centre may go
    Paths Finish;          // the finishing pass, with an allowance
};

// Where the passes' discs do not reach (at corners, with a stepover above
// half the tool): the pieces left, to go round once more.
Paths CornersLeft(const PiecePasses& r, const PocketSizes& z)
{
    Paths rings;
    for (const Paths& pass : r.Passes) rings.insert(rings.end(), pass.begin(), pass.end());
    Paths left = polygons::Difference(r.Area, polygons::Band(rings, z.Radius * z.Scale * 0.98, z.Coarse));
    const double minArea = z.Least * z.Least;
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const Path& q) { return q.size() < 3 || std::fabs(polygons::SignedArea(q)) < minArea; }),
               left.end());
    return left;
}

PiecePasses PassesOf(const Paths& outline, const PocketSizes& z)
{
    PiecePasses r;
    // The tool's centre stays a radius from the outline (within a
    // hundredth of a millimetre on arcs), and the allowance for the
    // finishing pass more; the passes inside it can be coarser, as nothing
    // there touches the outline.
    r.Area = Inset(outline, (z.Radius + z.Allowance) * z.Scale, z.Fine);
    if (z.Allowance > 0 && !r.Area.empty()) r.Finish = Inset(outline, z.Radius * z.Scale, z.Fine);
    // (Too narrow for the allowance, but not for the tool: roughed to the walls.)
    if (r.Area.empty() && z.Allowance > 0) r.Area = Inset(outline, z.Radius * z.Scale, z.Fine);
    if (r.Area.empty()) return r;
    for (Paths pass = r.Area; !pass.empty();) {
        r.Passes.push_back(pass);
        Paths next = Inset(pass, z.Step * z.Scale, z.Coarse);
        // A stepover above the radius can leave a middle the last pass does
        // not reach: one more pass around what is left.
        if (next.empty() && z.Step > z.Radius) {
            next = Inset(pass, z.Radius * z.Scale, z.Coarse);
            if (!next.empty()) r.Passes.push_back(next);
            break;
        }
        if (next.empty()) break;
        pass = std::move(next);
    }
    std::reverse(r.Passes.begin(), r.Passes.end());
    r.RingPasses = r.Passes.size();
    if (z.Step > z.Radius)
        if (Paths left = CornersLeft(r, z); !left.empty()) r.Passes.push_back(std::move(left));
    return r;
}

// A ring from one of its points, in the direction of cutting, as page points.
struct RingWalk {
    const Path& Contour;
    size_t Start;
    bool Backwards;
    double Scale;
    PagePoint operator()(size_t k) const
    {
        const size_t n = Contour.size();
        const IntPoint q = Contour[Backwards ? (Start + n - k % n) % n : (Start + k) % n];
        return PagePoint{q.X / Scale, q.Y / Scale};
    }
};

// Cuts the rings of a layer's pieces, keeping where the tool is between
// them (which is also how the next piece and ring are chosen).
class RingCutter {
public:
    RingCutter(Planner& g, ToolpathSummary& s, const MachiningSettings& m, const PocketSizes& z)
        : FPlanner(g), FSummary(s), FSettings(m), FSizes(z),
          FSlope(m.RampAngle >= 90 ? 0 : TanDouble(m.RampAngle * kPiDouble / 180)),
          FLinkMost(3 * m.ToolDiameter * z.Scale)
    {
    }

    IntPoint At() const { return FAt; }

    // A new piece: nothing of it cut yet.
    void StartPiece(const CentreArea& centre)
    {
        FCentre = &centre;
        FFloor = 0;
        FDown = false;
    }
    // A new level: the tool is up, whatever it did before.
    void StartLevel() { FDown = false; }
    // What the piece is cut down to so far.
    void SetFloor(double z) { FFloor = z; }

    // Rings nearest-next (by their boxes), at depth z.
    void CutRings(const Paths& rings, double z, bool ramp)
    {
        std::vector<IntegerBox> boxes;
        for (const Path& ring : rings) boxes.push_back(BoxOf(ring));
        std::vector<bool> cut(rings.size(), false);
        for (size_t left = rings.size(); left > 0; --left) {
            size_t pick = 0;
            long double nearest = -1;
            for (size_t k = 0; k < rings.size(); ++k) {
                if (cut[k]) continue;
                const long double d = BoxDistance2(boxes[k], FAt);
                if (nearest < 0 || d < nearest) nearest = d, pick = k;
            }
            cut[pick] = true;
            CutRing(rings[pick], z, ramp);
        }
    }

    // The passes' connected areas under `root`, at depth z. An area is cut
    // after the areas it holds (inside out), each of those nearest-next, so
    // the tool finishes one lobe of a region before the next and the link
    // from an area to the ring around it is short. (A loop with its own
    // stack, not recursion: a tiny tool makes a tree thousands of passes
    // deep.)
    void CutArea(const PassTree& tree, size_t root, double z)
    {
        struct Frame {
            size_t Node;
            std::vector<bool> Done; // of its inner areas
            size_t Left;
        };
        auto frameOf = [&](size_t node) {
            const size_t inner = tree.Nodes[node].Inner.size();
            return Frame{node, std::vector<bool>(inner, false), inner};
        };
        std::vector<Frame> stack{frameOf(root)};
        while (!stack.empty() && !FPlanner.Failed()) {
            Frame& f = stack.back();
            const std::vector<size_t>& inner = tree.Nodes[f.Node].Inner;
            if (f.Left == 0) {
                const size_t node = f.Node;
                stack.pop_back();
                CutRings(tree.Nodes[node].Rings, z, true);
                continue;
            }
            size_t pick = 0;
            long double nearest = -1;
            for (size_t k = 0; k < inner.size(); ++k) {
                if (f.Done[k]) continue;
                const long double d = BoxDistance2(tree.Nodes[inner[k]].Box, FAt);
                if (nearest < 0 || d < nearest) nearest = d, pick = k;
            }
            f.Done[pick] = true;
            --f.Left;
            stack.push_back(frameOf(inner[pick]));
        }
    }

private:
    // One ring at depth z, from its point nearest the tool: over at depth
    // only a short way inside the piece (3 tool diameters: a longer link
    // would slot through stock as long as a pass), else up, over, and down
    // to just above what is already cut, then down along the ring at the
    // ramp's angle (around it again where it is short: a helix) and once
    // round at z from where the ramp ends. Climb milling goes round the
    // rings as the polygon library gives them (outer rings anticlockwise:
    // with the spindle turning clockwise, the wall is on the cutter's
    // right); conventional the other way.
    void CutRing(const Path& contour, double z, bool ramp)
    {
        const size_t n = contour.size();
        const RingWalk point{contour, Nearest(contour, FAt), FSettings.Conventional, FSizes.Scale};
        const IntPoint s0 = contour[point.Start];
        const PagePoint start = point(0);
        const double link = ExtHypot(double(s0.X - FAt.X), double(s0.Y - FAt.Y));
        if (FDown && link <= FLinkMost && FCentre->Allows(FAt, s0)) {
            FPlanner.Cut(start.X, start.Y, z, FSettings.Feed); // over to the next pass, inside the piece
            Round(point, 0, n, z);
            FAt = s0;
            return;
        }
        FPlanner.Rapid(FPlanner.X, FPlanner.Y, FSettings.SafeHeight);
        FPlanner.Rapid(start.X, start.Y, FSettings.SafeHeight);
        FPlanner.Rapid(start.X, start.Y, FFloor + FSizes.Clear);
        FDown = true;
        if (!ramp || FSlope <= 0 || !RoomToRamp(point)) {
            FPlanner.Cut(start.X, start.Y, z, FSettings.Plunge);
            if (ramp) ++FSummary.Plunges; // no room to ramp
            Round(point, 0, n, z);
            FAt = s0;
            return;
        }
        const auto [end, k] = RampDown(point, z);
        Round(point, k, n, z);
        FPlanner.Cut(end.X, end.Y, z, FSettings.Feed);
        FAt = IntPoint(Coord(std::llround(end.X * FSizes.Scale)), Coord(std::llround(end.Y * FSizes.Scale)));
    }

    // Once round at z, from the point after the k-th.
    void Round(const RingWalk& point, size_t k, size_t n, double z)
    {
        for (size_t j = 1; j <= n; ++j) FPlanner.Cut(point(k + j).X, point(k + j).Y, z, FSettings.Feed);
    }

    // Whether the ring is long enough for a ramp: a ring shorter than the
    // tool's diameter gives it no room. (As far round as the ramp needs: a
    // long ring is not measured whole.)
    bool RoomToRamp(const RingWalk& point) const
    {
        const double rampRing = FSettings.ToolDiameter;
        double perimeter = 0;
        for (size_t k = 0; k < point.Contour.size() && perimeter < rampRing; ++k) {
            const PagePoint a = point(k), b = point(k + 1);
            perimeter += std::sqrt((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y));
        }
        return perimeter >= rampRing;
    }

    // Down along the ring at the ramp's slope from just above the floor to
    // z: where the ramp ends, and the ring point it ends after.
    std::pair<PagePoint, size_t> RampDown(const RingWalk& point, double z)
    {
        double zNow = FFloor + FSizes.Clear;
        PagePoint at = point(0);
        size_t k = 0;
        while (zNow > z) {
            const PagePoint q = point(k + 1);
            const double d = std::sqrt((q.X - at.X) * (q.X - at.X) + (q.Y - at.Y) * (q.Y - at.Y));
            if (zNow - d * FSlope <= z) {
                const double t = (zNow - z) / FSlope / d;
                at.X += (q.X - at.X) * t, at.Y += (q.Y - at.Y) * t;
                FPlanner.Cut(at.X, at.Y, z, FSettings.Feed);
                break;
            }
            zNow -= d * FSlope;
            at = q;
            FPlanner.Cut(at.X, at.Y, zNow, FSettings.Feed);
            ++k;
        }
        return {at, k};
    }

    Planner& FPlanner;
    ToolpathSummary& FSummary;
    const MachiningSettings& FSettings;
    const PocketSizes& FSizes;
    const double FSlope;    // the ramp's descent per unit along the ring
    const double FLinkMost; // the longest link at depth inside a piece
    const CentreArea* FCentre = nullptr;
    IntPoint FAt{0, 0}; // the page's corner, wherever the program's origin is: the same order
    double FFloor = 0;
    bool FDown = false; // at the level, in what is cut
};

// The piece not cut yet whose outline's first point is nearest.
size_t NearestPiece(const std::vector<Piece>& pieces, const std::vector<bool>& done, IntPoint at)
{
    size_t next = 0;
    long double best = -1;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (done[k]) continue;
        const IntPoint e = pieces[k].Outline.front().front();
        const long double dx = e.X - at.X, dy = e.Y - at.Y, d = dx * dx + dy * dy;
        if (best < 0 || d < best) best = d, next = k;
    }
    return next;
}

// The regions no piece of which the tool fits, counted with their area.
void CountUncut(ToolpathSummary& s, const LayerGeometry& geometry, const std::vector<bool>& regionCut)
{
    for (size_t ri = 0; ri < geometry.Regions.size(); ++ri) {
        if (regionCut[ri]) continue;
        const Region& r = geometry.Regions[ri];
        ++s.UncutRegions;
        double a = std::fabs(OutlineArea(r.Outer));
        for (const Outline& h : r.Holes) a -= std::fabs(OutlineArea(h));
        s.UncutArea += a;
    }
}

} // namespace

void PlanPocketing(Planner& g, ToolpathSummary& s, const Pattern& p, int layer, const LayerGeometry& geometry,
                   const MachiningSettings& m)
{
    const PocketSizes sizes(p, m);
    const double depth = m.Depth[layer];
    s.Regions += int(geometry.Regions.size());
    std::vector<Piece> pieces = PiecesOf(geometry, m, sizes);
    std::vector<bool> regionCut(geometry.Regions.size(), false);
    std::vector<bool> done(pieces.size(), false);
    const int levels = PassCount(depth, m.StepDown);
    RingCutter cutter(g, s, m, sizes);
    // Pieces in nearest-next order, by the first point of their outline.
    for (size_t n = 0; n < pieces.size() && !g.Failed(); ++n) {
        const size_t next = NearestPiece(pieces, done, cutter.At());
        done[next] = true;
        PiecePasses passes = PassesOf(pieces[next].Outline, sizes);
        Paths().swap(pieces[next].Outline); // its memory back
        if (!passes.Passes.empty()) {
            regionCut[pieces[next].Region] = true;
            const CentreArea centre(passes.Area);
            cutter.StartPiece(centre);
            // The ring passes' connected areas as a tree (their rings moved into it).
            const PassTree tree(passes.Passes, passes.RingPasses);
            for (int level = 1; level <= levels && !g.Failed(); ++level) {
                const double z = -depth * level / levels; // even levels: none a sliver
                cutter.StartLevel();
                cutter.CutArea(tree, tree.Root, z);
                for (size_t k = passes.RingPasses; k < passes.Passes.size(); ++k) cutter.CutRings(passes.Passes[k], z, true);
                cutter.SetFloor(z);
                g.Progress((double(n) + double(level) / levels) / double(pieces.size()));
            }
            // The walls' allowance in one last pass at the full depth, down
            // into the pocket the roughing cleared.
            if (!passes.Finish.empty() && !g.Failed()) {
                cutter.StartLevel();
                cutter.CutRings(passes.Finish, -depth, false);
            }
            g.Rapid(g.X, g.Y, m.SafeHeight);
        }
        g.Progress(double(n + 1) / double(pieces.size()));
    }
    CountUncut(s, geometry, regionCut);
}

bool ToolFitsIn(const Pattern& p, const LayerGeometry& geometry, const MachiningSettings& m)
{
    const PocketSizes z(p, m);
    for (const Region& r : geometry.Regions)
        if (!Inset(polygons::PathsOf(r, z.Scale), z.Radius * z.Scale, z.Fine).empty()) return true;
    return false;
}

ClearedFloor ClearedFloorOf(const Pattern& p, const std::vector<LayerGeometry>& layers, const MachiningSettings& m,
                            const double box[4], double band)
{
    const PocketSizes z(p, m);
    auto at = [&z](double v) { return polygons::Coord(std::llround(v * z.Scale)); };
    const Path square = {{at(box[0]), at(box[1])}, {at(box[2]), at(box[1])}, {at(box[2]), at(box[3])},
                         {at(box[0]), at(box[3])}};
    auto areaOf = [&](const Paths& paths) {
        double a = 0;
        for (const Region& r : polygons::UnionRegions(paths, &square, z.Scale)) {
            a += std::fabs(OutlineArea(r.Outer));
            for (const Outline& h : r.Holes) a -= std::fabs(OutlineArea(h));
        }
        return a;
    };
    std::vector<Paths> cleared(layers.size());
    ClearedFloor f;
    for (size_t k = 0; k < layers.size(); ++k) {
        for (const Region& r : layers[k].Regions) {
            Paths opened = polygons::Offset(Inset(polygons::PathsOf(r, z.Scale), z.Radius * z.Scale, z.Fine),
                                            z.Radius * z.Scale, z.Fine);
            cleared[k].insert(cleared[k].end(), opened.begin(), opened.end());
        }
        if (!cleared[k].empty() && areaOf(cleared[k]) > 0) f.Deepest = std::max(f.Deepest, m.Depth[k]);
    }
    if (f.Deepest <= 0) return f;
    Paths deep;
    for (size_t k = 0; k < layers.size(); ++k)
        if (m.Depth[k] >= f.Deepest * (1 - band)) deep.insert(deep.end(), cleared[k].begin(), cleared[k].end());
    const double whole = (box[2] - box[0]) * (box[3] - box[1]);
    f.Share = whole > 0 ? areaOf(deep) / whole : 0;
    return f;
}

} // namespace grovanta
