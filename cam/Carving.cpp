#include "cam/Carving.h"

#include "cam/MachiningSettings.h"
#include "cam/PanelOutline.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "cam/Planner.h"
#include "base/ExtMath.h"

namespace grovanta {

namespace {

struct Edge {
    double x0, y0, x1, y1; // x0 <= x1
    bool upper;            // of the outline's way out (left to right), else of its way back
};

double Distance2(const Edge& e, double x, double y)
{
    const double ex = e.x1 - e.x0, ey = e.y1 - e.y0, len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp(((x - e.x0) * ex + (y - e.y0) * ey) / len2, 0.0, 1.0) : 0;
    const double dx = e.x0 + t * ex - x, dy = e.y0 + t * ey - y;
    return dx * dx + dy * dy;
}

// The panel on the page, and the most a groove that is not cut (its middle
// beyond the page's top or bottom) reaches into it.
struct PanelReach {
    double X0, Y0, X1, Y1;
    double Uncut = 0;
};

// The falling function's root between a (f(a) = fa >= 0) and b (f(b) = fb
// <= 0), to within `within`: false position, each end halved when it
// stays (Illinois), 40 steps at most.
template <class Function>
double FallingRoot(const Function& f, double a, double b, double fa, double fb, double within)
{
    int side = 0;
    for (int k = 0; k < 40 && b - a > within; ++k) {
        const double m = b - fb * (b - a) / (fb - fa);
        const double fm = f(m);
        if (fm == 0) return m;
        if (fm > 0) {
            a = m, fa = fm;
            if (side == 1) fb /= 2;
            side = 1;
        } else {
            b = m, fb = fm;
            if (side == -1) fa /= 2;
            side = -1;
        }
        if (std::fabs(fm) < within) return m;
    }
    return (a + b) / 2;
}

// The way out runs left to right and the way back right to left: where
// the outline never turns back along X each half is sorted already and
// one merge sorts the whole (otherwise a sort does).
template <class Items, class Less>
void SortHalves(Items& v, size_t split, Less less)
{
    std::reverse(v.begin() + long(split), v.end());
    if (std::is_sorted(v.begin(), v.begin() + long(split), less) && std::is_sorted(v.begin() + long(split), v.end(), less))
        std::inplace_merge(v.begin(), v.begin() + long(split), v.end(), less);
    else
        std::sort(v.begin(), v.end(), less);
}

// A groove's outline as edges sorted by their left end, and the X of its
// points sorted, without repeats.
struct GrooveOutline {
    std::vector<Edge> Edges;
    std::vector<double> Xs;
    double Longest = 0; // the widest edge along X
};

GrooveOutline OutlineOf(const PatternLayer& l, const GrooveSpan& g)
{
    GrooveOutline o;
    const size_t n = g.End - g.Begin;
    o.Edges.reserve(n);
    o.Xs.reserve(n);
    // The outline goes out left to right and comes back: its way out ends
    // at its rightmost point.
    size_t turn = 0;
    for (size_t i = 1; i < n; ++i)
        if (l.Points[g.Begin + i].x > l.Points[g.Begin + turn].x) turn = i;
    for (size_t i = 0; i < n; ++i) {
        const PatternPoint& a = l.Points[g.Begin + i];
        const PatternPoint& b = l.Points[g.Begin + (i + 1) % n];
        const double ax = double(a.x), ay = double(a.y), bx = double(b.x), by = double(b.y);
        o.Edges.push_back(ax <= bx ? Edge{ax, ay, bx, by, i < turn} : Edge{bx, by, ax, ay, i < turn});
        o.Xs.push_back(ax);
    }
    SortHalves(o.Xs, turn + 1, std::less<double>());
    o.Xs.erase(std::unique(o.Xs.begin(), o.Xs.end(), [](double a, double b) { return b - a < 1e-9; }), o.Xs.end());
    SortHalves(o.Edges, turn, [](const Edge& a, const Edge& b) { return a.x0 < b.x0; });
    for (const Edge& e : o.Edges) o.Longest = std::max(o.Longest, e.x1 - e.x0);
    return o;
}

// The stations along X: every point's X (those closer than minStep to the
// last left out, but for the end), none further apart than maxStep; within
// the window (and one each side) when there is one.
std::vector<double> StationsOf(const std::vector<double>& xs, double maxStep, double minStep,
                               const CarvingWindow* window)
{
    std::vector<double> stations;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (minStep <= 0 || stations.empty() || xs[i] - stations.back() >= minStep || i + 1 == xs.size())
            stations.push_back(xs[i]);
        if (i + 1 == xs.size()) break;
        const double from = stations.back();
        const int parts = int(std::ceil((xs[i + 1] - from) / maxStep - 1e-9));
        for (int k = 1; k < parts; ++k) stations.push_back(from + (xs[i + 1] - from) * k / parts);
    }
    if (window != nullptr) {
        const auto first = std::lower_bound(stations.begin(), stations.end(), window->X0);
        const auto last = std::upper_bound(stations.begin(), stations.end(), window->X1);
        stations = std::vector<double>(first == stations.begin() ? first : first - 1,
                                       last == stations.end() ? last : last + 1);
    }
    return stations;
}

// The outline's extent across Y at x, from the edges that span it (lo >
// hi: none does).
void SliceAt(const std::vector<const Edge*>& active, double x, double& lo, double& hi)
{
    lo = 1e300, hi = -1e300;
    for (const Edge* e : active) {
        if (e->x1 - e->x0 < 1e-12) {
            lo = std::min({lo, e->y0, e->y1});
            hi = std::max({hi, e->y0, e->y1});
            continue;
        }
        const double t = (x - e->x0) / (e->x1 - e->x0);
        const double y = e->y0 + (e->y1 - e->y0) * t;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
}

// The squared distances from (x, y) to the nearest edge of the way out
// (up) and of the way back (down), among the edges near the station.
void NearestDistances(const std::vector<const Edge*>& near, double x, double y, double half, double& up,
                      double& down)
{
    up = down = half * half * 4 + 1;
    for (const Edge* e : near) {
        double& best = e->upper ? up : down;
        // An edge whose span along X alone is farther than the best so far cannot be nearer.
        const double dx = std::max({0.0, e->x0 - x, x - e->x1});
        if (dx * dx < best) best = std::min(best, Distance2(*e, x, y));
    }
}

// A groove's carving line. At each station the outline's extent across X
// gives the line's Y (midway) and the groove's half-height; the tool cuts
// as wide as the largest circle about that point inside the outline (the
// nearest the outline comes), never wider than the half-height: where the
// edges are steep a cut as wide as the half-height would reach past them.
// Stations outside the page (the grooves beyond the panel's top and
// bottom) end a line; the next one starts where the groove comes back.
std::vector<GrooveLine> LinesOf(const PatternLayer& l, const GrooveSpan& g, const ToolProfile& tool, double maxStep,
                                double minStep, double pageHeight, PanelReach& panel,
                                const CarvingWindow* window = nullptr)
{
    std::vector<GrooveLine> lines;
    if (g.End - g.Begin < 3) return lines;
    const GrooveOutline outline = OutlineOf(l, g);
    const std::vector<Edge>& edges = outline.Edges;
    const std::vector<double> stations = StationsOf(outline.Xs, maxStep, minStep, window);
    std::vector<const Edge*> active, near;
    size_t next = 0;
    // A line holds no more room than its stations (a large page keeps
    // every layer's lines at once).
    GrooveLine line;
    line.Stations.reserve(stations.size());
    auto finish = [&] {
        if (line.Stations.empty()) return;
        if (line.Stations.capacity() > line.Stations.size() + line.Stations.size() / 4) line.Stations.shrink_to_fit();
        lines.push_back(std::move(line));
        line = GrooveLine();
    };
    for (double x : stations) {
        while (next < edges.size() && edges[next].x0 <= x) active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [x](const Edge* e) { return e->x1 < x; }),
                     active.end());
        double lo, hi;
        SliceAt(active, x, lo, hi);
        const double yc = (lo + hi) / 2;
        // Beyond the page's top or bottom the groove is not cut: what of it
        // lies in the panel then stays uncut.
        auto offPage = [&](double middle) {
            if (x > panel.X0 && x < panel.X1)
                panel.Uncut = std::max(panel.Uncut, middle < 0 ? hi - panel.Y0 : panel.Y1 - lo);
            finish();
        };
        if (lo > hi) {
            finish();
            continue;
        }
        if (yc < 0 || yc > pageHeight) {
            offPage(yc);
            continue;
        }
        // The tool's point on this station: the centre of the largest circle
        // across the slice inside the outline, where the way out and the way
        // back are equally near (the slice's middle when they mirror each
        // other); only edges within the half-height along X can be nearer.
        const double half = (hi - lo) / 2;
        near.clear();
        const auto from = std::lower_bound(edges.begin(), edges.end(), x - half - outline.Longest,
                                           [](const Edge& e, double v) { return e.x0 < v; });
        for (auto e = from; e != edges.end() && e->x0 <= x + half; ++e)
            if (e->x1 >= x - half) near.push_back(&*e);
        // Solved on the difference of the two distances, which falls from
        // the way back's side to the way out's.
        double y = yc, up, down;
        auto gap = [&](double at) {
            NearestDistances(near, x, at, half, up, down);
            return std::sqrt(up) - std::sqrt(down);
        };
        // Mirrored edges (symmetric top and bottom) have their centre midway.
        const bool midway = std::fabs(gap(yc)) < 1e-5 * (1 + half);
        const double ga = midway ? 0 : gap(lo), gb = midway ? 0 : gap(hi);
        // (A picture needs the point only to a twentieth of its pixel.)
        const double within = minStep > 0 ? minStep / 10 : 1e-9 * (1 + half);
        if (ga >= 0 && gb <= 0 && ga > gb) y = FallingRoot(gap, lo, hi, ga, gb, within);
        if (y < 0 || y > pageHeight) {
            offPage(y);
            continue;
        }
        if (!midway) NearestDistances(near, x, y, half, up, down); // (midway: gap(yc) found them)
        const double nearest2 = std::min({up, down, half * half});
        CarveStation s;
        s.X = x;
        s.Y = y;
        const double halfWidth = std::sqrt(nearest2);
        double shortfall = 0, held = 0;
        s.Z = -tool.DepthFor(halfWidth, &shortfall, &held);
        line.Widest = std::max(line.Widest, halfWidth);
        line.Shortfall = std::max(line.Shortfall, shortfall);
        line.Held = std::max(line.Held, held);
        line.Stations.push_back(s);
    }
    finish();
    return lines;
}

} // namespace

