#include "cam/MachineClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace grovanta {

namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();
// A cutting run is fitted once it grows this long, as the programs' writer does.
constexpr size_t kLongestRun = 100000;
// LinuxCNC's share of the acceleration a blend or an arc may use sideways,
// and the share left along an arc.
constexpr double kNormalShare = 0.866, kTangentialShare = 0.5;

double Dot(const double (&a)[3], const double (&b)[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

MachineClock::MachineClock(const MachineProfile& machine, Unit units, const MachineFrame& frame, double arcTolerance,
                           bool arcs)
    : FMachine(machine), FUnits(units), FFrame(frame), FScale(units == Unit::Inch ? 25.4 : 1),
      FArcTolerance(arcTolerance), FArcs(arcs), FBlendTolerance(arcTolerance * FScale)
{
    for (double& rate : FMachine.Rate) rate /= 60; // per second from here on
    FBlocks.reserve(FPlanAt);
}

double MachineClock::AxisLimited(const double (&u)[3], const double (&limit)[3]) const
{
    double most = kUnlimited;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(u[i]) > 1e-12) most = std::min(most, limit[i] / std::fabs(u[i]));
    return most;
}

void MachineClock::Take(const Move* moves, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Move& m = moves[i];
        const PagePoint q = FFrame.ToMachine({m.X, m.Y});
        switch (m.Kind) {
        case MoveKind::Feed: {
            if (!FRun.empty() && (m.Feed != FRunFeed || FRun.size() >= kLongestRun)) FitAndAdd();
            if (!FKnown) { // (a first move only states where the tool is)
                Straight(q.X * FScale, q.Y * FScale, m.Z * FScale, 0);
                continue;
            }
            if (FRun.empty()) FRun.push_back({FX / FScale, FY / FScale, FZ / FScale});
            FRunFeed = m.Feed;
            const RunPoint& last = FRun.back();
            if (q.X != last.X || q.Y != last.Y || m.Z != last.Z) FRun.push_back({q.X, q.Y, m.Z});
            continue;
        }
        case MoveKind::Rapid:
            FitAndAdd();
            FRun.clear();
            Straight(q.X * FScale, q.Y * FScale, m.Z * FScale, 0);
            continue;
        case MoveKind::Dwell:
            FitAndAdd();
            FRun.clear();
            Stop();
            FSeconds += m.Feed;
            continue;
        case MoveKind::SpindleOn:
        case MoveKind::SpindleOff:
        case MoveKind::ToolChange:
            // The controllers finish the moves before the spindle changes.
            FitAndAdd();
            FRun.clear();
            Stop();
            continue;
        }
    }
}

void MachineClock::FitAndAdd()
{
    if (FRun.size() < 2) return;
    const double speed = FRunFeed * FScale / 60;
    const std::vector<RunPiece> pieces = FitProgramRun(FRun, FArcTolerance, FUnits);
    size_t from = 0;
    for (const RunPiece& piece : pieces) {
        const RunPoint& e = FRun[piece.End];
        if (piece.Arc && FArcs) {
            Circular(e, piece.Clockwise, piece.CX * FScale, piece.CY * FScale, speed);
        } else {
            for (size_t k = piece.Arc ? from + 1 : piece.End; k <= piece.End; ++k)
                Straight(FRun[k].X * FScale, FRun[k].Y * FScale, FRun[k].Z * FScale, speed);
        }
        from = piece.End;
    }
    const RunPoint last = FRun.back();
    FRun.assign(1, last);
}

void MachineClock::Straight(double x, double y, double z, double speed)
{
    const double d[3] = {x - FX, y - FY, z - FZ};
    const double length = std::sqrt(Dot(d, d));
    if (!FKnown) {
        FX = x, FY = y, FZ = z, FKnown = true;
        return;
    }
    if (length == 0) return;
    const double u[3] = {d[0] / length, d[1] / length, d[2] / length};
    const double most = AxisLimited(u, FMachine.Rate);
    const double nominal = speed > 0 ? std::min(speed, most) : most;
    FX = x, FY = y, FZ = z;
    Add(length, nominal * nominal, AxisLimited(u, FMachine.Acceleration), u, u);
}

void MachineClock::Circular(const RunPoint& to, bool clockwise, double cx, double cy, double speed)
{
    const double ex = to.X * FScale, ey = to.Y * FScale;
    const double rx = FX - cx, ry = FY - cy, tx = ex - cx, ty = ey - cy;
    const double radius = std::hypot(rx, ry);
    double travel = std::atan2(rx * ty - ry * tx, rx * tx + ry * ty);
    if (clockwise && travel >= -1e-7) travel -= 2 * std::numbers::pi;
    if (!clockwise && travel <= 1e-7) travel += 2 * std::numbers::pi;
    if (FMachine.Corners == CornerRule::JunctionDeviation) {
        // As GRBL runs an arc: chords of equal angle, no farther from the
        // circle than the arc tolerance ($12).
        const double chords = FMachine.ArcChords;
        const double across = std::sqrt(chords * (2 * radius - chords));
        const int segments = across > 0 ? int(std::floor(std::fabs(0.5 * travel * radius) / across)) : 0;
        const double a0 = std::atan2(ry, rx);
        for (int k = 1; k < segments; ++k) {
            const double a = a0 + travel * k / segments;
            Straight(cx + radius * std::cos(a), cy + radius * std::sin(a), FZ, speed);
        }
        Straight(ex, ey, FZ, speed);
        return;
    }
    // A blending controller runs the arc whole, no faster than its radius
    // lets the sideways acceleration hold it.
    const double turn = clockwise ? -1 : 1;
    const double u0[3] = {-turn * ry / radius, turn * rx / radius, 0};
    const double u1[3] = {-turn * ty / radius, turn * tx / radius, 0};
    const double plane[3] = {std::sqrt(0.5), std::sqrt(0.5), 0};
    const double accel = AxisLimited(plane, FMachine.Acceleration);
    const double most = std::min(AxisLimited(plane, FMachine.Rate), std::sqrt(kNormalShare * accel * radius));
    const double nominal = std::min(speed, most);
    const double length = std::fabs(travel) * radius;
    FX = ex, FY = ey;
    if (length > 0) Add(length, nominal * nominal, kTangentialShare * accel, u0, u1);
}

