#include "cam/ArcFit.h"

#include <algorithm>
#include <cmath>

#include "base/ExtMath.h"

namespace grovanta {

namespace {

// Every point of s..e within `tol` of the chord from s to e, met in order
// along it: then the chord and the run stay within `tol` of each other.
bool LineFits(const std::vector<RunPoint>& p, size_t s, size_t e, double tol)
{
    const double dx = p[e].X - p[s].X, dy = p[e].Y - p[s].Y, dz = p[e].Z - p[s].Z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    if (length2 == 0) return e == s + 1;
    double last = 0;
    for (size_t i = s + 1; i < e; ++i) {
        const double ex = p[i].X - p[s].X, ey = p[i].Y - p[s].Y, ez = p[i].Z - p[s].Z;
        const double t = (ex * dx + ey * dy + ez * dz) / length2;
        if (t < last || t > 1) return false;
        last = t;
        const double ox = ex - t * dx, oy = ey - t * dy, oz = ez - t * dz;
        if (ox * ox + oy * oy + oz * oz > tol * tol) return false;
    }
    return true;
}

struct Circle {
    double CX = 0, CY = 0, R = 0;
    bool Clockwise = false;
};

// The circle through s, the middle point and e when points s..e fit it:
// all at one Z, each within `tol` of it radially, turning one way in steps
// under a quarter circle and at most half a circle in all, and every
// segment between them within `tol` of it (its nearest point to the centre
// too, not only its ends). The run then lies in the band and passes every
// angle of the arc once, so each stays within `tol` of the other.
bool ArcFits(const std::vector<RunPoint>& p, size_t s, size_t e, double tol, double minR, double maxR, Circle* c)
{
    if (e < s + 3) return false;
    const size_t m = s + (e - s) / 2;
    for (size_t i = s + 1; i <= e; ++i)
        if (p[i].Z != p[s].Z) return false;
    const double ax = p[s].X, ay = p[s].Y;
    const double bx = p[m].X - ax, by = p[m].Y - ay, qx = p[e].X - ax, qy = p[e].Y - ay;
    const double d = 2 * (bx * qy - by * qx);
    if (d == 0) return false;
    const double b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
    const double ux = (qy * b2 - by * q2) / d, uy = (bx * q2 - qx * b2) / d;
    const double r = ExtHypot(ux, uy);
    if (!(r >= minR && r <= maxR)) return false;
    c->CX = ax + ux, c->CY = ay + uy, c->R = r;
    c->Clockwise = d < 0;
    const double turn = c->Clockwise ? -1 : 1;
    double swept = 0;
    for (size_t i = s; i <= e; ++i) {
        const double px = p[i].X - c->CX, py = p[i].Y - c->CY;
        if (std::abs(ExtHypot(px, py) - r) > tol) return false;
        if (i == e) break;
        const double nx = p[i + 1].X - c->CX, ny = p[i + 1].Y - c->CY;
        const double step = turn * Atan2Double(px * ny - py * nx, px * nx + py * ny);
        if (!(step > 0 && step < kPiDouble / 2)) return false;
        swept += step;
        if (swept > kPiDouble) return false;
        // The segment's nearest point to the centre.
        const double sx = nx - px, sy = ny - py;
        const double t = std::clamp(-(px * sx + py * sy) / (sx * sx + sy * sy), 0.0, 1.0);
        if (ExtHypot(px + t * sx, py + t * sy) < r - tol) return false;
    }
    return true;
}

// The furthest end from `s` that `fits`, trying ends twice as far each time
// and then halving the gap to the first that failed. Every end returned was
// tried; `s + least` is taken as fitting when nothing further does.
template <class Fits>
size_t FurthestEnd(size_t s, size_t last, size_t least, const Fits& fits)
{
    size_t good = s + least, step = least;
    size_t bad = last + 1;
    while (good < last) {
        const size_t next = std::min(last, s + 2 * step);
        if (!fits(next)) {
            bad = next;
            break;
        }
        good = next, step = next - s;
    }
    while (bad - good > 1) {
        const size_t mid = good + (bad - good) / 2;
        if (fits(mid))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

} // namespace

std::vector<RunPiece> FitRun(const std::vector<RunPoint>& run, double tol, double minRadius, double maxRadius)
{
    std::vector<RunPiece> pieces;
    if (run.size() < 2) return pieces;
    const size_t last = run.size() - 1;
    for (size_t s = 0; s < last;) {
        if (tol <= 0) {
            pieces.push_back({s + 1});
            ++s;
            continue;
        }
        const size_t lineEnd = FurthestEnd(s, last, 1, [&](size_t e) { return LineFits(run, s, e, tol); });
        RunPiece piece{lineEnd};
        if (lineEnd < last && s + 3 <= last) {
            Circle c;
            const size_t arcEnd = FurthestEnd(
                s, last, 3, [&](size_t e) { return ArcFits(run, s, e, tol, minRadius, maxRadius, &c); });
            // Taken as fitting when nothing further did: tried again, which
            // also leaves its circle in c.
            if (arcEnd > lineEnd && ArcFits(run, s, arcEnd, tol, minRadius, maxRadius, &c))
                piece = {arcEnd, true, c.Clockwise, c.CX, c.CY};
        }
        pieces.push_back(piece);
        s = piece.End;
    }
    return pieces;
}

double WrittenStep(Unit units) { return FactsOf(units).ProgramDecimals == 3 ? 0.001 : 0.00001; }

std::vector<RunPiece> FitProgramRun(const std::vector<RunPoint>& run, double arcTolerance, Unit units)
{
    const double unit = WrittenStep(units);
    // Room for the rounding of the written ends and centres, and for the
    // two radii that rounding leaves apart by up to a unit (controllers
    // then spiral from one to the other).
    const double tolerance = arcTolerance - 2.5 * unit;
    // LinuxCNC and GRBL refuse an arc whose radii differ by more than
    // 0.1 %: from this radius on, a unit is less than that.
    const double minRadius = 2000 * unit, maxRadius = std::max(minRadius, 1e5 * arcTolerance);
    return FitRun(run, std::max(0.0, tolerance), minRadius, maxRadius);
}

} // namespace grovanta
