/*
 * Turns the text of a DXF or SVG drawing into closed outlines made of points: first the door, then
 * its uncarved areas, in the caller's unit and measured from the lower left corner of the door's
 * bounding box. ParseDxf and ParseSvg flatten curves to short chords and gather Raw outlines,
 * which reach Finish in millimetres with Y up. Finish cleans them, checks size, crossings and
 * position, picks the door and does the final shift and scaling. CheckedOutlines sends outlines
 * that are already lists of points through the same Finish, with the door taken as given. Problems
 * come back as a failed Status whose message names the place in the drawing.
 */
#include "model/OutlineFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_map>

#include "base/Text.h"

namespace grovanta {

namespace {

// 64 MiB in bytes; ReadOutlineFile passes it to ReadSmallFile as the limit.
constexpr size_t kLargestFile = 64u << 20;

// ceil(x) as a count from 1 to `most` (NaN and the huge taken as `most`).
int Count(double x, int most) { return !(x > 1) ? (std::isnan(x) ? most : 1) : x >= most ? most : int(std::ceil(x)); }
constexpr double kPi = std::numbers::pi;

// An outline on its way to Finish. The edge from the last point back to the first is implied, so
// the first point need not be repeated at the end.
struct Raw {
    Outline Points;
    std::string Where; // "line 12" or "the 3rd path", for messages
};

// The arc from a to b turning `angle` (anticlockwise where positive) as
// points after a, up to and with b, no chord farther than `tolerance`.
void AddArcTo(Outline& o, Point2 a, Point2 b, double angle, double tolerance)
{
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    // Without a turn the sine below would be 0, and without a chord there is no direction to set
    // the centre off in. A full circle therefore cannot be one call, as its ends coincide: the
    // callers draw it as two halves.
    if (std::fabs(angle) < 1e-12 || chord <= 0) {
        o.push_back(b);
        return;
    }
    // The centre off the chord's middle along its left normal (right for a
    // clockwise turn, or one of more than half a circle).
    const double r = std::fabs(chord / (2 * std::sin(angle / 2)));
    // The signed distance from the chord's middle to the centre. For a chord of 10 and a quarter
    // turn tan(45°) is 1, so the centre lies 5 to the left and r is 7.07. Past a half circle the
    // tangent turns negative and puts the centre on the other side.
    const double off = chord / 2 / std::tan(angle / 2);
    const double cx = (a.x + b.x) / 2 - (b.y - a.y) / chord * off, cy = (a.y + b.y) / 2 + (b.x - a.x) / chord * off;
    const double a0 = std::atan2(a.y - cy, a.x - cx);
    // A chord spanning an angle s stands r(1 - cos(s/2)) off its arc, and this solves that for s
    // at the tolerance. With r = 100 and 0.001 the step is about 0.00894, so a half circle takes
    // 352 chords. Where r is below the tolerance the step stops at a half turn.
    const double step = 2 * std::acos(std::clamp(1 - tolerance / std::max(r, tolerance), -1.0, 1.0));
    // For a huge radius the step can round to 0; the floor of 1e-4 keeps the division finite, and
    // Count caps the number of points.
    const int n = Count(std::fabs(angle) / std::max(step, 1e-4), 100000);
    for (int k = 1; k < n; ++k) {
        const double t = a0 + angle * k / n;
        o.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    // The end is stored as given and not computed, so the next piece starts on exactly the same
    // point.
    o.push_back(b);
}

// The tolerance is in whatever unit the points are in: Finish compares millimetres, the path and
// polyline readers mostly drawing units.
bool Near(Point2 a, Point2 b, double tolerance) { return std::hypot(a.x - b.x, a.y - b.y) <= tolerance; }

// Whether two segments cross, each end clearly on its side of the other
// (ends that touch or lie on the other within a hair are no crossing, so
// that rounding never decides).
bool Cross(Point2 a, Point2 b, Point2 c, Point2 d)
{
    // Twice the signed area of the triangle p q r: positive where r lies left of the line from p
    // to q, 0 where it lies on it.
    auto side = [](Point2 p, Point2 q, Point2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    // The side values grow with the lengths, so the margin does too. For a and b it comes to a
    // distance of 1e-9 times the length of ab from the other line: a millionth of a millimetre for
    // a segment of 1000 mm. Segments that overlap along one line give values near 0 and count as
    // not crossing.
    const double e = 1e-9 * std::hypot(b.x - a.x, b.y - a.y) * std::hypot(d.x - c.x, d.y - c.y);
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > e && d2 < -e) || (d1 < -e && d2 > e)) && ((d3 > e && d4 < -e) || (d3 < -e && d4 > e));
}

// The first outline whose segments cross (its own or another's), -1
// where none does, -2 where the check would take too long (long segments
// in great numbers through the same cells); segments on a grid of cells,
// each pair in a cell compared.
long Crossing(const std::vector<Raw>& outlines)
{
    constexpr long long kMostWork = 40000000; // cells entered and pairs compared
    struct Seg {
        Point2 A, B;
        // Count is the number of segments in the same outline; it is needed to see that the last
        // segment and the first are neighbours too.
        size_t Outline, Index, Count;
    };
    std::vector<Seg> segs;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (size_t k = 0; k < outlines.size(); ++k) {
        const Outline& o = outlines[k].Points;
        for (size_t i = 0; i < o.size(); ++i) {
            // The remainder joins the last point to the first, so the closing edge is checked like
            // the others.
            segs.push_back({o[i], o[(i + 1) % o.size()], k, i, o.size()});
            x0 = std::min(x0, o[i].x), y0 = std::min(y0, o[i].y), x1 = std::max(x1, o[i].x), y1 = std::max(y1, o[i].y);
        }
    }
    if (segs.empty()) return -1;
    // About as many cells as segments: 10,000 segments give a grid of roughly 100 by 100, which
    // keeps the lists short when the segments are spread evenly.
    const double cells = std::max(1.0, std::sqrt(double(segs.size())));
    // The tiny addition keeps the cell size above 0 when the points all coincide, as the
    // coordinates are divided by it.
    const double cell = std::max((x1 - x0), (y1 - y0)) / cells + 1e-12;
    std::unordered_map<long long, std::vector<unsigned>> grid;
    long long work = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
        const Seg& s = segs[i];
        // A segment is entered in each cell its bounding box covers, not just those it runs
        // through. Two segments that cross share the cell of the crossing point, so looking within
        // single cells is enough.
        const long ax = long((std::min(s.A.x, s.B.x) - x0) / cell), bx = long((std::max(s.A.x, s.B.x) - x0) / cell);
        const long ay = long((std::min(s.A.y, s.B.y) - y0) / cell), by = long((std::max(s.A.y, s.B.y) - y0) / cell);
        // (A segment over very many cells is rare: each is at most a part of the outline.)
        work += (long long)(bx - ax + 1) * (by - ay + 1);
        // Tested before the cells are filled, so the limit bounds the memory of the grid as well
        // as the time.
        if (work > kMostWork) return -2;
        for (long y = ay; y <= by; ++y)
            for (long x = ax; x <= bx; ++x) grid[(long long)y * 1000003LL + x].push_back(unsigned(i));
    }
    for (const auto& [key, list] : grid) {
        // The pairs of a cell are counted before they are compared, so one overfull cell ends the
        // check instead of stalling it.
        work += (long long)list.size() * (long long)list.size() / 2;
        if (work > kMostWork) return -2;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                const Seg &s = segs[list[i]], &t = segs[list[j]];
                if (s.Outline == t.Outline) {
                    const size_t d = s.Index > t.Index ? s.Index - t.Index : t.Index - s.Index;
                    // With four segments, 0 and 3 are neighbours as well: their indices differ by
                    // 3, which is Count - 1.
                    if (d <= 1 || d == s.Count - 1) continue; // neighbours share an end
                }
                if (Cross(s.A, s.B, t.A, t.B)) return long(std::min(s.Outline, t.Outline));
            }
    }
    return -1;
}