namespace {

PanelReach PanelOf(const Pattern& p)
{
    return {double(p.BorderX), double(p.BorderY), double(p.BorderX) + p.PanelWidth, double(p.BorderY) + p.PanelHeight};
}

// Whether any station's cut (a circle as wide as the cut at the surface)
// comes into the panel.
bool ReachesPanel(const GrooveLine& line, const ToolProfile& tool, const PanelReach& panel)
{
    for (const CarveStation& c : line.Stations) {
        const double r = tool.HalfWidthAt(-c.Z);
        if (r <= 0) continue;
        const double dx = std::max({0.0, panel.X0 - c.X, c.X - panel.X1});
        const double dy = std::max({0.0, panel.Y0 - c.Y, c.Y - panel.Y1});
        if (dx * dx + dy * dy < r * r) return true;
    }
    return false;
}

// The lines whose cut reaches the panel, in one sweep across Y (by their
// stations' mean Y; equal ones as traced).
void KeepPanelLines(std::vector<GrooveLine>& lines, const ToolProfile& tool, const PanelReach& panel)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const GrooveLine& l) { return !ReachesPanel(l, tool, panel); }),
                lines.end());
    std::vector<std::pair<double, size_t>> order;
    order.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        double sum = 0;
        for (const CarveStation& c : lines[i].Stations) sum += c.Y;
        order.emplace_back(sum / double(lines[i].Stations.size()), i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GrooveLine> sorted;
    sorted.reserve(lines.size());
    for (const auto& [y, i] : order) sorted.push_back(std::move(lines[i]));
    lines = std::move(sorted);
}

} // namespace

