#pragma once
// A second, plain planner for the tests: it reads a program as LinuxCNC's
// interpreter (rs274) prints its canonical moves and times them as the
// controllers plan, written from their rules alone (GRBL's junction
// deviation with arcs cut into chords; LinuxCNC's blend arcs within G64 P
// and arcs no faster than their radius allows), the whole program at once:
// every move's fastest entry from the corner before it, a pass backwards
// so that each can still slow for what follows, a pass forwards from rest.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace testutil {

struct ReferenceMachine {
    double Rate[3];  // mm/min
    double Accel[3]; // mm/s^2
    bool Blend = false;          // LinuxCNC's rule; else GRBL's
    double Deviation = 0.01;     // GRBL $11, mm
    double Chord = 0.002;        // GRBL $12, mm
    double BlendTolerance = 0;   // LinuxCNC G64 P, mm
};

namespace reference {

struct Piece {
    double Length = 0;
    double Top = 0;   // mm/s
    double Accel = 0; // mm/s^2 along it
    double In[3] = {0, 0, 0}, Out[3] = {0, 0, 0};
    bool AfterStop = false;
};

inline double Limit(const double* dir, const double* limits)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i)
        if (std::abs(dir[i]) > 1e-12) best = std::min(best, limits[i] / std::abs(dir[i]));
    return best;
}

} // namespace reference