// Counts the edges met by a ray running from p towards larger x; an odd number means inside. The
// direction in which the outline runs makes no difference.
bool InsideOf(const Outline& o, Point2 p)
{
    bool in = false;
    // An edge counts only if exactly one of its ends is above p. That skips horizontal edges, so
    // the division by the difference in Y is never by 0, and counts a corner shared by two edges
    // correctly. For an empty outline j wraps round, but the loop does not run.
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++)
        if ((o[i].y > p.y) != (o[j].y > p.y) && p.x < o[j].x + (p.y - o[j].y) * (o[i].x - o[j].x) / (o[i].y - o[j].y))
            in = !in;
    return in;
}

// The outlines, each in millimetres, as the door and its uncarved areas in
// `unit`; the door the largest, or the first where `doorFirst` (a design
// file's, whose door was chosen, and its outlines judged, when its file
// was read).
Result<std::vector<Outline>> Finish(std::vector<Raw> raw, Unit unit, bool doorFirst = false)
{
    size_t points = 0;
    for (Raw& r : raw) {
        // NaN is asked for on its own because it would pass the comparison with 1e7. The range
        // also keeps the cell numbers in Crossing and the areas within what their types can hold.
        for (const Point2& q : r.Points)
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || std::fabs(q.x) > 1e7 || std::fabs(q.y) > 1e7)
                return Status::Failure(r.Where + " has a point farther than 10 km from the drawing's origin");
        // (The first point again at the end is not a point of its own, nor
        // one within a micrometre of the last. A design file's were cleaned
        // so when they were read: taken as they are.)
        if (!doorFirst) {
            if (r.Points.size() > 1 && Near(r.Points.front(), r.Points.back(), 1e-3)) r.Points.pop_back();
            Outline clean;
            // Each point is compared with the last one kept, not the last one read. Points at 0,
            // 0.0004, 0.0008 and 0.0012 mm leave 0 and 0.0012, so a row of tiny steps is thinned
            // and does not vanish.
            for (const Point2& q : r.Points)
                if (clean.empty() || !Near(clean.back(), q, 1e-3)) clean.push_back(q);
            r.Points = std::move(clean);
        }
        points += r.Points.size();
    }
    // This comes ahead of Crossing, whose work grows with the number of points.
    if (points > kMostOutlinePoints)
        return Status::Failure("the outlines have " + std::to_string(points) + " points, more than " +
                               std::to_string(kMostOutlinePoints) + ": simplify the drawing");
    // Fewer than three points enclose nothing. They go before the crossing check because its
    // result is an index into raw, and raw must not change until the message has used it.
    std::erase_if(raw, [](const Raw& r) { return r.Points.size() < 3; });
    // (A design file's outlines were a file's once: their crossings and
    // places were judged then, and rounding must not judge them again.)
    const long crossing = doorFirst ? -1 : Crossing(raw);
    if (crossing == -2)
        return Status::Failure("the outlines are too intricate to check for crossings (many long edges side by side): "
                               "simplify the drawing");
    if (crossing >= 0)
        return Status::Failure(raw[size_t(crossing)].Where + " crosses itself or another outline: an outline that crosses is no door's");
    // (Outlines of less than a square micrometre are none; a design file's door has an area.)
    if (!doorFirst) std::erase_if(raw, [](const Raw& r) { return std::fabs(OutlineArea(r.Points)) < 1e-6; });
    else if (!raw.empty() && OutlineArea(raw.front().Points) == 0) raw.clear();
    if (raw.empty()) return Status::Failure("the file holds no closed outline with an area: a door's outline is a closed polyline, circle or path");
    size_t door = 0;
    for (size_t k = 1; k < raw.size() && !doorFirst; ++k)
        if (std::fabs(OutlineArea(raw[k].Points)) > std::fabs(OutlineArea(raw[door].Points))) door = k;
    // (Judged at a point of the area that is clearly on one side: one on the
    // door's line would be decided by rounding.)
    double size = 0;
    for (const Point2& q : raw[door].Points) size = std::max({size, std::fabs(q.x), std::fabs(q.y)});
    // The margin follows the largest coordinate, because rounding does: with coordinates up to
    // 2000 mm it is 0.0002 mm.
    const double e = 1e-7 * std::max(size, 1e-9);
    auto inside = [&](const Outline& area) {
        const Outline& d = raw[door].Points;
        for (size_t i = 0; i < area.size() && i < 16; ++i) {
            // Tries at most 16 points spread over the outline: with 100 points the stride is 6 and
            // it looks at 0, 6, 12 and so on up to 90; with 5 points it looks at each.
            const Point2 q = area[i * std::max<size_t>(1, area.size() / 16) % area.size()];
            const bool a = InsideOf(d, {q.x - e, q.y - e}), b = InsideOf(d, {q.x + e, q.y - e});
            const bool c = InsideOf(d, {q.x - e, q.y + e}), f = InsideOf(d, {q.x + e, q.y + e});
            // The four corners of a small square round the point agree only when the door's line
            // does not separate them. As the outlines were found not to cross, one such clear
            // point speaks for the whole area.
            if (a == b && b == c && c == f) return a;
        }
        return true; // (on the door's line all round: it touches the door from inside)
    };
    for (size_t k = 0; k < raw.size() && !doorFirst; ++k)
        if (k != door && !inside(raw[k].Points))
            return Status::Failure(raw[k].Where + " lies outside the door (the largest outline, " + raw[door].Where +
                                   "): an uncarved area is inside the door");
    // The lower left corner of the door's bounding box becomes 0, 0. The areas are shifted by the
    // same amount, so they keep their place in the door.
    double x0 = 1e300, y0 = 1e300;
    for (const Point2& q : raw[door].Points) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
    const double scale = unit == Unit::Millimetre ? 1 : 1 / 25.4;
    std::vector<Outline> out;
    auto place = [&](const Outline& o) {
        Outline p;
        p.reserve(o.size());
        for (const Point2& q : o) p.push_back({(q.x - x0) * scale, (q.y - y0) * scale});
        return p;
    };
    out.push_back(place(raw[door].Points));
    // The door leaves with a non-negative OutlineArea whichever way it was drawn. The areas after
    // it keep the direction they came in.
    if (OutlineArea(out.front()) < 0) std::reverse(out.front().begin(), out.front().end());
    for (size_t k = 0; k < raw.size(); ++k)
        if (k != door) out.push_back(place(raw[k].Points));
    return out;
}