std::vector<GrooveLine> CarvingLinesWithin(const Pattern& p, int layer, const ToolProfile& tool, double maxStep,
                                           double minStep, const CarvingWindow& window)
{
    std::vector<GrooveLine> lines;
    const PatternLayer& l = p.Layers[layer];
    PanelReach panel = PanelOf(p);
    for (const GrooveSpan& g : l.Grooves) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (size_t i = g.Begin; i < g.End; ++i) {
            const double x = double(l.Points[i].x), y = double(l.Points[i].y);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        if (x1 < window.X0 || x0 > window.X1 || y1 < window.Y0 || y0 > window.Y1) continue;
        // A groove within the panel's height reaches it; one at its top or
        // bottom edge is carved (as by a program) only when its whole line does.
        if (y0 < panel.Y0 || y1 > panel.Y1) {
            bool reaches = false;
            for (const GrooveLine& whole : LinesOf(l, g, tool, maxStep, minStep, double(p.PageHeight()), panel))
                reaches = reaches || ReachesPanel(whole, tool, panel);
            if (!reaches) continue;
        }
        for (GrooveLine& line : LinesOf(l, g, tool, maxStep, minStep, double(p.PageHeight()), panel, &window))
            lines.push_back(std::move(line));
    }
    return lines;
}

double CarvingStep(const Pattern& p) { return p.Facts().CarvingStep; }

