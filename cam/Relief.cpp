#include "cam/Relief.h"

#include <algorithm>
#include <cmath>

#include "cam/Carving.h"
#include "cam/CutStrategy.h"
#include "cam/Polygons.h"
#include "cam/Regions.h"
#include "base/ExtMath.h"

namespace grovanta {

PixelSize PagePixels(const Pattern& p, double ppu)
{
    return {std::max(1, int(std::ceil(double(p.PageWidth()) * ppu - 1e-9))),
            std::max(1, int(std::ceil(double(p.PageHeight()) * ppu - 1e-9)))};
}

namespace {

// The page's grid, without its samples.
HeightMap PageGrid(const Pattern& p, double ppu)
{
    HeightMap m;
    m.PixelsPerUnit = ppu;
    m.PageHeight = double(p.PageHeight());
    const PixelSize size = PagePixels(p, ppu);
    m.Width = size.Width;
    m.Height = size.Height;
    return m;
}

} // namespace

HeightMap PageHeightMap(const Pattern& p, double ppu)
{
    HeightMap m = PageGrid(p, ppu);
    m.Z.assign(size_t(m.Width) * size_t(m.Height), 0.0f);
    return m;
}

ReliefSweep::ReliefSweep(HeightMap& map, const ToolProfile& tool) : FMap(map), FTool(tool)
{
    // Everything in pixels, depths too, so the profile keeps its shape.
    FTool.Radius *= map.PixelsPerUnit;
    FTool.TipRadius *= map.PixelsPerUnit;
}

ReliefSweep::~ReliefSweep() { EndPath(); }

namespace {

// How much depth a move may leave to the next one, in pixels of depth.
constexpr double kDepthTolerancePixels = HeightMap::kTolerancePixels;

// Calls f(row, first, last) for the pixel centres inside the convex polygon
// q[0..n), a row at a time.
template <class F> void ForEachRowSpan(const double (*q)[2], int n, int W, int H, F&& f)
{
    double y0 = 1e300, y1 = -1e300;
    for (int i = 0; i < n; ++i) y0 = std::min(y0, q[i][1]), y1 = std::max(y1, q[i][1]);
    const int r0 = int(std::max(0.0, std::ceil(y0))), r1 = int(std::min(double(H - 1), std::floor(y1)));
    for (int r = r0; r <= r1; ++r) {
        double xa = 1e300, xb = -1e300;
        for (int i = 0; i < n; ++i) {
            const double* a = q[i];
            const double* b = q[(i + 1) % n];
            if ((a[1] - r) * (b[1] - r) > 0) continue;
            if (a[1] == b[1]) {
                xa = std::min({xa, a[0], b[0]});
                xb = std::max({xb, a[0], b[0]});
                continue;
            }
            const double x = a[0] + (r - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            xa = std::min(xa, x);
            xb = std::max(xb, x);
        }
        if (xa > xb) continue; // (bounded before the conversions: a value beyond int has no int)
        const int c0 = int(std::max(0.0, std::ceil(xa))), c1 = int(std::min(double(W - 1), std::floor(xb)));
        if (c0 <= c1) f(r, c0, c1);
    }
}

// Calls f(x, y) for every pixel centre inside the convex polygon q[0..n).
template <class F> void ForEachPixelIn(const double (*q)[2], int n, int W, int H, F&& f)
{
    ForEachRowSpan(q, n, W, H, [&](int r, int c0, int c1) {
        for (int c = c0; c <= c1; ++c) f(c, r);
    });
}


// One row of a move's band for a ball: the columns c0..c1 of a row, the
// foot and the signed distance at c0 and their steps along the row.
//
// Without branches, so that the compiler does several columns at once: the
// lowest point of the ball's path over a pixel lies at u = -sk w behind the
// foot (w the ball's reach along the move at that distance), or at the
// move's end nearer to it; clamping u to the move gives both cases in one
// formula. In single precision, as the map keeps it: positions within a
// row are small offsets, depths a few hundred pixels at most.
void BallRow(float* row, int c0, int c1, double footStart, double sideStart, double footStep, double sideStep,
             double za, double slope, double length, double radius, double skd, float scale)
{
    const float R2 = float(radius * radius), s = float(slope), L = float(length), sk = float(skd);
    const float zs = float(za + radius);
    const float f0 = float(footStart), s0 = float(sideStart), fstep = float(footStep), sstep = float(sideStep);
    float* const out = row + c0;
    const int n = c1 - c0 + 1;
    for (int i = 0; i < n; ++i) {
        const float fi = float(i);
        const float foot = f0 + fi * fstep, side = s0 + fi * sstep;
        const float q = R2 - side * side;
        const float w = std::sqrt(std::max(q, 0.0f));
        const float u0 = std::max(-foot, -w), u1 = std::min(L - foot, w);
        const float u = std::min(std::max(-sk * w, u0), u1);
        const float z = (zs + s * (foot + u) - std::sqrt(std::max(q - u * u, 0.0f))) * scale;
        const bool reaches = (q > 0) & (u0 <= u1) & (z < out[i]);
        out[i] = reaches ? z : out[i];
    }
}

// The same for a V-bit or an end mill.
void OtherRow(const ToolProfile& tool, float* row, int c0, int c1, double foot, double side, double footStep,
              double sideStep, double za, double s, double L, float scale)
{
    const double R2 = tool.Radius * tool.Radius, k = tool.Rise, T = tool.TipRadius;
    const double sgn = s > 0 ? 1 : s < 0 ? -1 : 0;
    const bool cone = tool.Conical();
    for (int c = c0; c <= c1; ++c, foot += footStep, side += sideStep) {
        const double d2 = std::min(side * side, R2);
        const double w = std::sqrt(R2 - d2);
        const double u0 = std::max(-foot, -w), u1 = std::min(L - foot, w);
        if (u0 > u1) continue;
        double u = -sgn * 1e300; // an end mill, or a cone steeper than the move: at the move's lower end
        if (cone && std::fabs(s) < k) {
            const double d = std::sqrt(d2);
            u = -sgn * std::fabs(s) * d / std::sqrt(k * k - s * s);
            const double flat = d < T ? std::sqrt(T * T - d2) : 0;
            if (std::fabs(u) < flat) u = -sgn * flat;
        }
        u = std::clamp(u, u0, u1);
        const float zf = float((za + s * (foot + u) + tool.Height(std::sqrt(d2 + u * u))) * scale);
        if (zf < row[c]) row[c] = zf;
    }
}

} // namespace

void ReliefSweep::Stamp(const Point& p, double a0, double a1, bool wedge)
{
    // The tool standing at p: only where it reaches below the surface.
    if (p.z >= 0) return;
    const double reach = FTool.HalfWidthAt(-p.z);
    if (reach <= 0) return;
    const int W = FMap.Width, H = FMap.Height;
    const double scale = 1 / FMap.PixelsPerUnit;
    auto cut = [&](int c, int r) {
        const double dx = c - p.x, dy = r - p.y, d2 = dx * dx + dy * dy;
        if (d2 > reach * reach) return;
        const float z = float((p.z + FTool.Height(std::sqrt(d2))) * scale);
        float& at = FMap.Z[size_t(r) * size_t(W) + size_t(c)];
        if (z < at) at = z;
    };
    if (!wedge) {
        const double box[4][2] = {{p.x - reach, p.y - reach}, {p.x + reach, p.y - reach}, {p.x + reach, p.y + reach},
                                  {p.x - reach, p.y + reach}};
        ForEachPixelIn(box, 4, W, H, cut);
        return;
    }
    // Only the sector between the two directions (radians, a0 to a1 the
    // short way), where neither move's own sweep reaches.
    double span = std::remainder(a1 - a0, 2 * kPiDouble);
    const int steps = std::max(1, int(std::ceil(std::fabs(span) / 0.5)));
    double poly[16][2];
    int n = 0;
    poly[n][0] = p.x, poly[n][1] = p.y, ++n;
    for (int k = 0; k <= steps && n < 16; ++k) {
        const double a = a0 + span * k / steps;
        // Outside the arc's chords by the sagitta, so the polygon holds the sector.
        const double rr = reach / CosDouble(std::fabs(span) / steps / 2) + 1;
        poly[n][0] = p.x + rr * CosDouble(a), poly[n][1] = p.y + rr * SinDouble(a), ++n;
    }
    ForEachPixelIn(poly, n, W, H, cut);
}

void ReliefSweep::Segment(const Point& a, const Point& b)
{
    const double zmin = std::min(a.z, b.z);
    if (zmin >= 0) return;
    const double ex = b.x - a.x, ey = b.y - a.y, L = ExtHypot(ex, ey);
    if (L < 1e-9) {
        Stamp(a.z < b.z ? a : b);
        return;
    }
    const double dmax = std::min(FTool.Radius, FTool.HalfWidthAt(-zmin));
    if (dmax <= 0) return;
    const double ux = ex / L, uy = ey / L, nx = -uy, ny = ux;
    const double s = (b.z - a.z) / L; // depth per pixel along the move
    const double R = FTool.Radius;
    // How far past its higher end the move can still be the lowest point.
    double ext = FTool.ReachPastEnd(s);
    // Where the depth barely changes the lowest point stays within a
    // hair of the move's end, and the next move finds it: past its end the
    // move would lower no pixel by more than kDepthTolerance.
    if (0.5 * s * s / (1 + s * s) * R <= kDepthTolerancePixels)
        ext = 0;
    ext = std::min(ext, dmax);
    // Half a pixel more at both ends: where the path turns by less than a
    // corner's stamp, the two moves' bands leave a sliver between them on
    // the outer side (a quarter of a pixel wide at the tool's rim at most).
    const double lo = (s < 0 ? -ext : 0) - 0.5, hi = (s > 0 ? L + ext : L) + 0.5;
    const double quad[4][2] = {{a.x + ux * lo + nx * dmax, a.y + uy * lo + ny * dmax},
                               {a.x + ux * hi + nx * dmax, a.y + uy * hi + ny * dmax},
                               {a.x + ux * hi - nx * dmax, a.y + uy * hi - ny * dmax},
                               {a.x + ux * lo - nx * dmax, a.y + uy * lo - ny * dmax}};
    const int W = FMap.Width, H = FMap.Height;
    const float scale = float(1 / FMap.PixelsPerUnit);
    const double k1 = std::sqrt(1 + s * s), sk = s / k1; // ball: the lowest point lies sk x w behind the foot
    float* const Z = FMap.Z.data();
    const ToolProfile tool = FTool;
    const bool sphere = tool.Spherical();
    // The rows the move's band crosses, and in each the columns where the
    // foot lies in [lo, hi] and the distance within dmax.
    double ymin = 1e300, ymax = -1e300;
    for (const auto& q : quad) ymin = std::min(ymin, q[1]), ymax = std::max(ymax, q[1]);
    const int r0 = int(std::max(0.0, std::ceil(ymin))), r1 = int(std::min(double(H - 1), std::floor(ymax)));
    const double invUx = std::fabs(ux) < 1e-12 ? 0 : 1 / ux, invNx = std::fabs(nx) < 1e-12 ? 0 : 1 / nx;
    auto span = [](double base, double rate, double inverse, double from, double to, double& c0, double& c1) {
        // base + rate (c - ax) within [from, to]
        if (inverse == 0) {
            if (base < from || base > to) c0 = 1, c1 = 0;
            return;
        }
        double a0 = (from - base) * inverse, a1 = (to - base) * inverse;
        if (a0 > a1) std::swap(a0, a1);
        c0 = std::max(c0, a0), c1 = std::min(c1, a1);
        (void)rate;
    };
    for (int r = r0; r <= r1; ++r) {
        const double vy = r - a.y;
        double lo_c = -1e300, hi_c = 1e300;
        span(vy * uy, ux, invUx, lo, hi, lo_c, hi_c);
        span(vy * ny, nx, invNx, -dmax, dmax, lo_c, hi_c);
        if (lo_c > hi_c) continue;
        const int c0 = int(std::max(0.0, std::ceil(a.x + lo_c - 1e-9)));
        const int c1 = int(std::min(double(W - 1), std::floor(a.x + hi_c + 1e-9)));
        if (c0 > c1) continue;
        // Along the row the foot and the distance change by the direction's x.
        const double foot0 = (c0 - a.x) * ux + vy * uy, side0 = (c0 - a.x) * nx + vy * ny;
        float* const at = Z + size_t(r) * size_t(W);
        if (sphere)
            BallRow(at, c0, c1, foot0, side0, ux, nx, a.z, s, L, R, sk, scale);
        else
            OtherRow(tool, at, c0, c1, foot0, side0, ux, nx, a.z, s, L, scale);
    }
}

void ReliefSweep::EndPath()
{
    if (FInPath) Stamp(FAt); // the tool's end cap
    FInPath = false;
    FHaveDir = false;
}

void ReliefSweep::Add(const Move* moves, size_t count)
{
    const double ppu = FMap.PixelsPerUnit;
    for (size_t i = 0; i < count; ++i) {
        const Move& m = moves[i];
        if (m.Kind != MoveKind::Rapid && m.Kind != MoveKind::Feed) continue;
        const Point to{m.X * ppu - 0.5 - FMap.Left, (FMap.PageHeight - m.Y) * ppu - 0.5 - FMap.Top, m.Z * ppu};
        if (m.Kind == MoveKind::Rapid) {
            EndPath();
            FAt = to;
            continue;
        }
        if (FAt.z > 1e299) { // no position yet: the move starts where it ends
            FAt = to;
        }
        if (!FInPath) {
            Stamp(FAt); // the start cap
            FInPath = true;
        }
        const double ex = to.x - FAt.x, ey = to.y - FAt.y, L = ExtHypot(ex, ey);
        if (L < 1e-9) {
            Stamp(to.z < FAt.z ? to : FAt);
        } else {
            const double dx = ex / L, dy = ey / L;
            if (FHaveDir) {
                // A turn: the corner's outer side, between the two moves' normals.
                const double cross = FDirX * dy - FDirY * dx, dot = FDirX * dx + FDirY * dy;
                const double turn = Atan2Double(cross, dot);
                const double reach = FTool.HalfWidthAt(-FAt.z);
                if (std::fabs(turn) * reach > 0.25) {
                    const double side = turn > 0 ? -1 : 1; // outer side
                    const double a0 = Atan2Double(side * FDirX, -side * FDirY), a1 = Atan2Double(side * dx, -side * dy);
                    Stamp(FAt, a0, a1, true);
                }
            }
            FDirX = dx, FDirY = dy, FHaveDir = true;
        }
        Segment(FAt, to);
        FAt = to;
    }
}

namespace {

// The regions as far as their pocketing can cut into the window: whether a
// point is cleared depends only on the regions within the tool's diameter
// of it, so each region is cut back to the window grown by a radius more.
LayerGeometry Within(const Pattern& p, const LayerGeometry& regions, const CarvingWindow& w, double radius)
{
    const double scale = GeometryScale(p);
    auto at = [scale](double v) { return polygons::Coord(std::llround(v * scale)); };
    const polygons::Path box = {{at(w.X0 - radius), at(w.Y0 - radius)},
                                {at(w.X1 + radius), at(w.Y0 - radius)},
                                {at(w.X1 + radius), at(w.Y1 + radius)},
                                {at(w.X0 - radius), at(w.Y1 + radius)}};
    LayerGeometry out;
    for (const Region& r : regions.Regions) {
        std::vector<Region> kept = polygons::UnionRegions(polygons::PathsOf(r, scale), &box, scale);
        for (Region& k : kept) out.Regions.push_back(std::move(k));
    }
    return out;
}

// The layers' cuts into the map; false when told to stop (the map then
// part-cut).
bool Carve(HeightMap& map, const Pattern& p, const MachiningSettings& m, const GeometryOptions& g, unsigned layers,
           double maxStep, double minStep, const std::atomic<bool>* cancel, const CarvingWindow* window = nullptr)
{
    auto stopped = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
    for (int layer = 0; layer < p.LayerCount; ++layer) {
        if (!(layers & (1u << layer))) continue;
        if (stopped()) return false;
        ReliefSweep sweep(map, m.Profile());
        if (StrategyOf(m.Strategy).Input == StrategyInput::Lines) {
            std::vector<Move> path;
            const std::vector<GrooveLine> lines =
                window != nullptr ? CarvingLinesWithin(p, layer, m, maxStep, minStep, *window)
                                  : CarvingLines(p, layer, m, maxStep, minStep);
            for (const GrooveLine& line : lines) {
                if (stopped()) return false;
                path.clear();
                path.push_back({MoveKind::Rapid, line.Stations.front().X, line.Stations.front().Y, 0, 0});
                for (const CarveStation& s : line.Stations) path.push_back({MoveKind::Feed, s.X, s.Y, s.Z, m.Feed});
                sweep.Add(path.data(), path.size());
            }
        } else {
            LayerGeometry regions = MachinedGeometry(p, layer, g, m);
            if (window != nullptr) regions = Within(p, regions, *window, m.ToolDiameter / 2);
            if (!PlanLayerToolpath(
                    p, layer, regions, m, [&](const Move* moves, size_t n) { return sweep.Add(moves, n), !stopped(); },
                    nullptr))
                return false;
        }
    }
    return !stopped();
}

} // namespace

HeightMap CarvedRelief(const Pattern& p, const MachiningSettings& m, const GeometryOptions& g, double ppu,
                       unsigned layers, const std::atomic<bool>* cancel)
{
    HeightMap map = PageHeightMap(p, ppu);
    Carve(map, p, m, g, layers, CarvingStep(p), 0, cancel);
    return map;
}

namespace {
// A page larger than this many pixels at the previews' resolution is made
// coarser: its height map alone would take 4 bytes a pixel.
constexpr double kMostPixels = 48e6;
} // namespace

double ReliefPixelsPerUnit(const Pattern& p)
{
    const double ppu = double(p.PreviewPixelsPerUnit);
    const double pixels = double(p.PageWidth()) * double(p.PageHeight()) * ppu * ppu;
    return pixels > kMostPixels ? ppu * std::sqrt(kMostPixels / pixels) : ppu;
}

bool CarvedPicture(HeightMap& map, const Pattern& p, const MachiningSettings& m, const GeometryOptions& g, double ppu,
                   const std::atomic<bool>* cancel, const PixelPart* part)
{
    // A station every pixel or two: the picture cannot show finer.
    const double maxStep = std::max(CarvingStep(p), 3 / ppu), minStep = 1 / ppu;
    if (part == nullptr) {
        map = PageHeightMap(p, ppu);
        return Carve(map, p, m, g, 7, maxStep, minStep, cancel);
    }
    // A part holds its own samples only (a large page's whole map would not fit).
    map = PageGrid(p, ppu);
    const int x0 = std::clamp(part->X, 0, map.Width - 1), y0 = std::clamp(part->Y, 0, map.Height - 1);
    map.Left = x0, map.Top = y0;
    map.Width = std::clamp(part->Width, 1, map.Width - x0);
    map.Height = std::clamp(part->Height, 1, map.Height - y0);
    map.Z.assign(size_t(map.Width) * size_t(map.Height), 0.0f);
    // The grooves whose cut can come into the part: within the tool's
    // radius and a station's step of it.
    const double grow = m.ToolDiameter / 2 + maxStep;
    const CarvingWindow window{x0 / ppu - grow, map.PageHeight - (y0 + map.Height) / ppu - grow,
                               (x0 + map.Width) / ppu + grow, map.PageHeight - y0 / ppu + grow};
    return Carve(map, p, m, g, 7, maxStep, minStep, cancel, &window);
}

HeightMap TurnQuarter(const HeightMap& map)
{
    HeightMap t;
    t.Width = map.Height;
    t.Height = map.Width;
    t.PixelsPerUnit = map.PixelsPerUnit;
    t.PageHeight = map.Width / map.PixelsPerUnit;
    t.Z.resize(map.Z.size());
    for (int r = 0; r < map.Height; ++r)
        for (int c = 0; c < map.Width; ++c)
            t.Z[size_t(map.Width - 1 - c) * size_t(t.Width) + size_t(r)] = map.Z[size_t(r) * size_t(map.Width) + size_t(c)];
    return t;
}

FlatFloor FlatFloorOf(const Pattern& p, const MachiningSettings& m)
{
    FlatFloor f;
    // Half the previews' resolution, at most 300 pixels a side.
    const double ppu = double(p.PreviewPixelsPerUnit) / 2;
    const int side = int(std::min(300.0, std::floor(std::min(p.PanelWidth, p.PanelHeight) * ppu)));
    if (side < 4) return f;
    const double cx = double(p.BorderX) + p.PanelWidth / 2, cy = double(p.PageHeight()) - double(p.BorderY) - p.PanelHeight / 2;
    PixelPart part;
    part.X = int(std::floor(cx * ppu)) - side / 2;
    part.Y = int(std::floor(cy * ppu)) - side / 2;
    part.Width = part.Height = side;
    HeightMap map;
    CarvedPicture(map, p, m, GeometryOptions{}, ppu, nullptr, &part);
    float deepest = 0;
    for (float z : map.Z) deepest = std::min(deepest, z);
    if (deepest >= 0) return f;
    const float floor = float(deepest * (1 - kFlatBand));
    size_t flat = 0;
    for (float z : map.Z) flat += z <= floor;
    f.Share = double(flat) / double(map.Z.size());
    f.Deepest = -deepest;
    return f;
}

} // namespace grovanta