// ---- DXF ----------------------------------------------------------------

// Millimetres per unit of $INSUNITS (0: none known).
double DxfUnit(int code)
{
    // Codes without a case give 0, which ParseDxf refuses just like a missing unit: guessing would
    // give a door of the wrong size.
    switch (code) {
    case 1: return 25.4;
    case 2: return 304.8;
    case 4: return 1;
    case 5: return 10;
    case 6: return 1000;
    case 8: return 25.4e-6;
    case 9: return 0.0254;
    case 10: return 914.4;
    case 13: return 0.001;
    case 14: return 100;
    default: return 0;
    }
}

// Splits the text into pairs of group code and value, then walks them once, noting the unit and
// the current section and turning closed polylines and circles of ENTITIES into Raw outlines.
// Coordinates stay in drawing units until the walk is over.
Result<std::vector<Outline>> ParseDxf(const std::string& text, Unit unit)
{
    const std::vector<std::string> lines = TextLines(text);
    struct Pair {
        int Code;
        std::string Value;
        size_t Line;
    };
    std::vector<Pair> pairs;
    // The text form of DXF alternates a line with the code and a line with its value; a last line
    // without a partner is ignored.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = Trimmed(lines[i]);
        char* end = nullptr;
        const long c = std::strtol(code.c_str(), &end, 10);
        // Text left over after the number means this is no code line, so a file of another kind
        // mostly fails at its first line.
        if (code.empty() || *end != 0)
            return Status::Failure("line " + std::to_string(i + 1) + ": \"" + Shortened(code) +
                                   "\" is no group code: not a DXF file (in its text form)");
        pairs.push_back({int(c), Trimmed(lines[i + 1]), i + 1});
    }
    // The whole value has to be a finite number: "12abc", "inf" and an empty value are refused.
    auto number = [](const std::string& v, double& out) {
        char* end = nullptr;
        out = std::strtod(v.c_str(), &end);
        return !v.empty() && *end == 0 && std::isfinite(out);
    };
    double toMm = 0;
    bool sawUnits = false;
    std::vector<Raw> raw;
    std::string section;
    // (Arcs as chords within a micrometre.)
    const double tolerance = 0.001;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        // Code 2 carries names of other things too, so it counts as a section name only right
        // after the pair 0, SECTION. Shapes in sections ahead of ENTITIES, such as those of block
        // definitions, are passed over.
        if (p.Code == 2 && i > 0 && pairs[i - 1].Code == 0 && pairs[i - 1].Value == "SECTION") section = p.Value;
        // A header variable is a pair 9 with its name followed by its value under another code.
        // This stands before the test for ENTITIES because the header is a different section.
        if (p.Code == 9 && p.Value == "$INSUNITS" && i + 1 < pairs.size() && pairs[i + 1].Code == 70) {
            sawUnits = true;
            toMm = DxfUnit(std::atoi(pairs[i + 1].Value.c_str()));
        }
        if (section != "ENTITIES" || p.Code != 0) continue;
        const std::string where = "line " + std::to_string(p.Line) + " (" + p.Value + ")";
        // The entity's pairs up to the next entity.
        size_t j = i + 1;
        while (j < pairs.size() && pairs[j].Code != 0) ++j;
        if (p.Value == "LWPOLYLINE" || p.Value == "POLYLINE" || p.Value == "CIRCLE") {
            int flags = 0;
            double ez = 1;
            std::vector<Point2> vertices;
            std::vector<double> bulges;
            double cx = 0, cy = 0, r = 0;
            // Reads the pairs from `from` up to `to` into the variables above. `vertex` tells that
            // they belong to a VERTEX and not to the entity's own head. Only the codes used here
            // must be numbers; others may hold text.
            auto take = [&](size_t from, size_t to, bool vertex) -> Status {
                for (size_t k = from; k < to; ++k) {
                    double v = 0;
                    const int c = pairs[k].Code;
                    if (c != 10 && c != 20 && c != 42 && c != 40 && c != 70 && c != 230) continue;
                    if (!number(pairs[k].Value, v))
                        return Status::Failure("line " + std::to_string(pairs[k].Line) + ": \"" + Shortened(pairs[k].Value) +
                                               "\" is no number");
                    // A VERTEX has flags of its own under 70, which must not replace the
                    // polyline's, where the closed bit is.
                    if (c == 70 && !vertex) flags = int(v);
                    if (c == 230) ez = v;
                    if (c == 40) r = v;
                    if (p.Value == "CIRCLE") {
                        if (c == 10) cx = v;
                        if (c == 20) cy = v;
                        continue;
                    }
                    // Code 10 starts a new vertex, and the 20 and 42 after it complete that one.
                    // The head of a POLYLINE also carries a 10 and 20, but they are no corner, so
                    // they count only in its VERTEX entities.
                    if (c == 10 && (vertex || p.Value == "LWPOLYLINE")) {
                        vertices.push_back({v, 0});
                        bulges.push_back(0);
                    }
                    if (c == 20 && !vertices.empty() && (vertex || p.Value == "LWPOLYLINE")) vertices.back().y = v;
                    if (c == 42 && !bulges.empty()) bulges.back() = v;
                }
                return {};
            };
            if (Status s = take(i + 1, j, false); !s) return s;
            if (p.Value == "POLYLINE") {
                // Its VERTEX entities up to SEQEND.
                while (j < pairs.size() && pairs[j].Code == 0 && pairs[j].Value == "VERTEX") {
                    size_t k = j + 1;
                    while (k < pairs.size() && pairs[k].Code != 0) ++k;
                    if (Status s = take(j + 1, k, true); !s) return s;
                    // Moves the entity's end past this vertex, so the outer loop later resumes
                    // after the whole polyline.
                    j = k;
                }
            }
            Raw out;
            out.Where = where;
            if (p.Value == "CIRCLE") {
                if (!(r > 0)) return Status::Failure(where + ": a circle without a radius");
                // Two half turns, since AddArcTo draws no arc between equal ends. It also leaves
                // out the start, which is put in front below; the same point again at the end is
                // dropped by Finish.
                AddArcTo(out.Points, {cx + r, cy}, {cx - r, cy}, kPi, tolerance);
                AddArcTo(out.Points, {cx - r, cy}, {cx + r, cy}, kPi, tolerance);
                out.Points.insert(out.Points.begin(), Point2{cx + r, cy});
            } else {
                if (vertices.size() > kMostOutlinePoints)
                    return Status::Failure(where + ": more than " + std::to_string(kMostOutlinePoints) + " points: simplify the drawing");
                // Closed either by bit 1 of the flags or because the last vertex repeats the
                // first; many drawings have only the latter.
                const bool closed = (flags & 1) != 0 || (vertices.size() > 2 && Near(vertices.front(), vertices.back(), 1e-9));
                if (!closed) return Status::Failure(where + " is open: a door's outline is closed");
                if ((flags & (8 | 16 | 64)) != 0) return Status::Failure(where + " is a 3D polyline or mesh, no outline in the plane");
                for (size_t v = 0; v < vertices.size(); ++v) {
                    if (v == 0) out.Points.push_back(vertices[0]);
                    const Point2 to = vertices[(v + 1) % vertices.size()];
                    // The last vertex is the first again, so there is no edge left to draw; the
                    // arc leading to it came from the vertex before.
                    if (v + 1 == vertices.size() && Near(vertices.front(), vertices.back(), 1e-9)) break;
                    // A bulge is the tangent of a quarter of the arc's angle: 1 gives a half
                    // circle, 0.41421 a quarter, 0 a straight line, and a negative one turns
                    // clockwise. It belongs to the edge that starts at its vertex.
                    AddArcTo(out.Points, vertices[v], to, 4 * std::atan(bulges[v]), tolerance);
                    if (out.Points.size() > kMostOutlinePoints)
                        return Status::Failure(where + ": more than " + std::to_string(kMostOutlinePoints) + " points: simplify the drawing");
                }
            }
            if (ez < 0) // (the entity seen from below: X mirrored)
                for (Point2& q : out.Points) q.x = -q.x;
            raw.push_back(std::move(out));
        } else if (p.Value == "LINE" || p.Value == "ARC" || p.Value == "SPLINE" || p.Value == "ELLIPSE") {
            return Status::Failure(where + ": draw the door's outline as one closed polyline (join its lines and arcs), "
                                           "or a circle");
        }
        // The loop's own increment then lands on the next entity's 0 pair.
        i = j - 1;
    }
    if (!sawUnits || toMm <= 0)
        return Status::Failure("the DXF file names no unit ($INSUNITS is missing or unitless): save it with its drawing "
                               "units set to inches or millimetres");
    // Scaled only now, so it does not matter where in the file the unit stood.
    for (Raw& r : raw)
        for (Point2& q : r.Points) q.x *= toMm, q.y *= toMm;
    return Finish(std::move(raw), unit);
}

