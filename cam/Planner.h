#pragma once
// The moves of a program as the planners make them (within the machining library).
#include <algorithm>
#include <cmath>
#include <vector>

#include "cam/Toolpath.h"

namespace grovanta {

// Turns the plan into moves: no move that goes nowhere, lengths and times
// counted as they are made, the moves handed on a batch at a time.
class Planner {
public:
    // `plunge`: the fastest the tool may go down, per minute (0: no limit).
    Planner(ToolpathSummary& s, const MoveSink& out, const ProgressSink& progress = {}, double plunge = 0)
        : S(s), Out(out), OnProgress(progress), PlungeRate(plunge)
    {
        Batch.reserve(kBatch);
    }

    void Rapid(double x, double y, double z)
    {
        if (x == X && y == Y && z == Z) return;
        Emit({MoveKind::Rapid, x, y, z, 0});
        if (Z > -1e299) S.RapidLength += std::sqrt((x - X) * (x - X) + (y - Y) * (y - Y) + (z - Z) * (z - Z));
        X = x, Y = y, Z = z;
    }
    // A cut going down is slowed so that it goes down no faster than the
    // plunge rate: the wood below the tip is cut by the tip alone.
    void Cut(double x, double y, double z, double feed)
    {
        if (x == X && y == Y && z == Z) return;
        const double d = std::sqrt((x - X) * (x - X) + (y - Y) * (y - Y) + (z - Z) * (z - Z));
        if (z < Z && PlungeRate > 0) feed = std::min(feed, DescentFeed(feed, d / (Z - z)));
        Emit({MoveKind::Feed, x, y, z, feed});
        S.CutLength += d;
        S.Minutes += d / feed;
        X = x, Y = y, Z = z;
    }
    void Spindle(MoveKind kind, double rpm) { Emit({kind, X, Y, Z, rpm}); }
    void Dwell(double seconds)
    {
        if (seconds <= 0) return;
        Emit({MoveKind::Dwell, X, Y, Z, seconds});
        S.Minutes += seconds / 60;
    }
    // How much of the program is planned, 0 to 1 (for a progress display).
    void Progress(double fraction)
    {
        if (OnProgress) OnProgress(fraction);
    }

    // Hands on what is left; false when the sink failed, now or before.
    bool Flush()
    {
        if (!Failed && !Batch.empty()) Failed = !Out(Batch.data(), Batch.size());
        Batch.clear();
        return !Failed;
    }

    double X = 0, Y = 0, Z = -1e300; // Z unknown: the first move states it
    bool Failed = false;

    // The feed of a move `slope` times as long as it goes down (>= 1):
    // plunge x slope, rounded down to a fiftieth of the feed in tenths (so that the
    // moves of one descent share a few feeds, which keeps runs together)
    // and never above the plunge rate's own tenth (programs write one decimal).
    double DescentFeed(double feed, double slope) const
    {
        const double exact = PlungeRate * slope;
        if (exact >= feed) return feed;
        const double grid = std::max(0.1, std::floor(feed / 5 + 1e-9) / 10);
        const double stepped = std::floor(exact / grid + 1e-9) * grid;
        return std::max(stepped, std::floor(PlungeRate * 10 + 1e-6) / 10);
    }

private:
    static constexpr size_t kBatch = size_t(1) << 16;
    void Emit(const Move& m)
    {
        Batch.push_back(m);
        if (Batch.size() >= kBatch) Flush();
    }
    ToolpathSummary& S;
    const MoveSink& Out;
    const ProgressSink& OnProgress;
    double PlungeRate;
    std::vector<Move> Batch;
};

} // namespace grovanta