std::vector<GrooveLine> CarvingLines(const Pattern& p, int layer, const ToolProfile& tool, double maxStep,
                                     double minStep, double* uncutReach)
{
    std::vector<GrooveLine> lines;
    const PatternLayer& l = p.Layers[layer];
    lines.reserve(l.Grooves.size());
    PanelReach panel = PanelOf(p);
    for (const GrooveSpan& g : l.Grooves)
        for (GrooveLine& line : LinesOf(l, g, tool, maxStep, minStep, double(p.PageHeight()), panel))
            lines.push_back(std::move(line));
    KeepPanelLines(lines, tool, panel);
    if (uncutReach != nullptr) *uncutReach = panel.Uncut;
    return lines;
}

namespace {

// The lines kept to a shaped door's texture (as they are for any other).
std::vector<GrooveLine> Kept(const Pattern& p, const MachiningSettings& m, std::vector<GrooveLine> lines)
{
    if (!Shaped(m.Outline)) return lines;
    const ToolProfile tool = m.Profile();
    const double runOut = RunOutOf(m.Outline, tool);
    const TextureArea area(p, m.Outline, FrameOf(p, m), tool.Radius + runOut + tool.Radius / 8);
    return KeptToTexture(lines, area, tool, runOut, m.ArcTolerance);
}

} // namespace

std::vector<GrooveLine> CarvingLines(const Pattern& p, int layer, const MachiningSettings& m, double maxStep,
                                     double minStep, double* uncutReach)
{
    std::vector<GrooveLine> lines = Kept(p, m, CarvingLines(p, layer, m.Profile(), maxStep, minStep, uncutReach));
    // (No groove runs off a shaped door: none is left uncut beyond it.)
    if (uncutReach != nullptr && Shaped(m.Outline)) *uncutReach = 0;
    return lines;
}

std::vector<GrooveLine> CarvingLinesWithin(const Pattern& p, int layer, const MachiningSettings& m, double maxStep,
                                           double minStep, const CarvingWindow& window)
{
    return Kept(p, m, CarvingLinesWithin(p, layer, m.Profile(), maxStep, minStep, window));
}