// Minutes of the program rs274 printed as `canon` (positions in inches
// when `inch`), its first move only placing the tool.
inline double ReferenceMinutes(const std::string& canon, bool inch, const ReferenceMachine& machine)
{
    using reference::Piece;
    const double k = inch ? 25.4 : 1;
    double rate[3], accel[3];
    for (int i = 0; i < 3; ++i) rate[i] = machine.Rate[i] / 60, accel[i] = machine.Accel[i];
    std::vector<Piece> pieces;
    double at[3] = {0, 0, 0};
    bool placed = false, stop = true;
    double feed = 0; // mm/s
    double waited = 0;
    auto straight = [&](const double* to, double speed) {
        double d[3] = {to[0] - at[0], to[1] - at[1], to[2] - at[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (!placed) {
            std::copy(to, to + 3, at);
            placed = true;
            return;
        }
        if (length < 1e-9) return;
        for (double& v : d) v /= length;
        Piece p;
        p.Length = length;
        p.Top = speed > 0 ? std::min(speed, reference::Limit(d, rate)) : reference::Limit(d, rate);
        p.Accel = reference::Limit(d, accel);
        std::copy(d, d + 3, p.In);
        std::copy(d, d + 3, p.Out);
        p.AfterStop = stop;
        stop = false;
        pieces.push_back(p);
        std::copy(to, to + 3, at);
    };
    std::istringstream in(canon);
    for (std::string line; std::getline(in, line);) {
        double v[6];
        if (const size_t i = line.find("SET_FEED_RATE("); i != std::string::npos) {
            std::sscanf(line.c_str() + i + 14, "%lf", &v[0]);
            feed = v[0] * k / 60;
        } else if (const size_t t = line.find("STRAIGHT_TRAVERSE("); t != std::string::npos) {
            std::sscanf(line.c_str() + t + 18, "%lf, %lf, %lf", &v[0], &v[1], &v[2]);
            const double to[3] = {v[0] * k, v[1] * k, v[2] * k};
            straight(to, 0);
        } else if (const size_t f = line.find("STRAIGHT_FEED("); f != std::string::npos) {
            std::sscanf(line.c_str() + f + 14, "%lf, %lf, %lf", &v[0], &v[1], &v[2]);
            const double to[3] = {v[0] * k, v[1] * k, v[2] * k};
            straight(to, feed);
        } else if (const size_t a = line.find("ARC_FEED("); a != std::string::npos) {
            int turn = 0;
            std::sscanf(line.c_str() + a + 9, "%lf, %lf, %lf, %lf, %d, %lf", &v[0], &v[1], &v[2], &v[3], &turn, &v[4]);
            const double ex = v[0] * k, ey = v[1] * k, cx = v[2] * k, cy = v[3] * k;
            const double r = std::hypot(at[0] - cx, at[1] - cy);
            const double a0 = std::atan2(at[1] - cy, at[0] - cx);
            double a1 = std::atan2(ey - cy, ex - cx);
            if (turn > 0)
                while (a1 <= a0) a1 += 2 * M_PI;
            else
                while (a1 >= a0) a1 -= 2 * M_PI;
            if (!machine.Blend) {
                // GRBL: equal chords, as many as keep within $12.
                const int n = int(std::floor(std::abs(0.5 * (a1 - a0) * r) /
                                             std::sqrt(machine.Chord * (2 * r - machine.Chord))));
                for (int s = 1; s <= n; ++s) {
                    const double an = a0 + (a1 - a0) * s / std::max(n, 1);
                    const double to[3] = {s == n ? ex : cx + r * std::cos(an), s == n ? ey : cy + r * std::sin(an), at[2]};
                    straight(to, feed);
                }
                if (n == 0) {
                    const double to[3] = {ex, ey, at[2]};
                    straight(to, feed);
                }
            } else {
                // LinuxCNC: one arc, its speed held by the sideways share
                // of the plane's acceleration, half of it left along.
                const double plane[3] = {std::sqrt(0.5), std::sqrt(0.5), 0};
                const double planeAccel = reference::Limit(plane, accel);
                Piece p;
                p.Length = std::abs(a1 - a0) * r;
                p.Top = std::min({feed, reference::Limit(plane, rate), std::sqrt(0.866 * planeAccel * r)});
                p.Accel = 0.5 * planeAccel;
                const double s = turn > 0 ? 1 : -1;
                p.In[0] = -s * std::sin(a0), p.In[1] = s * std::cos(a0);
                p.Out[0] = -s * std::sin(a1), p.Out[1] = s * std::cos(a1);
                p.AfterStop = stop;
                stop = false;
                if (p.Length > 1e-9) pieces.push_back(p);
                at[0] = ex, at[1] = ey;
            }
        } else if (const size_t w = line.find("DWELL("); w != std::string::npos) {
            std::sscanf(line.c_str() + w + 6, "%lf", &v[0]);
            waited += v[0];
            stop = true;
        } else if (line.find("START_SPINDLE") != std::string::npos || line.find("STOP_SPINDLE") != std::string::npos) {
            stop = true;
        }
    }
    const size_t n = pieces.size();
    // The fastest entry of each move, from the corner with the one before.
    std::vector<double> most(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        Piece& p = pieces[i];
        if (i == 0 || p.AfterStop) continue;
        const Piece& q = pieces[i - 1];
        const double c = -(q.Out[0] * p.In[0] + q.Out[1] * p.In[1] + q.Out[2] * p.In[2]);
        double corner = 0;
        if (!machine.Blend) {
            if (c < -0.999999) {
                corner = 1e300;
            } else if (c <= 0.999999) {
                double j[3] = {p.In[0] - q.Out[0], p.In[1] - q.Out[1], p.In[2] - q.Out[2]};
                const double jn = std::sqrt(j[0] * j[0] + j[1] * j[1] + j[2] * j[2]);
                for (double& x : j) x /= jn;
                const double s = std::sqrt(0.5 * (1 - c));
                corner = std::sqrt(reference::Limit(j, accel) * machine.Deviation * s / (1 - s));
            }
        } else {
            const double theta = std::acos(std::clamp(c, -1.0, 1.0)) / 2;
            if (std::sin(theta) > 1 - 1e-12) {
                corner = 1e300;
            } else {
                double t = 0.25 * std::min(q.Length, p.Length);
                if (machine.BlendTolerance > 0) t = std::min(t, machine.BlendTolerance);
                const double d = std::min({q.Length / 2, p.Length / 2, std::cos(theta) * t / (1 - std::sin(theta))});
                corner = std::sqrt(0.866 * std::min(q.Accel, p.Accel) * std::tan(theta) * d);
            }
        }
        most[i] = std::min({corner, p.Top, q.Top});
    }
    // Backwards: each entry slow enough to brake for what follows (a stop
    // after the last and before each move that follows a stop).
    std::vector<double> entry(n + 1, 0);
    for (size_t i = n; i-- > 0;) {
        const double next = i + 1 < n && !pieces[i + 1].AfterStop ? entry[i + 1] : 0;
        entry[i] = std::min(most[i], std::sqrt(next * next + 2 * pieces[i].Accel * pieces[i].Length));
    }
    // Forwards: each exit as fast as the move can speed up to.
    double seconds = waited, v0 = 0;
    for (size_t i = 0; i < n; ++i) {
        const Piece& p = pieces[i];
        if (p.AfterStop) v0 = 0;
        v0 = std::min(v0, entry[i]);
        const double next = i + 1 < n && !pieces[i + 1].AfterStop ? entry[i + 1] : 0;
        const double v1 = std::min(next, std::sqrt(v0 * v0 + 2 * p.Accel * p.Length));
        // Up to the peak, along at it, down to the exit.
        const double peak = std::min(p.Top, std::sqrt((2 * p.Accel * p.Length + v0 * v0 + v1 * v1) / 2));
        const double up = (peak * peak - v0 * v0) / (2 * p.Accel), down = (peak * peak - v1 * v1) / (2 * p.Accel);
        seconds += (peak - v0) / p.Accel + (peak - v1) / p.Accel + std::max(0.0, p.Length - up - down) / peak;
        v0 = v1;
    }
    return seconds / 60;
}

} // namespace testutil
