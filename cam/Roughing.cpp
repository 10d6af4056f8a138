#include "cam/Roughing.h"

#include <algorithm>
#include <cmath>

#include "base/ExtMath.h"
#include "cam/Planner.h"

namespace grovanta {

bool Roughs(const MachiningSettings& m) { return m.Strategy == CutStrategy::Carve && m.RoughingDiameter > 0; }

Status CheckRoughing(const MachiningSettings& m)
{
    if (!Roughs(m)) return {};
    if (m.RoughingDiameter > 1e4) return Status::Failure("the roughing end mill is wider than any panel (--roughing-diameter)");
    return {};
}

MachiningSettings RoughingTool(const MachiningSettings& m)
{
    MachiningSettings r = m;
    r.Strategy = CutStrategy::Pocket;
    r.Shape = ToolShape::Flat;
    r.ToolDiameter = m.RoughingDiameter;
    r.VbitTip = 0;
    if (m.RoughingFeed > 0) r.Feed = m.RoughingFeed;
    if (m.RoughingStepDown > 0) r.StepDown = m.RoughingStepDown;
    r.RoughingDiameter = 0;
    return r;
}

RoughingPlan::RoughingPlan(const std::vector<GrooveLine>& lines, const MachiningSettings& m)
{
    const ToolProfile tool = m.Profile();
    FRadius = m.RoughingDiameter / 2;
    FStep = std::max(m.RoughingDiameter * m.StepoverPercent / 100, 1e-6);
    const double step = m.RoughingStepDown > 0 ? m.RoughingStepDown : m.StepDown, allowance = m.RoughingAllowance;
    double deepest = 0, lowY = 1e300, highY = -1e300;
    for (const GrooveLine& line : lines)
        for (const CarveStation& c : line.Stations) deepest = std::max(deepest, -c.Z);
    for (int k = 1; k * step + allowance < deepest; ++k) {
        // Where the end mill's disc lies within one station's cut at the
        // level less the allowance: a disc about the station, the end
        // mill's radius less than the cut's.
        const double below = k * step + allowance;
        Level level;
        level.Z = -k * step;
        double widest = 0;
        for (const GrooveLine& line : lines)
            for (const CarveStation& c : line.Stations) {
                const double d = -c.Z - below;
                if (d <= 0) continue;
                const double r = tool.HalfWidthAt(d) - FRadius;
                if (r <= 1e-9) continue;
                level.Discs.insert(level.Discs.end(), {c.X, c.Y, r});
                widest = std::max(widest, r);
                lowY = std::min(lowY, c.Y - r), highY = std::max(highY, c.Y + r);
            }
        if (level.Discs.empty()) break;
        FCell = k == 1 ? std::max(widest, FStep) : FCell;
        FLevels.push_back(std::move(level));
    }
    if (FLevels.empty()) return;
    // Scan lines a stepover apart on a grid shared by every level.
    FFirstY = std::floor(lowY / FStep) * FStep;
    const size_t count = size_t(std::ceil((highY - FFirstY) / FStep)) + 1;
    for (size_t k = 0; k < FLevels.size(); ++k) {
        Level& level = FLevels[k];
        std::vector<std::vector<Run>> spans(count);
        for (size_t i = 0; i < level.Discs.size(); i += 3) {
            const double x = level.Discs[i], y = level.Discs[i + 1], r = level.Discs[i + 2];
            const long first = std::max(0L, long(std::ceil((y - r - FFirstY) / FStep)));
            for (size_t j = size_t(first); j < count && LineY(j) < y + r; ++j) {
                const double dy = LineY(j) - y;
                const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
                if (half > 0) spans[j].push_back({x - half, x + half});
            }
        }
        // Each line's spans merged where they meet: every point of a run
        // lies in some disc. Runs shorter than the end mill's radius clear
        // too little to be worth an entry: the carving takes them (a run
        // lies within one of the level above, so that one is left out too).
        for (std::vector<Run>& line : spans) {
            std::sort(line.begin(), line.end(), [](const Run& a, const Run& b) { return a.X0 < b.X0; });
            std::vector<Run> merged;
            for (const Run& r : line) {
                if (!merged.empty() && r.X0 <= merged.back().X1) merged.back().X1 = std::max(merged.back().X1, r.X1);
                else merged.push_back(r);
            }
            std::erase_if(merged, [&](const Run& r) { return r.X1 - r.X0 < FRadius; });
            line = std::move(merged);
        }
        level.Lines = std::move(spans);
        bool any = false;
        for (const std::vector<Run>& line : level.Lines) any = any || !line.empty();
        if (!any) { // (and none deeper: a deeper level's runs lie within this one's)
            FLevels.resize(k);
            break;
        }
        // The discs by cell, for Allowed.
        Grid g;
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (size_t i = 0; i < level.Discs.size(); i += 3) {
            minX = std::min(minX, level.Discs[i]), maxX = std::max(maxX, level.Discs[i]);
            minY = std::min(minY, level.Discs[i + 1]), maxY = std::max(maxY, level.Discs[i + 1]);
        }
        g.X0 = long(std::floor(minX / FCell)) - 1, g.Y0 = long(std::floor(minY / FCell)) - 1;
        g.W = long(std::floor(maxX / FCell)) + 2 - g.X0, g.H = long(std::floor(maxY / FCell)) + 2 - g.Y0;
        g.Cells.resize(size_t(g.W * g.H));
        for (size_t i = 0; i < level.Discs.size(); i += 3) {
            const double x = level.Discs[i], y = level.Discs[i + 1], r = level.Discs[i + 2];
            const long cx0 = long(std::floor((x - r) / FCell)) - g.X0, cx1 = long(std::floor((x + r) / FCell)) - g.X0;
            const long cy0 = long(std::floor((y - r) / FCell)) - g.Y0, cy1 = long(std::floor((y + r) / FCell)) - g.Y0;
            for (long cy = std::max(0L, cy0); cy <= std::min(g.H - 1, cy1); ++cy)
                for (long cx = std::max(0L, cx0); cx <= std::min(g.W - 1, cx1); ++cx)
                    g.Cells[size_t(cy * g.W + cx)].push_back(unsigned(i / 3));
        }
        FGrids.push_back(std::move(g));
    }
}

bool RoughingPlan::Allowed(size_t k, double x, double y) const
{
    const Grid& g = FGrids[k];
    const long cx = long(std::floor(x / FCell)) - g.X0, cy = long(std::floor(y / FCell)) - g.Y0;
    if (cx < 0 || cy < 0 || cx >= g.W || cy >= g.H) return false;
    const std::vector<double>& d = FLevels[k].Discs;
    for (unsigned i : g.Cells[size_t(cy * g.W + cx)]) {
        const double dx = x - d[3 * i], dy = y - d[3 * i + 1], r = d[3 * i + 2];
        if (dx * dx + dy * dy <= r * r) return true;
    }
    return false;
}

double RoughingPlan::FloorAt(double x, double y) const
{
    for (size_t k = FLevels.size(); k-- > 0;) {
        const std::vector<std::vector<Run>>& lines = FLevels[k].Lines;
        const long first = std::max(0L, long(std::ceil((y - FRadius - FFirstY) / FStep)));
        for (size_t j = size_t(first); j < lines.size() && LineY(j) <= y + FRadius; ++j) {
            const double dy = LineY(j) - y;
            const double w = std::sqrt(std::max(0.0, FRadius * FRadius - dy * dy));
            // The first run ending at or after x - w: the end mill covered x if it starts by x + w.
            const std::vector<Run>& runs = lines[j];
            auto it = std::lower_bound(runs.begin(), runs.end(), x - w, [](const Run& r, double v) { return r.X1 < v; });
            if (it != runs.end() && it->X0 <= x + w) return FLevels[k].Z;
        }
    }
    return 0;
}

std::vector<std::vector<double>> RoughingPlan::Floors(const std::vector<GrooveLine>& lines) const
{
    std::vector<std::vector<double>> floors(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        floors[i].reserve(lines[i].Stations.size());
        for (const CarveStation& c : lines[i].Stations) floors[i].push_back(FloorAt(c.X, c.Y));
    }
    return floors;
}

void PlanRoughing(Planner& g, ToolpathSummary& s, const Pattern& p, const RoughingPlan& plan,
                  const MachiningSettings& rough)
{
    const double clear = p.Facts().Clearance;
    const double safe = rough.SafeHeight;
    const double slope = rough.RampAngle >= 90 ? 0 : TanDouble(rough.RampAngle * kPiDouble / 180);
    const double diameter = rough.ToolDiameter;
    s.Roughing = true;
    const std::vector<RoughingPlan::Level>& levels = plan.Levels();
    s.Levels = int(levels.size());
    for (size_t k = 0; k < levels.size() && !g.Failed(); ++k) {
        const RoughingPlan::Level& level = levels[k];
        const double z = level.Z, above = k == 0 ? 0 : levels[k - 1].Z;
        // Whether the way from where the tool is to (x, y) lies within the
        // level's area, and is short: then it goes over at depth.
        auto linkable = [&](double x, double y) {
            const double length = ExtHypot(x - g.X, y - g.Y);
            if (length > 3 * diameter) return false;
            const int samples = int(std::ceil(length / plan.Step() * 4)) + 1;
            for (int i = 1; i <= samples; ++i) {
                const double f = double(i) / samples;
                if (!plan.Allowed(k, g.X + (x - g.X) * f, g.Y + (y - g.Y) * f)) return false;
            }
            return true;
        };
        // The runs left, by line; each band of runs that meet from line to
        // line is cut in one go, to and fro, before the next.
        std::vector<std::vector<RoughingPlan::Run>> left = level.Lines;
        size_t remaining = 0;
        for (const auto& line : left) remaining += line.size();
        bool down = false;
        while (remaining > 0 && !g.Failed()) {
            size_t line = 0, pick = 0;
            bool linked = false;
            if (down) {
                // The next line's (or the previous line's) run nearest to where the tool is.
                const long at = long(std::llround((g.Y - plan.LineY(0)) / plan.Step()));
                double best = 1e300;
                for (long j : {at + 1, at - 1}) {
                    if (j < 0 || j >= long(left.size())) continue;
                    const std::vector<RoughingPlan::Run>& runs = left[size_t(j)];
                    for (size_t n = 0; n < runs.size(); ++n) {
                        const double x = std::abs(runs[n].X0 - g.X) < std::abs(runs[n].X1 - g.X) ? runs[n].X0 : runs[n].X1;
                        const double d = std::abs(x - g.X);
                        if (d < best && linkable(x, plan.LineY(size_t(j)))) best = d, line = size_t(j), pick = n;
                    }
                }
                linked = best < 1e300;
            }
            if (!linked) {
                // The nearest run left: lines outwards from the tool's until
                // they lie farther off than the best found.
                const long at = std::clamp(long(std::llround((g.Y - plan.LineY(0)) / plan.Step())), 0L,
                                           long(left.size()) - 1);
                double best = 1e300;
                for (long d = 0; d < long(left.size()); ++d) {
                    if (double(d - 1) * plan.Step() > best) break;
                    for (long j : {at - d, at + d}) {
                        if (j < 0 || j >= long(left.size()) || (d == 0 && j != at)) continue;
                        const std::vector<RoughingPlan::Run>& runs = left[size_t(j)];
                        // (Runs by X: the nearest is beside where X would go.)
                        auto it = std::lower_bound(runs.begin(), runs.end(), g.X,
                                                   [](const RoughingPlan::Run& r, double v) { return r.X1 < v; });
                        for (auto c : {it, it == runs.begin() ? runs.end() : it - 1}) {
                            if (c == runs.end()) continue;
                            const double dx = g.X < c->X0 ? c->X0 - g.X : g.X > c->X1 ? g.X - c->X1 : 0;
                            const double dist = ExtHypot(dx, plan.LineY(size_t(j)) - g.Y);
                            if (dist < best) best = dist, line = size_t(j), pick = size_t(c - runs.begin());
                        }
                    }
                }
            }
            const RoughingPlan::Run run = left[line][pick];
            left[line].erase(left[line].begin() + long(pick));
            --remaining;
            ++s.Runs;
            const double y = plan.LineY(line);
            // From its end nearer the tool.
            const bool forward = std::abs(run.X0 - g.X) <= std::abs(run.X1 - g.X);
            const double start = forward ? run.X0 : run.X1, end = forward ? run.X1 : run.X0;
            if (linked) {
                g.Cut(start, y, z, rough.Feed);
            } else {
                // Up, over and down onto the floor the level above left
                // along this line, then down along the run at the ramp's
                // angle and back (to and fro where it is short).
                g.Rapid(g.X, g.Y, safe);
                g.Rapid(start, y, safe);
                g.Rapid(start, y, above + clear);
                g.Cut(start, y, above, rough.Plunge);
                const double length = std::fabs(end - start), dir = end >= start ? 1 : -1;
                if (slope <= 0 || length < diameter) {
                    g.Cut(start, y, z, rough.Plunge);
                    ++s.Plunges;
                } else if ((above - z) / slope <= length) {
                    g.Cut(start + dir * (above - z) / slope, y, z, rough.Feed);
                    g.Cut(start, y, z, rough.Feed);
                } else {
                    double at = above;
                    bool out = true;
                    while (at > z) {
                        at = std::max(z, at - slope * length);
                        g.Cut(out ? end : start, y, at, rough.Feed);
                        out = !out;
                    }
                    if (!out) g.Cut(start, y, z, rough.Feed);
                }
            }
            g.Cut(end, y, z, rough.Feed);
            down = true;
        }
        g.Rapid(g.X, g.Y, safe);
        g.Progress(double(k + 1) / double(levels.size()));
    }
}

} // namespace grovanta