namespace {

// Takes the tool at the start of a pass (station `first` of the line, the
// pass's stations at `scale` of their depth) from the wood's level `from`
// there down to the pass's depth: along the line at the ramp's slope
// (dz per unit along the path), to and fro where it is short, never below
// the pass, then back to the start at the pass's depth.
void EnterPass(Planner& g, ToolpathSummary& s, const MachiningSettings& m, const std::vector<CarveStation>& st,
               const std::vector<double>& top, bool forward, double scale, double from, double slope)
{
    const size_t n = st.size();
    const size_t first = forward ? 0 : n - 1;
    auto depth = [&](size_t j) { return top[j] + (st[j].Z - top[j]) * scale; };
    const double target = depth(first);
    g.Cut(st[first].X, st[first].Y, std::max(from, target), m.Plunge); // (in the air, or onto the wood)
    if (target >= from - 1e-12) return;
    double length = 0;
    for (size_t j = 1; j < n; ++j) length += ExtHypot(st[j].X - st[j - 1].X, st[j].Y - st[j - 1].Y);
    if (slope <= 0 || length < m.ToolDiameter) {
        g.Cut(st[first].X, st[first].Y, target, m.Plunge);
        ++s.Plunges;
        return;
    }
    // Down along the line until the ramp meets the pass's depth.
    size_t at = first;
    int step = forward ? 1 : -1;
    double ramp = from;
    for (;;) {
        if ((step > 0 && at + 1 >= n) || (step < 0 && at == 0)) step = -step; // the line's end: back again
        const size_t next = size_t(long(at) + step);
        ramp -= slope * ExtHypot(st[next].X - st[at].X, st[next].Y - st[at].Y);
        at = next;
        const double z = std::max(depth(at), ramp);
        g.Cut(st[at].X, st[at].Y, z, m.Feed);
        if (ramp <= depth(at)) break;
    }
    // Back to the start at the pass's depth.
    while (at != first) {
        at = at > first ? at - 1 : at + 1;
        g.Cut(st[at].X, st[at].Y, depth(at), m.Feed);
    }
}

// The steepest the carving's passes follow what a roughing left: about
// what an axis's slower Z keeps up with at the feed.
constexpr double kFloorSlope = 0.15;

// After a roughing: the groove's passes each a step-down below what is
// left at each station (never below the station), each run only over the
// stations it cuts and one beyond each side, entered where the last one
// ended (the first from the clearance over the end nearer the tool):
// down along the range at the ramp's angle and back, as EnterPass does.
void CarveFromFloors(Planner& g, ToolpathSummary& s, const MachiningSettings& m, const std::vector<CarveStation>& st,
                     const std::vector<double>& top, bool forward, double clear, double safe, double slope)
{
    const size_t n = st.size();
    auto depth = [&](size_t i, int k) { return k == 0 ? top[i] : std::max(st[i].Z, top[i] - k * m.StepDown); };
    int passes = 1;
    for (size_t i = 0; i < n; ++i) passes = std::max(passes, PassCount(top[i] - st[i].Z, m.StepDown));
    bool started = false;
    size_t at = 0;
    for (int k = 1; k <= passes && !g.Failed(); ++k) {
        size_t lo = n, hi = 0;
        for (size_t i = 0; i < n; ++i)
            if (depth(i, k) < depth(i, k - 1) - 1e-12) lo = std::min(lo, i), hi = std::max(hi, i);
        if (lo > hi) continue;
        lo = lo > 0 ? lo - 1 : 0, hi = std::min(n - 1, hi + 1);
        size_t from;
        if (!started) {
            from = forward ? lo : hi;
            g.Rapid(g.X, g.Y, safe);
            g.Rapid(st[from].X, st[from].Y, safe);
            g.Rapid(st[from].X, st[from].Y, clear);
            g.Cut(st[from].X, st[from].Y, depth(from, k - 1), m.Plunge);
            started = true;
        } else {
            // Along the line at the last pass's depth to this range's nearer end.
            from = (at > lo ? at - lo : lo - at) <= (at > hi ? at - hi : hi - at) ? lo : hi;
            while (at != from) {
                at = at < from ? at + 1 : at - 1;
                g.Cut(st[at].X, st[at].Y, depth(at, k - 1), m.Feed);
            }
        }
        const bool up = from == lo; // along increasing stations
        const size_t to = up ? hi : lo;
        // Down to the pass: along the range at the ramp's slope, to and fro
        // where it is short, then back to where it started.
        double length = 0;
        for (size_t i = lo; i < hi; ++i) length += ExtHypot(st[i + 1].X - st[i].X, st[i + 1].Y - st[i].Y);
        const double target = depth(from, k), was = depth(from, k - 1);
        if (target < was - 1e-12) {
            if (slope <= 0 || length < m.ToolDiameter) {
                g.Cut(st[from].X, st[from].Y, target, m.Plunge);
                ++s.Plunges;
            } else {
                size_t i = from;
                int step = up ? 1 : -1;
                double ramp = was;
                for (;;) {
                    if ((step > 0 && i >= hi) || (step < 0 && i <= lo)) step = -step;
                    const size_t next = size_t(long(i) + step);
                    ramp -= slope * ExtHypot(st[next].X - st[i].X, st[next].Y - st[i].Y);
                    i = next;
                    g.Cut(st[i].X, st[i].Y, std::max(depth(i, k), std::min(ramp, depth(i, k - 1))), m.Feed);
                    if (ramp <= depth(i, k)) break;
                }
                while (i != from) {
                    i = i > from ? i - 1 : i + 1;
                    g.Cut(st[i].X, st[i].Y, depth(i, k), m.Feed);
                }
            }
        } else {
            g.Cut(st[from].X, st[from].Y, target, m.Feed);
        }
        for (size_t i = from; i != to;) {
            i = up ? i + 1 : i - 1;
            g.Cut(st[i].X, st[i].Y, depth(i, k), m.Feed);
        }
        at = to;
    }
    g.Rapid(g.X, g.Y, safe);
}

} // namespace

