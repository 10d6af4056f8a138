/*
 * Builds the door's outline as polygons and keeps the cutting inside it. OutlinesOf draws the
 * shape in the panel's own coordinates, DoorRingsOnPage moves it onto the pattern's page, and
 * TextureRegions takes off the frame and the uncarved rings. TextureArea holds the result with its
 * edges on a grid, to answer how far a point lies from the boundary. The two KeptToTexture
 * functions use it: one clips regions, the other limits the depth along groove lines. The mask and
 * the preview fill rows between sorted crossings.
 */
#include "cam/PanelOutline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "cam/Carving.h"
#include "cam/Polygons.h"
#include "cam/Regions.h"
#include "cam/Relief.h"
#include "cam/Toolpath.h"
#include "cam/Words.h"
#include "engine/Raster.h"

namespace grovanta {

namespace {

constexpr double kPi = std::numbers::pi;

// ceil(x) as a count from `least` to a million (NaN and the huge taken as the most).
int Count(double x, int least)
{
    constexpr int kMost = 1000000;
    // The negated test catches NaN together with the small values, and the cap keeps the
    // conversion to int within range.
    return !(x > least) ? (std::isnan(x) ? kMost : least) : x >= kMost ? kMost : int(std::ceil(x));
}

// Points of the circle about (cx, cy) from angle a0 to a1 (anticlockwise
// where a1 > a0), no chord farther than `tolerance` from it; the first
// point left out.
void AddArc(Outline& o, double cx, double cy, double r, double a0, double a1, double tolerance)
{
    // A chord spanning an angle s strays r (1 - cos(s/2)) from its circle; solved for s this gives
    // the step. With r = 1 and a tolerance of 0.0004 the step is 0.0566 radians, so a quarter
    // circle takes 28 chords.
    const double step = 2 * std::acos(std::clamp(1 - tolerance / std::max(r, tolerance), -1.0, 1.0));
    // The smallest step of 0.001 radians bounds the number of points when the tolerance is zero or
    // tiny beside the radius: at most 6284 for a full circle.
    const int n = Count(std::fabs(a1 - a0) / std::max(step, 1e-3), 1);
    for (int k = 1; k <= n; ++k) {
        const double a = a0 + (a1 - a0) * k / n;
        o.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

// Drops a point that repeats the last one, so the shapes below can name both ends of a side even
// where its length has shrunk to nothing.
void Add(Outline& o, double x, double y)
{
    if (o.empty() || std::fabs(o.back().x - x) > 1e-12 || std::fabs(o.back().y - y) > 1e-12) o.push_back({x, y});
}

// The arch over the chord from (x1, y) to (x0, y) (x1 > x0) that rises by
// `rise` at its middle, from the right end to the left.
void AddArch(Outline& o, double x0, double x1, double y, double rise, double tolerance)
{
    const double half = (x1 - x0) / 2;
    // The circle through both ends of the chord and the crown. With half = 4 and rise = 2 the
    // radius is (16 + 4) / 4 = 5 and the centre lies 3 below the chord. The rise must not be zero,
    // which OutlinesOf sees to by its clamps.
    const double r = (half * half + rise * rise) / (2 * rise);
    const double cx = (x0 + x1) / 2, cy = y + rise - r;
    const double a0 = std::atan2(y - cy, x1 - cx), a1 = std::atan2(y - cy, x0 - cx);
    Add(o, x1, y);
    // When the rise is more than half the chord the centre lies above the chord and the left end's
    // angle comes out below the right's. With half = 3 and rise = 9 they are -2.21 and -0.93;
    // adding a full turn makes it 4.07, so the arc runs over the top and not underneath.
    AddArc(o, cx, cy, r, a0, a1 < a0 ? a1 + 2 * kPi : a1, tolerance);
}

} // namespace

// False means the outline is the plain panel with no frame: a rounded outline without a radius
// counts as a rectangle.
bool Shaped(const PanelOutline& o)
{
    if (o.FrameWidth > 0) return true;
    switch (o.Shape) {
    case OutlineShape::Rectangle: return false;
    case OutlineShape::Rounded: return o.CornerRadius > 0;
    default: return true;
    }
}

// The panel's lower-left corner is at (0, 0) and the door runs anticlockwise. The figures are
// clamped here as well as checked in CheckOutline, so that extreme values still give an outline
// that can be built.
DoorOutlines OutlinesOf(const PanelOutline& o, double w, double h, double tolerance)
{
    DoorOutlines d;
    Outline& door = d.Door;
    switch (o.Shape) {
    case OutlineShape::Rectangle:
        door = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        break;
    case OutlineShape::Rounded: {
        const double r = std::min({o.CornerRadius, w / 2, h / 2});
        if (r <= 0) {
            door = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            break;
        }
        // AddArc leaves out its first point, so the point where each arc starts is added before
        // it. Where the radius is half a side, the straight part between two arcs vanishes and Add
        // drops the doubled point.
        Add(door, r, 0);
        Add(door, w - r, 0);
        AddArc(door, w - r, r, r, -kPi / 2, 0, tolerance);
        Add(door, w, h - r);
        AddArc(door, w - r, h - r, r, 0, kPi / 2, tolerance);
        Add(door, r, h);
        AddArc(door, r, h - r, r, kPi / 2, kPi, tolerance);
        Add(door, 0, r);
        AddArc(door, r, r, r, kPi, 3 * kPi / 2, tolerance);
        door.pop_back(); // (the first point again)
        break;
    }
    case OutlineShape::Arched:
    case OutlineShape::Cathedral: {
        // The least rise keeps AddArch from dividing by zero, and the inset stays short of half
        // the width so that the chord keeps some length. The arch springs at h - rise, so its
        // crown reaches the panel's top.
        const double rise = std::clamp(o.ArchRise, 1e-9, h);
        const double inset = std::clamp(o.ArchInset, 0.0, w / 2 * 0.999);
        const double spring = h - rise;
        Add(door, 0, 0);
        Add(door, w, 0);
        Add(door, w, spring);
        const double q = o.Shape == OutlineShape::Cathedral ? std::clamp(o.Shoulder, 0.0, rise * 0.999) : 0;
        // The shoulder stays below the rise and below half the chord, which leaves the arch above
        // it some of both. With w = 20, an inset of 1, a rise of 5 and a shoulder of 2, the arch
        // spans x = 3 to 17 and rises the remaining 3.
        const double q2 = std::min(q, (w / 2 - inset) * 0.999);
        if (q2 > 0) {
            // Each shoulder a quarter round up from the spring point, the arch over them.
            Add(door, w - inset, spring);
            AddArc(door, w - inset - q2, spring, q2, 0, kPi / 2, tolerance);
            AddArch(door, inset + q2, w - inset - q2, spring + q2, rise - q2, tolerance);
            // The arch has just ended at this quarter round's start, the point AddArc leaves out.
            AddArc(door, inset + q2, spring, q2, kPi / 2, kPi, tolerance);
        } else {
            AddArch(door, inset, w - inset, spring, rise, tolerance);
        }
        Add(door, 0, spring);
        break;
    }
    case OutlineShape::Oval: {
        // The step is that of a circle with the larger half axis. The oval is this circle squeezed
        // along one axis, which can only bring the chords nearer to the curve, so the tolerance
        // holds all round.
        const double step = 2 * std::acos(std::clamp(1 - tolerance / std::max(std::max(w, h) / 2, tolerance), -1.0, 1.0));
        const int n = Count(2 * kPi / std::max(step, 1e-3), 16);
        for (int k = 0; k < n; ++k) {
            const double a = 2 * kPi * k / n;
            door.push_back({w / 2 + w / 2 * std::cos(a), h / 2 + h / 2 * std::sin(a)});
        }
        break;
    }
    case OutlineShape::Drawn:
        // The first ring is the door, turned anticlockwise if need be; the others are areas left
        // uncarved, kept in the direction they were drawn. Without any ring the door stays empty,
        // which CheckOutline refuses.
        if (!o.Drawn.empty()) {
            door = o.Drawn.front();
            if (OutlineArea(door) < 0) std::reverse(door.begin(), door.end());
            for (size_t k = 1; k < o.Drawn.size(); ++k) d.Uncarved.push_back(o.Drawn[k]);
        }
        break;
    }
    return d;
}

Status CheckOutline(const PanelOutline& o, double w, double h, const UnitFacts& unit)
{
    auto length = [&](double v) { return words::Length(v, unit); };
    switch (o.Shape) {
    case OutlineShape::Rectangle: break;
    case OutlineShape::Rounded:
        if (o.CornerRadius > std::min(w, h) / 2 * (1 + 1e-9))
            return Status::Failure("the corner radius (" + length(o.CornerRadius) + ") is more than half the panel's " +
                                   "narrower side (" + length(std::min(w, h) / 2) + ") (--corner-radius)");
        break;
    case OutlineShape::Arched:
    case OutlineShape::Cathedral:
        if (!(o.ArchRise > 0) || o.ArchRise > h)
            return Status::Failure("the arch's rise (" + length(o.ArchRise) +
                                   ") is above 0 and at most the panel's height (" + length(h) + ") (--arch-rise)");
        if (o.ArchInset * 2 >= w)
            return Status::Failure("the arch springs " + length(o.ArchInset) + " in from each side, which leaves no arch on a " +
                                   length(w) + " wide panel (--arch-inset)");
        if (o.Shape == OutlineShape::Cathedral && (o.Shoulder >= o.ArchRise || o.ArchInset + o.Shoulder >= w / 2))
            return Status::Failure("the cathedral's shoulders (" + length(o.Shoulder) +
                                   ") leave no arch: they are less than its rise and than half the panel's width less "
                                   "the inset (--cathedral-shoulder)");
        break;
    case OutlineShape::Oval: break;
    case OutlineShape::Drawn: {
        if (o.Drawn.empty())
            return Status::Failure("a drawn outline needs its file (--outline-file door.dxf or door.svg)");
        double x1 = 0, y1 = 0;
        for (const Outline& ol : o.Drawn)
            for (const Point2& q : ol) x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        // Allows for rounding in the drawing: a millionth of the panel's longer side, and at least
        // a millionth of a unit.
        const double slack = 1e-6 * std::max(1.0, std::max(w, h));
        if (x1 > w + slack || y1 > h + slack)
            return Status::Failure("the drawn outline (" + length(x1) + " x " + length(y1) + ") is larger than the panel (" +
                                   length(w) + " x " + length(h) + ")");
        break;
    }
    }
    if (o.FrameWidth > 0) {
        // Comes after the checks of the shape, because it builds the door from those figures. The
        // door is shrunk by the frame's width, and nothing left of it means no room for texture.
        const DoorOutlines d = OutlinesOf(o, w, h, unit.ArcTolerance);
        const double scale = 1e4 / unit.ArcTolerance; // (a ten-thousandth of the tolerance)
        polygons::Paths door = {polygons::ToPath(d.Door, scale)};
        if (polygons::Offset(door, -o.FrameWidth * scale, unit.ArcTolerance * scale).empty())
            return Status::Failure("the frame (" + length(o.FrameWidth) +
                                   ") leaves no texture inside the outline (--frame-width)");
    }
    return {};
}

// The door's ring comes first and the uncarved ones after it; TextureRegions relies on that order.
std::vector<Outline> DoorRingsOnPage(const Pattern& p, const PanelOutline& o, const MachineFrame& frame)
{
    const Pattern page = MachinePageOf(p, frame);
    DoorOutlines d = OutlinesOf(o, page.PanelWidth, page.PanelHeight, p.Facts().ArcTolerance);
    std::vector<Outline> rings{std::move(d.Door)};
    for (Outline& u : d.Uncarved) rings.push_back(std::move(u));
    for (Outline& ring : rings)
        for (Point2& q : ring) {
            // The border is added before turning, because the frame maps points of the page, not
            // of the panel. On a turned pattern page 30 high with borders of 1, the panel's point
            // (1, 4) is (2, 5) on the machine's page and (5, 28) on the pattern's.
            const PagePoint t = frame.ToPattern({q.x + double(page.BorderX), q.y + double(page.BorderY)});
            q = {t.X, t.Y};
        }
    return rings;
}

std::vector<Region> TextureRegions(const Pattern& p, const PanelOutline& o, const MachineFrame& frame)
{
    const double tolerance = p.Facts().ArcTolerance;
    const double scale = GeometryScale(p);
    const std::vector<Outline> rings = DoorRingsOnPage(p, o, frame);
    polygons::Paths door = {polygons::ToPath(rings.front(), scale)}, holes;
    for (size_t k = 1; k < rings.size(); ++k) holes.push_back(polygons::ToPath(rings[k], scale));
    // (Turning keeps directions: the door anticlockwise, as Offset wants it.)
    if (!door.empty() && !polygons::Anticlockwise(door.front())) ClipperLib::ReversePath(door.front());
    // The holes are turned anticlockwise as well, so that a positive offset makes them grow.
    for (ClipperLib::Path& h : holes)
        if (!polygons::Anticlockwise(h)) ClipperLib::ReversePath(h);
    // The door shrinks and the holes grow by the same width, so the frame runs round the uncarved
    // areas too.
    if (o.FrameWidth > 0) {
        door = polygons::Offset(door, -o.FrameWidth * scale, tolerance * scale);
        if (!holes.empty()) holes = polygons::Offset(holes, o.FrameWidth * scale, tolerance * scale);
    }
    return polygons::DifferenceRegions(door, holes, scale);
}

// The reach is the largest distance that will be told apart, so it has to cover the farthest one a
// caller compares with. Its lower limit keeps the cells from having no size.
TextureArea::TextureArea(const Pattern& p, const PanelOutline& o, const MachineFrame& frame, double reach)
    : FRegions(TextureRegions(p, o, frame)), FReach(std::max(reach, 1e-6))
{
    // The boundary's edges on a grid of cells as large as the reach: a
    // point's nearest edge within the reach lies in its cell's neighbours.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto edges = [&](const Outline& ol) {
        for (size_t i = 0; i < ol.size(); ++i) {
            const Point2& a = ol[i];
            // The remainder joins the last point to the first, closing the ring.
            const Point2& b = ol[(i + 1) % ol.size()];
            FEdges.push_back({a.x, a.y, b.x, b.y});
            x0 = std::min({x0, a.x}), y0 = std::min({y0, a.y}), x1 = std::max({x1, a.x}), y1 = std::max({y1, a.y});
        }
    };
    for (const Region& r : FRegions) {
        edges(r.Outer);
        for (const Outline& h : r.Holes) edges(h);
    }
    // (Cells a quarter of the reach: a point's search goes out ring by ring
    // and stops once the nearest edge found is nearer than the next ring.)
    FCell = FReach / 4;
    // The grid starts one cell before the box and ends beyond it, so an edge on the box's rim
    // still has a cell. A box 10 wide with cells of 0.25 gets 41 + 2 = 43 columns, and its right
    // rim falls in column 41.
    FX0 = x0 - FCell, FY0 = y0 - FCell;
    FW = FEdges.empty() ? 0 : long((x1 - FX0) / FCell) + 2;
    FH = FEdges.empty() ? 0 : long((y1 - FY0) / FCell) + 2;
    FCells.resize(size_t(FW * FH));
    FRows.resize(size_t(FH));
    for (size_t i = 0; i < FEdges.size(); ++i) {
        const Edge& e = FEdges[i];
        // Rows list edges by height alone, for the ray of Inside, which may cross edges far to the
        // right. The cells list them by place, for Distance. An edge is entered in every cell of
        // its bounding box, so a slanting one is also found in cells it does not touch; that costs
        // time but changes no result.
        for (long row = long((std::min(e.Y0, e.Y1) - FY0) / FCell); row <= long((std::max(e.Y0, e.Y1) - FY0) / FCell); ++row)
            FRows[size_t(row)].push_back(unsigned(i));
        const long cx0 = long((std::min(e.X0, e.X1) - FX0) / FCell), cx1 = long((std::max(e.X0, e.X1) - FX0) / FCell);
        const long cy0 = long((std::min(e.Y0, e.Y1) - FY0) / FCell), cy1 = long((std::max(e.Y0, e.Y1) - FY0) / FCell);
        for (long cy = cy0; cy <= cy1; ++cy)
            for (long cx = cx0; cx <= cx1; ++cx) FCells[size_t(cy * FW + cx)].push_back(unsigned(i));
    }
}

bool TextureArea::Inside(double x, double y) const
{
    // Crossings of a ray to the right with the edges over the point's row:
    // the regions neither overlap nor nest in holes, so an odd count is inside.
    const long row = long(std::floor((y - FY0) / FCell));
    if (row < 0 || row >= FH) return false;
    bool inside = false;
    for (unsigned k : FRows[size_t(row)]) {
        const Edge& e = FEdges[k];
        // An end exactly at y counts as not above it, so a ray through a corner flips consistently
        // and level edges are skipped, which also keeps the divisor from being zero.
        if ((e.Y0 > y) != (e.Y1 > y) && x < e.X0 + (y - e.Y0) * (e.X1 - e.X0) / (e.Y1 - e.Y0)) inside = !inside;
    }
    return inside;
}

// Signed distance to the boundary: positive inside, negative outside, and never larger than the
// reach either way. A result equal to the reach therefore means "at least this far".
double TextureArea::Distance(double x, double y) const
{
    double best = FReach;
    const long cx = long(std::floor((x - FX0) / FCell)), cy = long(std::floor((y - FY0) / FCell));
    auto cell = [&](long i, long j) {
        if (i < 0 || j < 0 || i >= FW || j >= FH) return;
        for (unsigned k : FCells[size_t(j * FW + i)]) {
            const Edge& e = FEdges[k];
            const double ex = e.X1 - e.X0, ey = e.Y1 - e.Y0, l2 = ex * ex + ey * ey;
            // The nearest point of the edge's line, held between the edge's ends; an edge of no
            // length is treated as its single point.
            const double t = l2 > 0 ? std::clamp(((x - e.X0) * ex + (y - e.Y0) * ey) / l2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(x - e.X0 - t * ex, y - e.Y0 - t * ey));
        }
    };
    // Ring r holds every cell r cells away; an edge beyond it is at least r cells off.
    for (long r = 0; r <= 4 && best > double(r - 1) * FCell; ++r) {
        if (r == 0) {
            cell(cx, cy);
            continue;
        }
        for (long i = cx - r; i <= cx + r; ++i) cell(i, cy - r), cell(i, cy + r);
        // The columns leave out the corners, which the rows above have already searched.
        for (long j = cy - r + 1; j <= cy + r - 1; ++j) cell(cx - r, j), cell(cx + r, j);
    }
    return Inside(x, y) ? best : -best;
}

// Both sets of paths are made at the pattern's one scale, as they must be to be intersected. A
// region that the boundary cuts through may come back as several.
LayerGeometry KeptToTexture(const LayerGeometry& layer, const TextureArea& area, const Pattern& p)
{
    const double scale = GeometryScale(p);
    polygons::Paths subject, clip;
    for (const Region& r : layer.Regions)
        for (ClipperLib::Path& path : polygons::PathsOf(r, scale)) subject.push_back(std::move(path));
    for (const Region& r : area.Regions())
        for (ClipperLib::Path& path : polygons::PathsOf(r, scale)) clip.push_back(std::move(path));
    LayerGeometry kept;
    kept.Regions = polygons::IntersectionRegions(std::move(subject), std::move(clip), scale);
    return kept;
}

// One byte a pixel, row by row from the top: 1 on the door and 0 beyond it. Uncarved rings and the
// frame are part of the door and stay 1.
std::vector<unsigned char> DoorMask(const Pattern& page, const PanelOutline& o, const HeightMap& map)
{
    std::vector<unsigned char> mask(size_t(map.Width) * size_t(map.Height), 1);
    if (o.Shape == OutlineShape::Rectangle) return mask; // (the panel's own box: the page shows it)
    const DoorOutlines d = OutlinesOf(o, page.PanelWidth, page.PanelHeight, page.Facts().ArcTolerance);
    Outline door = d.Door;
    for (Point2& q : door) q.x += double(page.BorderX), q.y += double(page.BorderY);
    // Each row across the door's outline: inside between pairs of crossings.
    std::vector<double> xs;
    for (int r = 0; r < map.Height; ++r) {
        const double y = map.PageHeight - (map.Top + r + 0.5) / map.PixelsPerUnit;
        xs.clear();
        AddCrossings(door, y, xs);
        std::sort(xs.begin(), xs.end());
        unsigned char* row = mask.data() + size_t(r) * size_t(map.Width);
        std::fill(row, row + map.Width, 0);
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // A pixel belongs to the door when its centre does. With 100 pixels to the unit and
            // Left 0, crossings at 1.0 and 2.0 give columns 100 to 199; the limits keep a door
            // that reaches beyond the map within the row.
            const int c0 = std::max(0, int(std::ceil(xs[k] * map.PixelsPerUnit - map.Left - 0.5)));
            const int c1 = std::min(map.Width - 1, int(std::floor(xs[k + 1] * map.PixelsPerUnit - map.Left - 0.5)));
            for (int c = c0; c <= c1; ++c) row[c] = 1;
        }
    }
    return mask;
}

DoorOnPage DoorOnPatternPage(const Pattern& p, const PanelOutline& o, const MachineFrame& frame)
{
    return {DoorRingsOnPage(p, o, frame), TextureRegions(p, o, frame)};
}

// Blanks what lies outside the texture, then draws the outlines. The drawing has to come last, or
// the blanking would wipe out lines that run through the frame.
void ShowDoorOnPreview(Raster& r, const Pattern& p, const DoorOnPage& d)
{
    if (r.Width() == 0 || r.Height() == 0) return;
    const double ppu = double(p.PreviewPixelsPerUnit), pageHeight = double(p.PageHeight());
    std::vector<const Outline*> rings;
    for (const Region& region : d.Texture) {
        rings.push_back(&region.Outer);
        for (const Outline& hole : region.Holes) rings.push_back(&hole);
    }
    // Each row: inside the texture between pairs of crossings of its rings.
    std::vector<double> xs;
    for (int row = 0; row < r.Height(); ++row) {
        const double y = pageHeight - (row + 0.5) / ppu;
        xs.clear();
        for (const Outline* ring : rings) AddCrossings(*ring, y, xs);
        std::sort(xs.begin(), xs.end());
        // The first pixel of the row not yet dealt with. At 10 pixels to the unit on a row of 80,
        // crossings at 2 and 5 blank pixels 0 to 19, keep 20 to 49, and the last call blanks 50 to
        // 79. A row without crossings is blanked from end to end.
        int from = 0;
        auto clear = [&](int to) {
            if (std::min(to, r.Width()) > from) r.FillSpan(row, from, std::min(to, r.Width()) - 1, false);
        };
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            clear(int(std::ceil(xs[k] * ppu - 0.5)));
            from = std::max(from, int(std::floor(xs[k + 1] * ppu - 0.5)) + 1);
        }
        clear(r.Width());
    }
    auto draw = [&](const Outline& ring) {
        if (ring.empty()) return;
        auto pixel = [&](const Point2& q) { return std::pair{int(q.x * ppu), int((pageHeight - q.y) * ppu)}; };
        // Starting at the last point closes the ring with its first line. Rows count down from the
        // top, hence the page height less y.
        const auto [x0, y0] = pixel(ring.back());
        r.MoveTo(x0, y0);
        for (const Point2& q : ring) {
            const auto [x, y] = pixel(q);
            r.LineTo(x, y);
        }
        r.SetPixel(x0, y0, true);
    };
    for (const Outline& ring : d.Door) draw(ring);
    for (const Outline* ring : rings) draw(*ring);
}

