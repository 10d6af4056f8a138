#pragma once
// The moves of a program as the planners make them (within the machining library).
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "cam/Toolpath.h"

namespace grovanta {

// Turns the plan into moves: no move that goes nowhere, lengths and times
// counted as they are made, the moves handed on a batch at a time.
class Planner {
public:
    // `plunge`: the fastest the tool may go down, per minute (0: no limit).
    Planner(ToolpathSummary& s, const MoveSink& out, const ProgressSink& progress = {}, double plunge = 0)
        : FSummary(s), FOut(out), FOnProgress(progress), FPlungeRate(plunge)
    {
        FBatch.reserve(kBatch);
    }

    void Rapid(double x, double y, double z)
    {
        if (x == X && y == Y && z == Z) return;
        Emit({MoveKind::Rapid, x, y, z, 0});
        if (Z) FSummary.RapidLength += std::sqrt((x - X) * (x - X) + (y - Y) * (y - Y) + (z - *Z) * (z - *Z));
        X = x, Y = y, Z = z;
    }
    // A cut going down is slowed so that it goes down no faster than the
    // plunge rate: the wood below the tip is cut by the tip alone.
    void Cut(double x, double y, double z, double feed)
    {
        if (x == X && y == Y && z == Z) return;
        const double from = Z.value_or(z); // (a first move: its height only stated)
        const double d = std::sqrt((x - X) * (x - X) + (y - Y) * (y - Y) + (z - from) * (z - from));
        if (z < from && FPlungeRate > 0) feed = std::min(feed, DescentFeed(feed, d / (from - z)));
        Emit({MoveKind::Feed, x, y, z, feed});
        FSummary.CutLength += d;
        FSummary.Minutes += d / feed;
        X = x, Y = y, Z = z;
    }
    // (Spindle and dwell moves are not positions: the height is for a reader only.)
    void Spindle(MoveKind kind, double rpm) { Emit({kind, X, Y, Z.value_or(0), rpm}); }
    void Dwell(double seconds)
    {
        if (seconds <= 0) return;
        Emit({MoveKind::Dwell, X, Y, Z.value_or(0), seconds});
        FSummary.Minutes += seconds / 60;
    }
    // How much of the program is planned, 0 to 1 (for a progress display).
    void Progress(double fraction)
    {
        if (FOnProgress) FOnProgress(fraction);
    }

    // Hands on what is left; false when the sink failed, now or before.
    bool Flush()
    {
        if (!FFailed && !FBatch.empty()) FFailed = !FOut(FBatch.data(), FBatch.size());
        FBatch.clear();
        return !FFailed;
    }

    double X = 0, Y = 0;
    std::optional<double> Z; // unknown until the first move states it
    // Whether the sink refused moves: the planning stops.
    bool Failed() const { return FFailed; }

    // The feed of a move `slope` times as long as it goes down (>= 1):
    // plunge x slope, rounded down to a fiftieth of the feed in tenths (so that the
    // moves of one descent share a few feeds, which keeps runs together)
    // and never above the plunge rate's own tenth (programs write one decimal).
    double DescentFeed(double feed, double slope) const
    {
        const double exact = FPlungeRate * slope;
        if (exact >= feed) return feed;
        const double grid = std::max(0.1, std::floor(feed / 5 + 1e-9) / 10);
        const double stepped = std::floor(exact / grid + 1e-9) * grid;
        return std::max(stepped, std::floor(FPlungeRate * 10 + 1e-6) / 10);
    }

private:
    static constexpr size_t kBatch = size_t(1) << 16;
    void Emit(const Move& m)
    {
        FBatch.push_back(m);
        if (FBatch.size() >= kBatch) Flush();
    }
    ToolpathSummary& FSummary;
    const MoveSink& FOut;
    const ProgressSink& FOnProgress;
    double FPlungeRate;
    std::vector<Move> FBatch;
    bool FFailed = false;
};

} // namespace grovanta
