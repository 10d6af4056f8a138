#include "Toolpath.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Carving.h"
#include "Planner.h"
#include "NumberFormat.h"
#include "Pocketing.h"
#include "ExtMath.h"

namespace grovanta {

double RapidRate(bool mm) { return mm ? 5000 : 200; }


std::string SummaryLine(const ToolpathSummary& s, bool mm)
{
    const char* unit = mm ? "mm" : "in";
    std::string line = "L" + std::to_string(s.Layer + 1) + ": ";
    std::string cut, rapid, area;
    AppendDecimal(cut, s.CutLength, 1);
    AppendDecimal(rapid, s.RapidLength, 1);
    AppendDecimal(area, s.UncutArea, mm ? 1 : 3);
    const long seconds = std::lround(s.Minutes * 60);
    line += std::to_string(s.Regions) + " regions, cutting " + cut + " " + unit + ", rapid " + rapid + " " + unit +
            ", about " + std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    if (s.Grooves > 0) {
        std::string shortfall;
        AppendDecimal(shortfall, s.Shortfall, mm ? 2 : 3);
        line = "L" + std::to_string(s.Layer + 1) + ": " + std::to_string(s.Grooves) + " grooves, cutting " + cut + " " +
               unit + ", rapid " + rapid + " " + unit + ", about " + std::to_string(seconds / 60) + " min " +
               std::to_string(seconds % 60) + " s";
        if (s.TooWide > 0)
            line += "; " + std::to_string(s.TooWide) + " grooves wider than the cutter reaches (by up to " + shortfall +
                    " " + unit + " each side)";
    }
    if (s.UncutRegions > 0)
        line += "; " + std::to_string(s.UncutRegions) + " regions (" + area + " " + unit +
                "2) narrower than the tool, not cut";
    if (s.Plunges > 0) line += "; " + std::to_string(s.Plunges) + " straight plunges (no room to ramp)";
    return line;
}

std::string JobSummaryLine(const std::vector<ToolpathSummary>& layers, bool mm)
{
    double cutting = 0, rapid = 0, minutes = 0;
    for (const ToolpathSummary& s : layers) cutting += s.CutLength, rapid += s.RapidLength, minutes += s.Minutes;
    std::string cut, fast;
    AppendDecimal(cut, cutting, 1);
    AppendDecimal(fast, rapid, 1);
    const long total = std::lround(minutes);
    const char* unit = mm ? "mm" : "in";
    return "job: cutting " + cut + " " + unit + ", rapid " + fast + " " + unit + ", about " + std::to_string(total / 60) +
           " h " + std::to_string(total % 60) + " min";
}

ToolProfile MachiningSettings::Profile() const
{
    ToolProfile t;
    t.Shape = Shape;
    t.Radius = ToolDiameter / 2;
    t.TipRadius = std::min(VbitTip / 2, t.Radius);
    t.Rise = 1 / TanD(VbitAngle / 2 * 3.14159265358979323846 / 180);
    return t;
}

Status CheckMachining(const MachiningSettings& m)
{
    if (m.Strategy == CutStrategy::Carve && m.Shape == ToolShape::Flat)
        return Status::Failure("carving follows each groove's width with the cutter's profile, which needs a ball-nose "
                               "or a V-bit (--tool-shape ball or vbit); an end mill pockets (--strategy pocket)");
    if (m.Shape == ToolShape::VBit && m.VbitTip >= m.ToolDiameter)
        return Status::Failure("the V-bit's tip is as wide as its cutting diameter: it has no cone");
    return {};
}

bool PlanLayerToolpath(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                       const MoveSink& out, ToolpathSummary* summary, const std::vector<GrooveLine>* lines,
                       const ProgressSink& progress)
{
    ToolpathSummary s;
    s.Layer = layer;
    Planner g(s, out, progress);
    // Either strategy starts at the safe height over the program's origin
    // with the spindle on, and ends up at that height with it off, over the
    // park position.
    const PagePoint origin = ProgramOriginOnPage(p, m);
    g.Rapid(origin.X, origin.Y, m.SafeHeight);
    g.Spindle(MoveKind::SpindleOn, m.Spindle);
    g.Dwell(m.SpindleDwell); // up to speed before the first cut
    if (m.Strategy == CutStrategy::Pocket)
        PlanPocketing(g, s, p, layer, geometry, m);
    else if (lines != nullptr)
        PlanCarving(g, s, p, m, *lines);
    else
        PlanCarving(g, s, p, m, CarvingLines(p, layer, m.Profile(), CarvingStep(p)));
    g.Rapid(g.X, g.Y, m.SafeHeight);
    g.Spindle(MoveKind::SpindleOff, 0);
    g.Rapid(origin.X + m.ParkX, origin.Y + m.ParkY, m.SafeHeight);
    s.Minutes += s.RapidLength / RapidRate(p.Millimetres);
    if (summary != nullptr) *summary = s;
    return g.Flush();
}

std::vector<ToolpathSummary> EstimateLayers(const Pattern& p, const MachiningSettings& m, const GeometryOptions& g,
                                            const std::atomic<bool>* stop)
{
    auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    const bool pocket = m.Strategy == CutStrategy::Pocket;
    std::vector<LayerGeometry> built;
    for (int k = 0; k < p.LayerCount && pocket && !stopped(); ++k) built.push_back(BuildLayerGeometry(p, k, g));
    std::vector<ToolpathSummary> layers;
    for (int k = 0; k < p.LayerCount && !stopped(); ++k) {
        const LayerGeometry regions = pocket ? PocketedRegions(p, m, k, built) : LayerGeometry{};
        ToolpathSummary s;
        const auto going = [&stopped](const Move*, size_t) { return !stopped(); };
        if (!PlanLayerToolpath(p, k, regions, m, going, &s)) return {};
        layers.push_back(s);
    }
    if (stopped()) return {};
    return layers;
}

LayerToolpath MakeLayerToolpath(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                                std::vector<std::string> comments)
{
    LayerToolpath t;
    t.Comments = std::move(comments);
    t.Millimetres = p.Millimetres;
    t.Origin = ProgramOriginOnPage(p, m);
    t.Dialect = m.Dialect;
    t.ArcTolerance = m.ArcTolerance;
    PlanLayerToolpath(
        p, layer, geometry, m,
        [&](const Move* moves, size_t n) {
            t.Moves.insert(t.Moves.end(), moves, moves + n);
            return true;
        },
        &t.Summary);
    return t;
}

std::vector<int> LayerRunOrder(const Pattern& p, const MachiningSettings& m)
{
    std::vector<int> order;
    for (int k = 0; k < p.LayerCount; ++k) order.push_back(k);
    if (m.Order == LayerOrder::DeepestFirst)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m.Depth[a] > m.Depth[b]; });
    return order;
}