// Returns outer rings and holes in one list, so whoever fills them has to pair the crossings of
// all the rings together. A groove wholly outside the texture gives an empty list.
std::vector<Outline> GrooveInTexture(const Outline& groove, const DoorOnPage& d, const Pattern& p)
{
    const double scale = GeometryScale(p);
    polygons::Paths area;
    for (const Region& region : d.Texture) {
        area.push_back(polygons::ToPath(region.Outer, scale));
        for (const Outline& hole : region.Holes) area.push_back(polygons::ToPath(hole, scale));
    }
    std::vector<Outline> rings;
    for (Region& r : polygons::IntersectionRegions({polygons::ToPath(groove, scale)}, std::move(area), scale)) {
        rings.push_back(std::move(r.Outer));
        for (Outline& hole : r.Holes) rings.push_back(std::move(hole));
    }
    return rings;
}

double RunOutOf(const PanelOutline& o, const ToolProfile& tool) { return o.RunOut > 0 ? o.RunOut : 4 * tool.Radius; }

// Makes a groove rise to the surface before the boundary instead of stopping at it. Each line gets
// extra stations near the boundary, each station a depth limit from its distance to it, and the
// limits are then smoothed to the run-out's slope. What still cuts is returned as separate lines.
// The area's reach must be at least the tool's radius plus `margin`, or no station would ever
// count as free of the boundary.
std::vector<GrooveLine> KeptToTexture(const std::vector<GrooveLine>& lines, const TextureArea& area,
                                      const ToolProfile& tool, double runOut, double pathTolerance)
{
    // A cutting depth of 0.5 over a run-out of 2 gives 0.25 of depth for each unit along the
    // groove.
    const double rise = tool.CuttingDepth() / std::max(runOut, 1e-9); // depth per unit along the groove
    // Near the boundary the stations come this close, and each keeps its
    // footprint this much farther in: between two of them the cut, straight
    // in depth, stays on its side of the boundary.
    // (A written path within the tolerance of the stations may go that much
    // deeper and that much aside: near the surface a ball's footprint grows
    // fast with depth.)
    const double step = std::max(tool.Radius / 32, 1e-6), margin = step / 2 + pathTolerance;
    // (Farther from the boundary the footprint fits whatever the depth, and
    // the rise, straight between stations, needs no more of them.)
    const double near = tool.Radius + margin + step;
    std::vector<GrooveLine> kept;
    for (const GrooveLine& line : lines) {
        const std::vector<CarveStation>& st = line.Stations;
        if (st.empty()) continue;
        // Stations added where the line runs near the boundary.
        std::vector<CarveStation> dense;
        std::vector<double> distance;
        dense.reserve(st.size());
        auto add = [&](const CarveStation& c) {
            dense.push_back(c);
            distance.push_back(area.Distance(c.X, c.Y));
        };
        add(st.front());
        for (size_t i = 1; i < st.size(); ++i) {
            const CarveStation &a = st[i - 1], &b = st[i];
            const double length = std::hypot(b.X - a.X, b.Y - a.Y);
            const double from = distance.back(), to = area.Distance(b.X, b.Y);
            // The distance changes by no more than the length travelled, so adding the length to
            // the test at the start catches a long segment that passes near the boundary between
            // two distant ends.
            const int n = std::fabs(from) < near + length || std::fabs(to) < near ? Count(length / step, 1) : 1;
            for (int k = 1; k < n; ++k) {
                const double f = double(k) / n;
                add({a.X + (b.X - a.X) * f, a.Y + (b.Y - a.Y) * f, a.Z + (b.Z - a.Z) * f});
            }
            // Added without `add`, because this station's distance is already known and need not
            // be searched for again.
            dense.push_back(b);
            distance.push_back(to);
        }
        // The deepest each station may go: its footprint inside, then no
        // steeper than the rise from any station's limit along the line.
        const size_t n = dense.size();
        std::vector<double> cap(n);
        for (size_t i = 0; i < n; ++i) {
            const double d = distance[i] - margin;
            // Outside or within the margin nothing may be cut; a full radius inside there is no
            // limit; between the two the depth is the one whose footprint just fits. With a radius
            // of 0.5 and a path tolerance of 0.0004 the margin is 0.0082, so a station 0.3 inside
            // is limited to the depth for a half-width of 0.2918.
            cap[i] = d <= 0 ? 0
                     : d >= tool.Radius ? std::numeric_limits<double>::infinity()
                                        : std::max(0.0, tool.DepthFor(d) - pathTolerance);
        }
        // One pass forward and one back carry each limit along the line both ways. At a rise of
        // 0.25, a station one unit from a place limited to 0 goes at most 0.25 deep, even if its
        // own limit was infinite.
        for (size_t i = 1; i < n; ++i)
            cap[i] = std::min(cap[i], cap[i - 1] + rise * std::hypot(dense[i].X - dense[i - 1].X, dense[i].Y - dense[i - 1].Y));
        for (size_t i = n - 1; i-- > 0;)
            cap[i] = std::min(cap[i], cap[i + 1] + rise * std::hypot(dense[i + 1].X - dense[i].X, dense[i + 1].Y - dense[i].Y));
        // Z is negative downwards, so the smaller of the two depths is taken: a station may be
        // raised but is never lowered.
        for (size_t i = 0; i < n; ++i) dense[i].Z = -std::min(-dense[i].Z, cap[i]);
        // The parts that cut, each with a station at the surface before and after.
        size_t i = 0;
        while (i < n) {
            while (i < n && dense[i].Z > -1e-12) ++i;
            if (i == n) break;
            size_t j = i;
            while (j < n && dense[j].Z <= -1e-12) ++j;
            GrooveLine part;
            // These figures describe the whole line, so its parts carry the same ones.
            part.Widest = line.Widest, part.Shortfall = line.Shortfall, part.Held = line.Held;
            // Depths 0, 1, 2, 0, 0, 1 give two parts, stations 0 to 3 and 4 to 5. A line that
            // starts or ends at depth has no surface station to add there and keeps its own end.
            const size_t from = i > 0 ? i - 1 : i, to = j < n ? j : n - 1;
            part.Stations.assign(dense.begin() + long(from), dense.begin() + long(to) + 1);
            kept.push_back(std::move(part));
            i = j;
        }
    }
    return kept;
}

} // namespace grovanta