double MachineClock::CornerMost2(const Ends& before, const Ends& after) const
{
    const double cosine = -Dot(before.U1, after.U0);
    if (FMachine.Corners == CornerRule::JunctionDeviation) {
        // GRBL: the speed at which a circle that comes within the junction
        // deviation of the corner is taken at the acceleration along the
        // change of direction.
        if (cosine > 0.999999) return 0; // a reversal
        if (cosine < -0.999999) return kUnlimited; // straight on
        double j[3] = {after.U0[0] - before.U1[0], after.U0[1] - before.U1[1], after.U0[2] - before.U1[2]};
        const double n = std::sqrt(Dot(j, j));
        for (double& v : j) v /= n;
        const double half = std::sqrt(0.5 * (1 - cosine));
        return std::max(0.0, AxisLimited(j, FMachine.Acceleration) * FMachine.JunctionDeviation * half / (1 - half));
    }
    // LinuxCNC: a blend arc within the tolerance (a quarter of the shorter
    // move at most) taken at the sideways share of the acceleration.
    const double theta = std::acos(std::clamp(cosine, -1.0, 1.0)) / 2;
    const double sine = std::sin(theta);
    if (sine > 1 - 1e-12) return kUnlimited;
    double tolerance = 0.25 * std::min(before.Length, after.Length);
    if (FBlendTolerance > 0) tolerance = std::min(tolerance, FBlendTolerance);
    const double h = tolerance / (1 - sine);
    const double d = std::min({before.Length / 2, after.Length / 2, std::cos(theta) * h});
    const double radius = std::tan(theta) * d;
    return kNormalShare * std::min(before.Accel, after.Accel) * radius;
}

void MachineClock::Add(double length, double nominal2, double accel, const double (&u0)[3], const double (&u1)[3])
{
    Ends ends;
    std::copy(u0, u0 + 3, ends.U0);
    std::copy(u1, u1 + 3, ends.U1);
    ends.Length = length, ends.Accel = accel, ends.Nominal2 = nominal2, ends.Valid = true;
    const double entry = FLast.Valid ? std::min({CornerMost2(FLast, ends), FLast.Nominal2, nominal2}) : 0;
    FBlocks.push_back({length, nominal2, accel, entry});
    FLast = ends;
    if (FBlocks.size() >= FPlanAt) Plan(false);
}

void MachineClock::Stop()
{
    Plan(true);
    FLast.Valid = false;
}

void MachineClock::Plan(bool toRest)
{
    const size_t n = FBlocks.size();
    if (n == 0) return;
    // Backwards from a stop after the last block: the fastest each block
    // may be entered at and still slow down for what follows. A block's
    // exit speed is known for good once even a stop at the end could not
    // bind it: the blocks after it give room to brake from its speed.
    std::vector<double> entry(n + 1, 0);
    size_t known = n;
    double room = 0; // 2 a L of the blocks after k
    for (size_t k = n; k-- > 0;) {
        const Block& b = FBlocks[k];
        entry[k] = std::min(b.EntryMost2, entry[k + 1] + 2 * b.Accel * b.Length);
        if (room < b.Nominal2) known = k;
        room += 2 * b.Accel * b.Length;
    }
    if (toRest) known = n;
    // Forwards from the first block's entry, each block's exit as fast as
    // it can speed up to and still slow down for what follows.
    double e = std::min(FEntry2, entry[0]);
    for (size_t k = 0; k < known; ++k) {
        const Block& b = FBlocks[k];
        const double exit = std::min(entry[k + 1], e + 2 * b.Accel * b.Length);
        FSeconds += Seconds(b, e, exit);
        e = exit;
    }
    FEntry2 = toRest ? 0 : e;
    FBlocks.erase(FBlocks.begin(), FBlocks.begin() + long(known));
    FPlanAt = std::max<size_t>(4096, 2 * FBlocks.size());
}

double MachineClock::Seconds(const Block& b, double entry2, double exit2) const
{
    const double a = b.Accel;
    const double peak2 = std::max({std::min(b.Nominal2, (2 * a * b.Length + entry2 + exit2) / 2), entry2, exit2});
    const double peak = std::sqrt(peak2);
    if (peak <= 0) return 0;
    const double up = (peak2 - entry2) / (2 * a), down = (peak2 - exit2) / (2 * a);
    const double cruise = std::max(0.0, b.Length - up - down);
    return (peak - std::sqrt(entry2)) / a + (peak - std::sqrt(exit2)) / a + cruise / peak;
}

double MachineClock::Finish()
{
    FitAndAdd();
    FRun.clear();
    Stop();
    return FSeconds / 60;
}

} // namespace grovanta