std::vector<int> LayersLeftOut(const Pattern& p, const MachiningSettings& m, int layer)
{
    std::vector<int> before;
    if (m.Strategy != CutStrategy::Pocket) return before;
    for (int k : LayerRunOrder(p, m)) {
        if (k == layer) break;
        if (m.Depth[k] >= m.Depth[layer]) before.push_back(k);
    }
    return before;
}

LayerGeometry PocketedRegions(const Pattern& p, const MachiningSettings& m, int layer,
                              const std::vector<LayerGeometry>& built)
{
    std::vector<const LayerGeometry*> cut;
    for (int k : LayersLeftOut(p, m, layer)) cut.push_back(&built[size_t(k)]);
    // Inset by the diameter: a strip of the layer along the cut's edge
    // then is as wide as the tool at least, so nothing is left too narrow.
    return LeaveOut(p, built[size_t(layer)], cut, m.ToolDiameter);
}

PagePoint ProgramOriginOnPage(const Pattern& p, const MachiningSettings& m)
{
    switch (m.Origin) {
    case ProgramOrigin::Page: break;
    case ProgramOrigin::Panel: return {double(p.BorderX), double(p.BorderY)};
    case ProgramOrigin::PanelCentre:
        return {double(p.BorderX + p.PanelWidth / 2.0L), double(p.BorderY + p.PanelHeight / 2.0L)};
    }
    return {};
}