void PlanCarving(Planner& g, ToolpathSummary& s, const Pattern& p, const MachiningSettings& m,
                 const std::vector<GrooveLine>& lines)
{
    const double clear = p.Facts().Clearance; // above the surface, before the feed down
    const double safe = m.SafeHeight;
    const double slope = m.RampAngle >= 90 ? 0 : TanDouble(m.RampAngle * kPiDouble / 180);
    for (size_t i = 0; i < lines.size() && !g.Failed(); ++i) {
        const std::vector<CarveStation>& st = lines[i].Stations;
        ++s.Grooves;
        if (lines[i].Shortfall > 1e-9) {
            ++s.TooWide;
            s.Shortfall = std::max(s.Shortfall, lines[i].Shortfall);
        }
        if (lines[i].Held > 1e-9) {
            ++s.Held;
            s.HeldShortfall = std::max(s.HeldShortfall, lines[i].Held);
        }
        // Each station's passes from what is left there: the surface, or
        // the floor a roughing left (never below the station's own depth).
        std::vector<double> top(st.size(), 0);
        for (size_t j = 0; j < lines[i].Floors.size() && j < st.size(); ++j)
            top[j] = std::max(lines[i].Floors[j], st[j].Z);
        double deepest = 0;
        for (size_t j = 0; j < st.size(); ++j) deepest = std::max(deepest, top[j] - st[j].Z);
        const int passes = PassCount(deepest, m.StepDown);
        // From the end nearer the tool; each pass back the other way. (The
        // first groove from the page's corner: the order is the same
        // wherever the program's origin is.)
        const double fromX = i == 0 ? 0 : g.X, fromY = i == 0 ? 0 : g.Y;
        const double dFirst = ExtHypot(st.front().X - fromX, st.front().Y - fromY);
        const double dLast = ExtHypot(st.back().X - fromX, st.back().Y - fromY);
        bool forward = dFirst <= dLast;
        const CarveStation& entry = forward ? st.front() : st.back();
        if (!lines[i].Floors.empty()) {
            // What is left, evened along the line (never deeper than it is):
            // a floor in steps would have the passes leap up and down.
            for (size_t j = 1; j < st.size(); ++j)
                top[j] = std::max(top[j], top[j - 1] - kFloorSlope * ExtHypot(st[j].X - st[j - 1].X, st[j].Y - st[j - 1].Y));
            for (size_t j = st.size() - 1; j-- > 0;)
                top[j] = std::max(top[j], top[j + 1] - kFloorSlope * ExtHypot(st[j + 1].X - st[j].X, st[j + 1].Y - st[j].Y));
            CarveFromFloors(g, s, m, st, top, forward, clear, safe, slope);
            g.Progress(double(i + 1) / double(lines.size()));
            continue;
        }
        g.Rapid(g.X, g.Y, safe);
        g.Rapid(entry.X, entry.Y, safe);
        g.Rapid(entry.X, entry.Y, clear);
        for (int k = 1; k <= passes; ++k) {
            const double scale = double(k) / passes;
            const size_t f = forward ? 0 : st.size() - 1;
            EnterPass(g, s, m, st, top, forward, scale, top[f] + (st[f].Z - top[f]) * (k - 1) / passes, slope);
            for (size_t j = 1; j < st.size(); ++j) {
                const size_t at = forward ? j : st.size() - 1 - j;
                g.Cut(st[at].X, st[at].Y, top[at] + (st[at].Z - top[at]) * scale, m.Feed);
            }
            forward = !forward;
            if (passes > 1) g.Progress((double(i) + double(k) / passes) / double(lines.size()));
        }
        g.Rapid(g.X, g.Y, safe);
        g.Progress(double(i + 1) / double(lines.size()));
    }
}

} // namespace grovanta