// ---- SVG ----------------------------------------------------------------

// a b c d e f: x' = a x + c y + e, y' = b x + d y + f
struct Matrix {
    // The defaults leave a point unchanged, so Matrix{} serves as the starting value for products.
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
    Point2 operator()(Point2 p) const { return {A * p.x + C * p.y + E, B * p.x + D * p.y + F}; }
    // In a product the right factor acts on the point first, so an enclosing element's matrix
    // stands on the left and the element's own on the right.
    Matrix operator*(const Matrix& m) const // this after m
    {
        return {A * m.A + C * m.B, B * m.A + D * m.B, A * m.C + C * m.D, B * m.C + D * m.D, A * m.E + C * m.F + E,
                B * m.E + D * m.F + F};
    }
};

// Anything that cannot start a number separates, and a number ends where the next one must begin:
// "10-5" gives 10 and -5, "1.5.5" gives 1.5 and 0.5.
std::vector<double> Numbers(const std::string& s)
{
    std::vector<double> out;
    const char* p = s.c_str();
    while (*p) {
        if (std::isdigit((unsigned char)*p) || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // A sign or point with no digits is stepped over; without this the loop would stay on
            // it for ever.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// Reads a list such as "translate(10,0) scale(2)" from left to right into one matrix. The last
// function acts first: x = 3 is doubled to 6 and then moved to 16. An empty text gives the
// unchanged matrix.
Result<Matrix> Transform(const std::string& text)
{
    Matrix m;
    size_t at = 0;
    while (true) {
        const size_t open = text.find('(', at);
        if (open == std::string::npos) break;
        const size_t close = text.find(')', open);
        if (close == std::string::npos) return Status::Failure("a transform \"" + Shortened(text) + "\" without its \")\"");
        const std::string name = Trimmed(text.substr(at, open - at));
        // Functions may be separated by commas, so the text before the next bracket can be ",
        // scale"; the leading commas and blanks are cut off.
        const std::string clean = name.substr(name.find_first_not_of(" ,") == std::string::npos ? 0 : name.find_first_not_of(" ,"));
        const std::vector<double> v = Numbers(text.substr(open + 1, close - open - 1));
        Matrix t;
        // A missing second number means 0 for translate, but the same factor again for scale.
        if (clean == "translate" && !v.empty()) t.E = v[0], t.F = v.size() > 1 ? v[1] : 0;
        else if (clean == "scale" && !v.empty()) t.A = v[0], t.D = v.size() > 1 ? v[1] : v[0];
        else if (clean == "matrix" && v.size() == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (clean == "rotate" && !v.empty()) {
            const double a = v[0] * kPi / 180, c = std::cos(a), s = std::sin(a);
            const double cx = v.size() == 3 ? v[1] : 0, cy = v.size() == 3 ? v[2] : 0;
            // A turn about cx, cy written as one matrix, which leaves that point in place. For
            // "rotate(90 10 0)" E is 10 and F is -10, and 10, 0 stays at 10, 0.
            t = {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
        } else return Status::Failure("the transform \"" + Shortened(text) + "\" is none of translate, scale, rotate, matrix");
        m = m * t;
        at = close + 1;
    }
    return m;
}

// Millimetres in a length with its unit ("300mm", "12in"); 0 where it has
// none or is in pixels (which programs scale differently).
double LengthMm(const std::string& v)
{
    char* end = nullptr;
    const double n = std::strtod(v.c_str(), &end);
    // What follows the number is the unit: "12in" gives 304.8, "72pt" gives 25.4. An empty text or
    // a percentage ends as 0, which ParseSvg refuses.
    const std::string unit = Trimmed(end);
    if (unit == "mm") return n;
    if (unit == "cm") return n * 10;
    if (unit == "in") return n * 25.4;
    if (unit == "pt") return n * 25.4 / 72;
    if (unit == "pc") return n * 25.4 / 6;
    return 0;
}

// A path's `d` as closed subpaths in user units (through `m`); an open
// one refused.
Status PathOutlines(const std::string& d, const Matrix& m, double tolerance, const std::string& where, std::vector<Raw>& out)
{
    size_t i = 0;
    // These points are in the path's own units, before `m`. `start` is where Z returns to, and
    // lastControl is the control point that S or T mirrors.
    Point2 at{0, 0}, start{0, 0}, lastControl{0, 0};
    // `command` stays in force for further groups of numbers without a letter. `last` is the
    // command carried out before, which decides whether lastControl may be used.
    char command = 0, last = 0;
    Outline current;
    bool open = false;
    // Ends the current part and hands it over through `m`. A part of a single point, as from a
    // lone moveto, is dropped without a message.
    auto closeSub = [&](bool closed) -> Status {
        if (current.size() > 1) {
            if (!closed && !Near(current.front(), current.back(), 1e-9))
                return Status::Failure(where + " has a part that is not closed (no Z): a door's outline is closed");
            Raw r;
            r.Where = where;
            for (const Point2& q : current) r.Points.push_back(m(q));
            out.push_back(std::move(r));
        }
        current.clear();
        open = false;
        return {};
    };
    // Skips blanks and commas and leaves `i` just after the number. On failure `i` stays at the
    // character that is no number.
    auto numberAt = [&](double& v) {
        while (i < d.size() && (std::isspace((unsigned char)d[i]) || d[i] == ',')) ++i;
        if (i >= d.size()) return false;
        char* end = nullptr;
        v = std::strtod(d.c_str() + i, &end);
        if (end == d.c_str() + i) return false;
        i = size_t(end - d.c_str());
        return true;
    };
    auto flag = [&](double& v) { // (an arc's flags may be run together: "A 5 5 0 11 10 10")
        while (i < d.size() && (std::isspace((unsigned char)d[i]) || d[i] == ',')) ++i;
        if (i < d.size() && (d[i] == '0' || d[i] == '1')) {
            v = d[i++] - '0';
            return true;
        }
        return false;
    };
    auto cubic = [&](Point2 p0, Point2 c1, Point2 c2, Point2 p3) {
        const double length = std::hypot(c1.x - p0.x, c1.y - p0.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                              std::hypot(p3.x - c2.x, p3.y - c2.y);
        // A chord's error falls with the square of the number of pieces, hence the root. Control
        // lines of total length 10 at a tolerance of 0.001 give 100 pieces. The start is not
        // added, being the last point already; the last piece ends exactly on p3.
        const int n = Count(std::sqrt(length / tolerance), 1000);
        for (int k = 1; k <= n; ++k) {
            const double t = double(k) / n, u = 1 - t;
            current.push_back({u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
                               u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y});
        }
    };
    while (i < d.size()) {
        while (i < d.size() && (std::isspace((unsigned char)d[i]) || d[i] == ',')) ++i;
        if (i >= d.size()) break;
        if (std::isalpha((unsigned char)d[i])) command = d[i++];
        else if (command == 0) return Status::Failure(where + ": a path begins with a number, not a command");
        else if (command == 'Z' || command == 'z')
            return Status::Failure(where + ": a number after Z, with no command before it");
        const bool rel = std::islower((unsigned char)command) != 0;
        const char c = char(std::toupper((unsigned char)command));
        // Lower case commands count from the current point and capitals from the origin; adding
        // `base` lets both share the code below.
        const Point2 base = rel ? at : Point2{0, 0};
        double v[7];
        // Reads n numbers into v, which has room for the seven of an arc, the longest command. An
        // arc's fourth and fifth are read as single digits by `flag`.
        auto need = [&](int n) {
            for (int k = 0; k < n; ++k)
                if (!((c == 'A' && (k == 3 || k == 4)) ? flag(v[k]) : numberAt(v[k]))) return false;
            return true;
        };
        if (c == 'Z') {
            if (Status s = closeSub(true); !s) return s;
            // Z returns the pen to the start of its part, which a relative command after it counts
            // from.
            at = start;
            last = 'Z';
            continue;
        }
        if (c == 'M') {
            if (!need(2)) return Status::Failure(where + ": a moveto without its point");
            // A new moveto while a part is open is accepted only if that part already ends where
            // it began.
            if (open)
                if (Status s = closeSub(false); !s) return s;
            at = start = {base.x + v[0], base.y + v[1]};
            current.push_back(at);
            open = true;
            command = rel ? 'l' : 'L'; // (more pairs are lines)
            last = 'M';
            continue;
        }
        // After Z a path may go on drawing without a moveto; the new part then starts at the
        // current point.
        if (!open) {
            current.push_back(at);
            open = true;
        }
        Point2 to = at;
        switch (c) {
        case 'L':
            if (!need(2)) return Status::Failure(where + ": a lineto without its point");
            to = {base.x + v[0], base.y + v[1]};
            current.push_back(to);
            break;
        case 'H':
            if (!need(1)) return Status::Failure(where + ": an H without its X");
            to = {base.x + v[0], at.y};
            if (!rel) to.x = v[0];
            current.push_back(to);
            break;
        case 'V':
            if (!need(1)) return Status::Failure(where + ": a V without its Y");
            to = {at.x, rel ? at.y + v[0] : v[0]};
            current.push_back(to);
            break;
        case 'C':
        case 'S': {
            const int n = c == 'C' ? 6 : 4;
            if (!need(n)) return Status::Failure(where + ": a curve without its points");
            // S leaves out its first control point, which is the last one mirrored about the
            // current point: at 10, 0 with the last control at 8, 3 it is 12, -3. After a command
            // other than C or S it is the current point itself.
            Point2 c1 = c == 'C' ? Point2{base.x + v[0], base.y + v[1]}
                                 : (last == 'C' || last == 'S' ? Point2{2 * at.x - lastControl.x, 2 * at.y - lastControl.y} : at);
            // Counted from the end of the numbers, so the same indices fit C with six and S with
            // four.
            const Point2 c2 = {base.x + v[n - 4], base.y + v[n - 3]};
            to = {base.x + v[n - 2], base.y + v[n - 1]};
            cubic(at, c1, c2, to);
            lastControl = c2;
            break;
        }
        case 'Q':
        case 'T': {
            const int n = c == 'Q' ? 4 : 2;
            if (!need(n)) return Status::Failure(where + ": a curve without its points");
            const Point2 q = c == 'Q' ? Point2{base.x + v[0], base.y + v[1]}
                                      : (last == 'Q' || last == 'T' ? Point2{2 * at.x - lastControl.x, 2 * at.y - lastControl.y} : at);
            to = {base.x + v[n - 2], base.y + v[n - 1]};
            // A quadratic curve is exactly the cubic whose control points lie two thirds of the
            // way from each end to q.
            cubic(at, {at.x + 2.0 / 3 * (q.x - at.x), at.y + 2.0 / 3 * (q.y - at.y)},
                  {to.x + 2.0 / 3 * (q.x - to.x), to.y + 2.0 / 3 * (q.y - to.y)}, to);
            // Keeps q and not the cubic's control points, since a following T mirrors q.
            lastControl = q;
            break;
        }
        case 'A': {
            if (!need(7)) return Status::Failure(where + ": an arc without its radii, flags and point");
            to = {base.x + v[5], base.y + v[6]};
            double rx = std::fabs(v[0]), ry = std::fabs(v[1]);
            // An arc without a radius is a straight line, and one between equal ends would leave a
            // division by 0 below.
            if (rx == 0 || ry == 0 || Near(at, to, 1e-12)) {
                current.push_back(to);
                break;
            }
            // The arc's centre from its ends, radii and flags, the radii grown where they cannot reach.
            const double phi = v[2] * kPi / 180, cp = std::cos(phi), sp = std::sin(phi);
            const double dx = (at.x - to.x) / 2, dy = (at.y - to.y) / 2;
            // The start as seen from the middle of the chord, along the ellipse's own axes. The
            // end is then at -x1, -y1.
            const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
            const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
            // Above 1 the ellipse is too small to reach both ends. With radii of 5 and ends 20
            // apart lambda is 4, so both radii double to 10 and just reach.
            if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
            const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
            // Rounding can push num a little below 0 when the ellipse just reaches; the root of
            // that would be NaN, so it is taken as 0, with the centre midway between the ends.
            double co = std::sqrt(std::max(0.0, num / (rx * rx * y1 * y1 + ry * ry * x1 * x1)));
            // Two ellipses of this size pass through both ends; the sign chooses the centre that
            // fits the two flags.
            if ((v[3] != 0) == (v[4] != 0)) co = -co;
            const double cx1 = co * rx * y1 / ry, cy1 = -co * ry * x1 / rx;
            const double cx = cp * cx1 - sp * cy1 + (at.x + to.x) / 2, cy = sp * cx1 + cp * cy1 + (at.y + to.y) / 2;
            auto angle = [](double ux, double uy, double wx, double wy) {
                return std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
            };
            const double t1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
            double dt = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
            // atan2 gives the turn within half a circle either way. The sweep flag fixes its
            // direction, so a turn of the wrong sign is replaced by the rest of the circle.
            if (v[4] == 0 && dt > 0) dt -= 2 * kPi;
            if (v[4] != 0 && dt < 0) dt += 2 * kPi;
            // The larger radius sets the step, as for a circle round the ellipse.
            const double r = std::max(rx, ry);
            const double step = 2 * std::acos(std::clamp(1 - tolerance / std::max(r, tolerance), -1.0, 1.0));
            const int n = Count(std::fabs(dt) / std::max(step, 1e-4), 100000);
            for (int k = 1; k < n; ++k) {
                const double t = t1 + dt * k / n;
                current.push_back({cx + cp * rx * std::cos(t) - sp * ry * std::sin(t),
                                   cy + sp * rx * std::cos(t) + cp * ry * std::sin(t)});
            }
            current.push_back(to);
            break;
        }
        default: return Status::Failure(where + ": \"" + std::string(1, command) + "\" is no path command");
        }
        // Checked after each command, so a path with very many curves stops early and does not
        // fill the memory.
        if (current.size() > kMostOutlinePoints)
            return Status::Failure(where + ": more than " + std::to_string(kMostOutlinePoints) + " points: simplify the drawing");
        at = to;
        last = c;
    }
    if (open) return closeSub(false);
    return {};
}

// Walks the tags one after another, keeping a stack of matrices for the enclosing groups. The root
// svg must come first, because it sets the unit, the tolerance and the flip of Y; each shape after
// it goes through its matrix into `raw` in millimetres.
Result<std::vector<Outline>> ParseSvg(const std::string& text, Unit unit)
{
    std::vector<Raw> raw;
    std::vector<Matrix> stack{Matrix{}};
    double toMm = 0; // per user unit
    bool root = false;
    int element = 0;
    double tolerance = 0.001; // user units, set with the root
    for (size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i)) {
        // Comments are passed over first and whole, since they may hold tags that must not be
        // drawn.
        if (text.compare(i, 4, "<!--") == 0) {
            const size_t end = text.find("-->", i);
            if (end == std::string::npos) break;
            i = end + 3;
            continue;
        }
        if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
            i = text.find('>', i);
            if (i == std::string::npos) break;
            continue;
        }
        const size_t close = text.find('>', i);
        if (close == std::string::npos) return Status::Failure("an element that does not end (no \">\"): not an SVG file");
        std::string tag = text.substr(i + 1, close - i - 1);
        i = close + 1;
        if (!tag.empty() && tag[0] == '/') {
            const std::string name = Trimmed(tag.substr(1));
            // Only the elements that push a matrix take one off, so the closing tags of others
            // change nothing. The lowest entry always stays, so stack.back() is valid even with a
            // closing tag too many.
            if ((name == "g" || name == "svg" || name == "a") && stack.size() > 1) stack.pop_back();
            continue;
        }
        // An element ending in "/>" has no closing tag, so it must not push a matrix: nothing
        // would take it off again.
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing) tag.pop_back();
        size_t n = 0;
        while (n < tag.size() && !std::isspace((unsigned char)tag[n])) ++n;
        const std::string name = tag.substr(0, n);
        // Its attributes.
        std::unordered_map<std::string, std::string> attr;
        for (size_t k = n; k < tag.size();) {
            while (k < tag.size() && std::isspace((unsigned char)tag[k])) ++k;
            const size_t eq = tag.find('=', k);
            if (eq == std::string::npos) break;
            const std::string key = Trimmed(tag.substr(k, eq - k));
            size_t q = eq + 1;
            while (q < tag.size() && std::isspace((unsigned char)tag[q])) ++q;
            if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) break;
            // The value ends at the same kind of quote that opened it, so the other kind may stand
            // inside.
            const size_t end = tag.find(tag[q], q + 1);
            if (end == std::string::npos) return Status::Failure("an attribute \"" + Shortened(key) + "\" without its closing quote");
            attr[key] = tag.substr(q + 1, end - q - 1);
            k = end + 1;
        }
        Matrix m = stack.back();
        if (auto t = attr.find("transform"); t != attr.end()) {
            const Result<Matrix> own = Transform(t->second);
            if (!own) return own;
            m = m * own.Value();
        }
        if (name == "svg") {
            if (root) return Status::Failure("an svg inside the svg: nested documents are not read");
            root = true;
            const double w = LengthMm(attr["width"]), h = LengthMm(attr["height"]);
            const std::vector<double> box = Numbers(attr["viewBox"]);
            if (w <= 0 || h <= 0 || box.size() != 4 || box[2] <= 0 || box[3] <= 0)
                return Status::Failure("the SVG's width and height are not in mm, cm, in or pt with a viewBox, so its unit "
                                       "cannot be known (pixels are 96, 90 or 72 to the inch, by program): save it with its "
                                       "size in mm or in");
            // A width of 300mm with a viewBox 600 wide gives 0.5 mm per unit; a viewBox 400 high
            // then needs a height of 200mm.
            toMm = w / box[2];
            if (std::fabs(h / box[3] - toMm) > 1e-6 * toMm)
                return Status::Failure("the SVG's viewBox stretches its drawing unevenly (its width and height scale differently)");
            // A micrometre expressed in user units, because curves are flattened before the matrix
            // is applied: 0.002 at 0.5 mm per unit.
            tolerance = 0.001 / toMm;
            // User units to millimetres, Y up (its top at 0).
            Matrix flip{toMm, 0, 0, -toMm, -box[0] * toMm, box[1] * toMm};
            stack.back() = flip * stack.back();
            m = flip * m;
            if (!selfClosing) stack.push_back(m);
            continue;
        }
        if (!root) continue;
        if (name == "g" || name == "a") {
            if (!selfClosing) stack.push_back(m);
            continue;
        }
        if (name == "defs" || name == "clipPath" || name == "mask" || name == "symbol") {
            // (Not drawn: skipped whole.)
            if (!selfClosing) {
                // Goes on at the closing tag, which then pops nothing, as these elements pushed
                // nothing.
                const size_t end = text.find("</" + name, i);
                if (end != std::string::npos) i = end;
            }
            continue;
        }
        // The number counts elements of different kinds together, so "the path 3" is the third
        // element to get here and not the third path.
        const std::string where = "the " + name + " " + std::to_string(++element) +
                                  (attr.count("id") ? " (" + Shortened(attr["id"]) + ")" : std::string());
        // A missing attribute reads as 0, which is SVG's default for x, y, cx and cy; missing
        // sizes are refused by the tests below.
        auto v = [&](const char* key) { return std::strtod(attr[key].c_str(), nullptr); };
        if (name == "path") {
            if (Status s = PathOutlines(attr["d"], m, tolerance, where, raw); !s) return s;
        } else if (name == "polygon" || name == "polyline") {
            const std::vector<double> p = Numbers(attr["points"]);
            Raw r;
            r.Where = where;
            for (size_t k = 0; k + 1 < p.size(); k += 2) r.Points.push_back(m({p[k], p[k + 1]}));
            // A polygon closes by itself, but a polyline has to return to its first point.
            if (name == "polyline" && (r.Points.size() < 3 || !Near(r.Points.front(), r.Points.back(), 1e-9)))
                return Status::Failure(where + " is open: a door's outline is closed");
            raw.push_back(std::move(r));
        } else if (name == "rect") {
            const double x = v("x"), y = v("y"), w = v("width"), h = v("height");
            double rx = attr.count("rx") ? v("rx") : attr.count("ry") ? v("ry") : 0;
            // At most half the shorter side, so that opposite corners do not overlap: 60 on a
            // rectangle of 100 by 50 becomes 25.
            rx = std::min(rx, std::min(w, h) / 2);
            // The rectangle is written as a path and read by PathOutlines, so its corners are
            // flattened like other arcs. It starts after the top left corner and goes along the
            // top, down the right side and back; without a radius just the four sides remain.
            std::string d = "M " + std::to_string(x + rx) + " " + std::to_string(y) + " H " + std::to_string(x + w - rx);
            if (rx > 0) d += " A " + std::to_string(rx) + " " + std::to_string(rx) + " 0 0 1 " + std::to_string(x + w) + " " + std::to_string(y + rx);
            d += " V " + std::to_string(y + h - rx);
            if (rx > 0) d += " A " + std::to_string(rx) + " " + std::to_string(rx) + " 0 0 1 " + std::to_string(x + w - rx) + " " + std::to_string(y + h);
            d += " H " + std::to_string(x + rx);
            if (rx > 0) d += " A " + std::to_string(rx) + " " + std::to_string(rx) + " 0 0 1 " + std::to_string(x) + " " + std::to_string(y + h - rx);
            d += " V " + std::to_string(y + rx);
            if (rx > 0) d += " A " + std::to_string(rx) + " " + std::to_string(rx) + " 0 0 1 " + std::to_string(x + rx) + " " + std::to_string(y);
            d += " Z";
            if (!(w > 0 && h > 0)) return Status::Failure(where + " has no area");
            if (Status s = PathOutlines(d, m, tolerance, where, raw); !s) return s;
        } else if (name == "circle" || name == "ellipse") {
            const double cx = v("cx"), cy = v("cy");
            const double rx = name == "circle" ? v("r") : v("rx"), ry = name == "circle" ? v("r") : v("ry");
            if (!(rx > 0 && ry > 0)) return Status::Failure(where + " has no radius");
            const std::string r = std::to_string(rx) + " " + std::to_string(ry);
            // Two half arcs, because an arc whose ends are equal draws nothing.
            const std::string d = "M " + std::to_string(cx + rx) + " " + std::to_string(cy) + " A " + r + " 0 0 1 " +
                                  std::to_string(cx - rx) + " " + std::to_string(cy) + " A " + r + " 0 0 1 " +
                                  std::to_string(cx + rx) + " " + std::to_string(cy) + " Z";
            if (Status s = PathOutlines(d, m, tolerance, where, raw); !s) return s;
        } else if (name == "line") {
            return Status::Failure(where + " is a line: a door's outline is a closed path");
        }
        size_t points = 0;
        // Counted again after each element, so too large a drawing stops before the rest is read.
        for (const Raw& r : raw) points += r.Points.size();
        if (points > kMostOutlinePoints)
            return Status::Failure("the outlines have more than " + std::to_string(kMostOutlinePoints) + " points: simplify the drawing");
    }
    if (!root) return Status::Failure("no svg element: not an SVG file");
    return Finish(std::move(raw), unit);
}

} // namespace

Result<std::vector<Outline>> CheckedOutlines(const std::vector<Outline>& outlines, Unit unit)
{
    // Finish works in millimetres and converts back to `unit` at its end, so its limits mean the
    // same whichever unit came in.
    const double toMm = unit == Unit::Millimetre ? 1 : 25.4;
    std::vector<Raw> raw;
    for (size_t k = 0; k < outlines.size(); ++k) {
        Raw r;
        r.Where = "outline " + std::to_string(k + 1);
        for (const Point2& q : outlines[k]) {
            // Tested here so that the message names the real trouble; Finish would report such a
            // point as too far from the origin.
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                return Status::Failure(r.Where + " has a point that is no plain number");
            r.Points.push_back({q.x * toMm, q.y * toMm});
        }
        raw.push_back(std::move(r));
    }
    // With doorFirst the first outline stays the door, and cleaning, crossings and position are
    // not judged again. The limits on distance and number of points still hold, and the door is
    // still shifted to 0, 0.
    return Finish(std::move(raw), unit, true);
}

Result<std::vector<Outline>> ParseOutline(const std::string& text, bool svg, Unit unit)
{
    return svg ? ParseSvg(text, unit) : ParseDxf(text, unit);
}

Result<std::vector<Outline>> ReadOutlineFile(const std::string& path, Unit unit)
{
    // A copy in lower case, used just to compare the ending, so ".SVG" is accepted; the file is
    // opened under the path as given.
    std::string lower = path;
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    // More than four characters, so a path that is nothing but ".svg" is refused.
    const bool svg = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".svg") == 0;
    const bool dxf = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dxf") == 0;
    if (!svg && !dxf) return Status::Failure("\"" + Shortened(path) + "\" is no .dxf or .svg file");
    Result<std::string> text = ReadSmallFile(path, kLargestFile);
    if (!text) return text;
    Result<std::vector<Outline>> o = ParseOutline(text.Value(), svg, unit);
    // The parsers know only lines and elements, so the file's name is put in front of their
    // message here.
    if (!o) return Status::Failure("\"" + Shortened(path) + "\": " + o.Error());
    return o;
}

} // namespace grovanta