ProgramExtents LayerExtents(const Pattern& p, int layer, const MachiningSettings& m, const LayerGeometry& geometry,
                            const std::vector<GrooveLine>* lines)
{
    const PagePoint o = ProgramOriginOnPage(p, m);
    // The origin, the park position and the safe height: where the program
    // starts and ends.
    ProgramExtents e{std::min(0.0, m.ParkX), std::min(0.0, m.ParkY), 0, std::max(0.0, m.ParkX),
                     std::max(0.0, m.ParkY), m.SafeHeight};
    auto take = [&](double x, double y) {
        e.X0 = std::min(e.X0, x - o.X), e.X1 = std::max(e.X1, x - o.X);
        e.Y0 = std::min(e.Y0, y - o.Y), e.Y1 = std::max(e.Y1, y - o.Y);
    };
    if (m.Strategy == CutStrategy::Carve) {
        if (lines != nullptr)
            for (const GrooveLine& l : *lines)
                for (const CarveStation& s : l.Stations) {
                    take(s.X, s.Y);
                    e.Z0 = std::min(e.Z0, s.Z);
                }
        return e;
    }
    const double r = m.ToolDiameter / 2;
    for (const Region& region : geometry.Regions) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Point2& q : region.Outer)
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        if (x1 - x0 < 2 * r || y1 - y0 < 2 * r) continue; // narrower than the tool: not cut
        take(x0 + r, y0 + r);
        take(x1 - r, y1 - r);
        e.Z0 = -m.Depth[layer];
    }
    return e;
}

std::vector<std::string> LayerProgramComments(const Pattern& p, const MachiningSettings& m, int seed, int layer,
                                              const std::vector<std::string>& warnings, const ProgramExtents* extents)
{
    const char* unit = p.Millimetres ? "mm" : "in";
    const int dec = p.Millimetres ? 3 : 4;
    auto num = [](double v, int decimals) {
        std::string t;
        AppendDecimal(t, v, decimals);
        return t;
    };
    std::vector<std::string> lines;
    for (const std::string& w : warnings) lines.push_back("WARNING: " + w);
    lines.push_back("Grovanta groove pattern, seed " + std::to_string(seed) + ", layer " + std::to_string(layer + 1) +
                    " of " + std::to_string(p.LayerCount));
    if (m.Strategy == CutStrategy::Pocket) {
        lines.push_back("tool: " + num(m.ToolDiameter, dec) + " " + unit + " end mill, stepover " +
                        num(m.StepoverPercent, 0) + " %");
        lines.push_back("depth " + num(m.Depth[layer], dec) + " " + unit + " in steps of at most " +
                        num(m.StepDown, dec) + " " + unit + ", Z 0 at the panel top");
    } else {
        const std::string tool = m.Shape == ToolShape::Ball
                                     ? num(m.ToolDiameter, dec) + " " + unit + " ball-nose"
                                     : num(m.VbitAngle, 0) + " degree V-bit, " + num(m.ToolDiameter, dec) + " " + unit +
                                           " cutting diameter, tip " + num(m.VbitTip, dec) + " " + unit;
        lines.push_back("carving each groove along X: tool " + tool);
        lines.push_back("depth following each groove's height, the cut as wide as the groove, in steps of at most " +
                        num(m.StepDown, dec) + " " + unit + ", Z 0 at the panel top");
    }
    lines.push_back("feed " + num(m.Feed, 1) + ", plunge " + num(m.Plunge, 1) + " " + unit + "/min, spindle " +
                    num(m.Spindle, 0) + " rpm");
    const char* const where[] = {"the page's lower-left corner, a border outside the panel",
                                 "the panel's lower-left corner", "the panel's centre"};
    lines.push_back(std::string("origin: X0 Y0 at ") + where[int(m.Origin)] + ", Z0 at the top of the stock; units " +
                    (p.Millimetres ? "mm" : "inch"));
    if (extents != nullptr)
        lines.push_back("extents: X " + num(extents->X0, dec) + " to " + num(extents->X1, dec) + ", Y " +
                        num(extents->Y0, dec) + " to " + num(extents->Y1, dec) + ", Z " + num(extents->Z0, dec) +
                        " to " + num(extents->Z1, dec));
    if (const std::vector<int> before = LayersLeftOut(p, m, layer); !before.empty()) {
        std::string names;
        for (size_t i = 0; i < before.size(); ++i)
            names += (i == 0 ? "" : i + 1 == before.size() ? " and " : ", ") + ("L" + std::to_string(before[i] + 1));
        lines.push_back("RUN AFTER " + names + ": this program leaves out what " +
                        (before.size() == 1 ? "that program cuts" : "those programs cut"));
    }
    return lines;
}

} // namespace grovanta
