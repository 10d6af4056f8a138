/*
 * Plans one layer's moves and derives what has to agree with them: the layers' run order, the
 * origin and extents, the summaries and the program's opening comments. PlanLayerToolpath picks
 * roughing or the strategy's own plan, wraps it in start and end moves and hands the moves to a
 * sink. Moves are planned in the pattern's frame, while the origin on the page, the park offsets
 * and the extents belong to the machine's; FrameOf gives the conversion. PlanLayerToolpath itself
 * calls neither CheckPrograms nor CheckStock, so callers run them first.
 */
#include "cam/Toolpath.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cam/Carving.h"
#include "cam/CutStrategy.h"
#include "cam/Words.h"
#include "cam/Planner.h"
#include "base/NumberFormat.h"
#include "cam/Pocketing.h"
#include "cam/Roughing.h"
#include "base/ExtMath.h"

namespace grovanta {


using words::Short;

std::string DurationText(double minutes)
{
    // Rounded to whole seconds before the form is chosen, so 59.995 minutes (3599.7 s) becomes
    // 3600 and reads "1 h 0 min", not "59 min 60 s". A negative time counts as 0.
    const long seconds = std::lround(std::max(0.0, minutes) * 60);
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    const long whole = (seconds + 30) / 60;
    return std::to_string(whole / 60) + " h " + std::to_string(whole % 60) + " min";
}

std::string SummaryLine(const ToolpathSummary& s, Unit units)
{
    const UnitFacts& facts = FactsOf(units);
    const char* unit = facts.Symbol;
    std::string cut, rapid, area;
    AppendDecimal(cut, s.CutLength, 1);
    AppendDecimal(rapid, s.RapidLength, 1);
    AppendDecimal(area, s.UncutArea, facts.AreaDecimals);
    auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    auto length = [&](double v) {
        std::string t;
        AppendDecimal(t, v, facts.MessageDecimals);
        return t + " " + unit;
    };
    std::string line = "L" + std::to_string(s.Layer + 1) + (s.Roughing ? " roughing: " : ": ");
    line += s.Roughing  ? count(s.Levels, "level", "levels") + ", " + count(s.Runs, "run", "runs")
            : s.Carving ? count(s.Grooves, "groove", "grooves")
                        : count(s.Regions, "region", "regions");
    line += ", cutting " + cut + " " + unit + ", rapid " + rapid + " " + unit + ", about " + DurationText(s.Minutes);
    if (s.MachineMinutes >= 0) line += " at the feeds, " + DurationText(s.MachineMinutes) + " with the machine's accelerations";
    if (s.TooWide > 0)
        line += "; " + count(s.TooWide, "groove", "grooves") + " wider than the cutter reaches (by up to " +
                length(s.Shortfall) + " each side)";
    if (s.Held > 0)
        line += "; " + count(s.Held, "groove", "grooves") + " held at the maximum depth (cut up to " +
                length(s.HeldShortfall) + " narrower each side)";
    if (s.UncutRegions > 0)
        line += "; " + count(s.UncutRegions, "region", "regions") + " (" + area + " " + unit +
                "2) narrower than the tool, not cut";
    if (s.Plunges > 0) line += "; " + count(s.Plunges, "straight plunge", "straight plunges") + " (no room to ramp)";
    return line;
}

std::string JobSummaryLine(const std::vector<ToolpathSummary>& layers, Unit units)
{
    double cutting = 0, rapid = 0, minutes = 0, machine = 0;
    for (const ToolpathSummary& s : layers) {
        cutting += s.CutLength, rapid += s.RapidLength, minutes += s.Minutes;
        // One layer without the machine's time makes the whole sum unknown, and the -1 sticks for
        // the layers after it: 3, -1, 4 gives -1, not 7.
        machine = machine < 0 || s.MachineMinutes < 0 ? -1 : machine + s.MachineMinutes;
    }
    std::string cut, fast;
    AppendDecimal(cut, cutting, 1);
    AppendDecimal(fast, rapid, 1);
    const char* unit = FactsOf(units).Symbol;
    std::string line = "job: cutting " + cut + " " + unit + ", rapid " + fast + " " + unit + ", about " + DurationText(minutes);
    if (machine >= 0 && !layers.empty()) line += " at the feeds, " + DurationText(machine) + " with the machine's accelerations";
    return line;
}

ToolProfile MachiningSettings::Profile() const
{
    ToolProfile t;
    t.Shape = Shape;
    t.Radius = ToolDiameter / 2;
    t.TipRadius = std::min(VbitTip / 2, t.Radius);
    // A 90 degree bit gives 1 / tan 45 = 1, a 60 degree one 1 / tan 30 = 1.732. The angle must lie
    // above 0 and below 180 degrees for this to be a usable slope.
    t.Rise = 1 / TanDouble(VbitAngle / 2 * kPiDouble / 180);
    t.DepthLimit = StrategyOf(Strategy).HonoursMaxDepth ? MaxDepth : 0;
    return t;
}

Status CheckMachining(const MachiningSettings& m)
{
    if (const Status s = ShapeOf(m.Shape).Check(m.Tool()); !s) return s;
    return StrategyOf(m.Strategy).Check(m);
}

double LargestArcTolerance(const MachiningSettings& m, Unit unit)
{
    // Taking the larger of the two lets a small tool still use the unit's start value, however
    // little its own share comes to. CheckPrograms allows a millionth more, so that a tolerance
    // set to exactly this limit is not refused over rounding.
    return std::max(m.ToolDiameter * kArcToleranceShare, FactsOf(unit).ArcTolerance);
}

Status CheckPrograms(const MachiningSettings& m, Unit unit)
{
    if (const Status s = CheckMachining(m); !s) return s;
    // A fitted arc may stray this far from the planned path, into what the
    // cut must leave.
    if (m.ArcTolerance > LargestArcTolerance(m, unit) * (1 + 1e-6))
        return Status::Failure("the arc tolerance (" + Short(m.ArcTolerance) + ") is more than " +
                               Short(LargestArcTolerance(m, unit)) +
                               ", the most a path of this tool may stray from the planned one (a fiftieth of its "
                               "diameter, or the start value) (--arc-tolerance)");
    if (m.Spindle <= 0)
        return Status::Failure("the spindle speed is 0: the programs would drive a standing cutter into the wood "
                               "(--spindle)");
    return {};
}

// Judges the deepest layer only, since the others leave more wood. With stock 1 and MinThickness
// 0.1, a depth of 0.8 warns (0.2 left), 0.95 is refused (0.05 left) and 1 counts as through the
// stock. The tests run from worst to mildest, so a cut gets one message.
StockCheck CheckStock(const Pattern& p, const MachiningSettings& m)
{
    StockCheck c;
    const char* unit = p.Facts().Symbol;
    auto length = [&](double v) {
        std::string t;
        AppendDecimal(t, v, p.Facts().MessageDecimals);
        return t + " " + unit;
    };
    // (Exact only where a cut could come near a limit.)
    const double mostDepth = m.StockThickness - std::max(0.0, m.MinThickness);
    // The lower of the two limits, so that neither a refusal nor a warning rests on a rough
    // figure: stock 1 with 0.4 to keep gives min(0.75, 0.6) = 0.6.
    const double warnFrom = std::min(0.75 * m.StockThickness, mostDepth);
    const CutStrategyRow& strategy = StrategyOf(m.Strategy);
    DeepestCuts deepest;
    for (int layer = 0; layer < p.LayerCount; ++layer) deepest.Layer[layer] = strategy.DeepestCut(p, m, layer, warnFrom);
    int worst = 0;
    for (int layer = 1; layer < p.LayerCount; ++layer)
        if (deepest.Layer[layer] > deepest.Layer[worst]) worst = layer;
    const double depth = deepest.Layer[worst];
    const std::string where = "layer " + std::to_string(worst + 1) + " cuts " + length(depth) + " deep";
    const std::string remedy = strategy.StockRemedy;
    if (depth >= m.StockThickness)
        c.Refusal.Fail(where + ", through the stock of " + length(m.StockThickness) + " (--stock-thickness): " +
                       remedy);
    else if (m.MinThickness > 0 && depth > mostDepth)
        c.Refusal.Fail(where + ", leaving " + length(m.StockThickness - depth) + " of the " +
                       length(m.StockThickness) + " stock, less than the " + length(m.MinThickness) +
                       " it must keep (--min-thickness): " + remedy);
    else if (depth > 0.75 * m.StockThickness)
        c.Warning = where + ", leaving " + length(m.StockThickness - depth) + " of the " +
                    length(m.StockThickness) + " stock, less than a quarter: " + remedy + " keeps the panel whole";
    return c;
}

std::string ChipLoadLine(const MachiningSettings& m, Unit units)
{
    const ChipLoad c = ChipLoadOf(m, units);
    const int dec = FactsOf(units).CommentDecimals;
    const std::string unit = std::string(" ") + FactsOf(units).Symbol;
    std::string per, low, high, feed;
    AppendDecimal(per, c.PerTooth, dec);
    AppendDecimal(low, c.Low, dec);
    AppendDecimal(high, c.High, dec);
    AppendDecimal(feed, m.Feed, 1);
    return "chip load " + per + unit + " per tooth (" + feed + unit + "/min at " + std::to_string(std::lround(m.Spindle)) +
           " rpm, " + std::to_string(m.Flutes) + (m.Flutes == 1 ? " flute" : " flutes") + "; " + low + "-" + high +
           unit + " suits wood for this cutter)";
}

ChipLoad ChipLoadOf(const MachiningSettings& m, Unit unit)
{
    // Tool makers' ranges for wood (hardwood) by cutter diameter: about
    // 0.001-0.003 in per tooth at 1/8 in up to 0.010-0.020 at 1/2 in and
    // more; between the two, in proportion to the diameter.
    const double inch = FactsOf(unit).Inch;
    // Held to the ends of the ranges: a 1 in cutter is judged as 1/2 in. A 1/4 in cutter has the
    // share 0.125 / 0.375 = 1/3, so Low is 0.004 in and High about 0.0087 in.
    const double d = std::clamp(m.ToolDiameter / inch, 0.125, 0.5);
    const double share = (d - 0.125) / 0.375;
    ChipLoad c;
    c.Low = (0.001 + share * 0.009) * inch;
    c.High = (0.003 + share * 0.017) * inch;
    // Feed divided by the teeth passing per minute: 100 in/min at 10000 rpm with 2 flutes gives
    // 100 / 20000 = 0.005 in. Without a speed or flutes it is 0 rather than a division by zero.
    c.PerTooth = m.Spindle > 0 && m.Flutes > 0 ? m.Feed / (m.Spindle * m.Flutes) : 0;
    return c;
}

// For a roughing pass `m` goes to PlanRoughing as its `rough`, so the caller must hand over what
// RoughingTool makes, not the carving's settings: diameter, feed, plunge and SafeHeight are read
// from it. `lines` may be null; a strategy that works from lines then has them computed here. The
// summary is written before the final Flush, so it is filled in whatever that returns.
bool PlanLayerToolpath(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                       const MoveSink& out, ToolpathSummary* summary, const std::vector<GrooveLine>* lines,
                       const ProgressSink& progress, ProgramPart part, const RoughingPlan* roughing)
{
    ToolpathSummary s;
    s.Layer = layer;
    const CutStrategyRow& strategy = StrategyOf(m.Strategy);
    s.Carving = strategy.Input == StrategyInput::Lines && roughing == nullptr;
    Planner g(s, out, progress, m.Plunge);
    // Either strategy starts at the safe height over the program's origin
    // with the spindle on, and ends up at that height with it off, over the
    // park position. (A part of a job between others starts where the one
    // before it left the tool: at the safe height over the origin.)
    // (Planned in the pattern's frame: the origin and the park position are the panel's.)
    const MachineFrame frame = FrameOf(p, m);
    const PagePoint origin = frame.ToPattern(ProgramOriginOnPage(p, m));
    const PagePoint machineOrigin = ProgramOriginOnPage(p, m);
    // ParkX and ParkY run along the machine's axes, so they are added before the conversion; added
    // to the converted origin they would point along the pattern's axes on a turned panel.
    const PagePoint park = frame.ToPattern({machineOrigin.X + m.ParkX, machineOrigin.Y + m.ParkY});
    // Sets the planner's position without making a move, so that the Rapid below starts from there
    // and not from the planner's initial position.
    if (part != ProgramPart::Whole && part != ProgramPart::First) g.X = origin.X, g.Y = origin.Y, g.Z = m.SafeHeight;
    g.Rapid(origin.X, origin.Y, m.SafeHeight);
    if (part == ProgramPart::Whole || part == ProgramPart::First) {
        g.Spindle(MoveKind::SpindleOn, m.Spindle);
        g.Dwell(m.SpindleDwell); // up to speed before the first cut
    }
    if (roughing != nullptr)
        PlanRoughing(g, s, p, *roughing, m);
    else if (strategy.Input == StrategyInput::Lines && lines == nullptr)
        strategy.Plan(g, s, p, layer, geometry, CarvingLines(p, layer, m, CarvingStep(p)), m);
    else
        strategy.Plan(g, s, p, layer, geometry, lines != nullptr ? *lines : std::vector<GrooveLine>(), m);
    // Straight up first: the tool may still be down in the wood, and going sideways before lifting
    // would cut across the panel.
    g.Rapid(g.X, g.Y, m.SafeHeight);
    if (part == ProgramPart::Whole || part == ProgramPart::Last) {
        g.Spindle(MoveKind::SpindleOff, 0);
        g.Rapid(park.X, park.Y, m.SafeHeight);
    } else {
        g.Rapid(origin.X, origin.Y, m.SafeHeight); // where the next part starts
    }
    // The rapids' time is added in one step from their whole length. It must come after the last
    // Rapid, or the way to the park position would be missing from the time.
    s.Minutes += s.RapidLength / FactsOf(p.Units).RapidRate;
    if (summary != nullptr) *summary = s;
    return g.Flush();
}

// For a shaped door the result depends on the tool's diameter as well as on the pattern, so
// geometry kept from one tool does not serve another.
LayerGeometry MachinedGeometry(const Pattern& p, int layer, const GeometryOptions& g, const MachiningSettings& m)
{
    LayerGeometry regions = BuildLayerGeometry(p, layer, g);
    if (!Shaped(m.Outline)) return regions;
    return KeptToTexture(regions, TextureArea(p, m.Outline, FrameOf(p, m), m.ToolDiameter), p);
}

ProgramPart PartOf(const Pattern& p, const MachiningSettings& m, int layer)
{
    if (m.Programs == ProgramSplit::Layers) return ProgramPart::Whole;
    // First and Last go by the run order, not by the layer numbers: run as L2, L3, L1, layer 2
    // turns the spindle on and layer 1 turns it off and parks.
    const std::vector<int> order = LayerRunOrder(p, m);
    if (order.front() == layer) return ProgramPart::First;
    return order.back() == layer ? ProgramPart::Last : ProgramPart::Middle;
}

LayerToolpath MakeLayerToolpath(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                                std::vector<std::string> comments)
{
    LayerToolpath t;
    t.Comments = std::move(comments);
    t.Units = p.Units;
    t.Origin = ProgramOriginOnPage(p, m);
    t.Frame = FrameOf(p, m);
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

// The sort is stable, so layers of equal depth keep their drawn order: depths 0.1, 0.3, 0.3 give
// L2, L3, L1. PartOf and LayersLeftOut each ask for the order anew and rely on getting the same
// one.
std::vector<int> LayerRunOrder(const Pattern& p, const MachiningSettings& m)
{
    std::vector<int> order;
    for (int k = 0; k < p.LayerCount; ++k) order.push_back(k);
    // (Carving leaves nothing out: its layers run as drawn.)
    if (m.Order == LayerOrder::DeepestFirst && StrategyOf(m.Strategy).LeavesOutEarlierCuts)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m.Depth[a] > m.Depth[b]; });
    return order;
}

std::vector<int> LayersLeftOut(const Pattern& p, const MachiningSettings& m, int layer)
{
    std::vector<int> before;
    if (!StrategyOf(m.Strategy).LeavesOutEarlierCuts) return before;
    for (int k : LayerRunOrder(p, m)) {
        if (k == layer) break;
        // An earlier but shallower layer does not count, since this one must still go below its
        // floor. With depths 0.1, 0.3, 0.3 run as L2, L3, L1, L3 leaves out L2 and L1 leaves out
        // both; run as drawn, L2 leaves out nothing.
        if (m.Depth[k] >= m.Depth[layer]) before.push_back(k);
    }
    return before;
}

LayerGeometry PocketedRegions(const Pattern& p, const MachiningSettings& m, int layer,
                              const std::vector<LayerGeometry>& built)
{
    std::vector<const LayerGeometry*> cut;
    // `built` is indexed by layer number, not by place in the run order, and must hold this layer
    // and those LayersLeftOut names.
    for (int k : LayersLeftOut(p, m, layer)) cut.push_back(&built[size_t(k)]);
    // Inset by the diameter: a strip of the layer along the cut's edge
    // then is as wide as the tool at least, so nothing is left too narrow.
    return LeaveOut(p, built[size_t(layer)], cut, m.ToolDiameter);
}

MachineFrame FrameOf(const Pattern& p, const MachiningSettings& m) { return {m.Upright, double(p.PageHeight())}; }

// Borders and panel sides swap together; swapping one pair alone would misplace the panel on the
// page. ProgramOriginOnPage measures on this page, so its result is already in the machine's frame
// and must not go through ToMachine again.
Pattern MachinePageOf(const Pattern& p, const MachineFrame& frame)
{
    Pattern page = p.PageOnly();
    if (frame.Turned) {
        std::swap(page.BorderX, page.BorderY);
        std::swap(page.PanelWidth, page.PanelHeight);
    }
    return page;
}

// Changes the points in place, so a second call on the same geometry would turn it twice.
// PlanLayerToolpath plans in the pattern's frame and needs the geometry from before this step.
void ToMachine(LayerGeometry& geometry, const MachineFrame& frame)
{
    if (!frame.Turned) return;
    auto turn = [&frame](Outline& o) {
        for (Point2& q : o) {
            const PagePoint t = frame.ToMachine({q.x, q.y});
            q = {t.X, t.Y};
        }
    };
    for (Region& r : geometry.Regions) {
        turn(r.Outer);
        for (Outline& h : r.Holes) turn(h);
    }
}

PagePoint ProgramOriginOnPage(const Pattern& p, const MachiningSettings& m)
{
    // With borders of 1 and a panel 10 wide and 20 high, the centre is (6, 11) unturned and (11,
    // 6) turned.
    const Pattern page = MachinePageOf(p, FrameOf(p, m)); // the panel's own page
    switch (m.Origin) {
    case ProgramOrigin::Page: break;
    case ProgramOrigin::Panel: return {double(page.BorderX), double(page.BorderY)};
    case ProgramOrigin::PanelCentre:
        return {double(page.BorderX + page.PanelWidth / 2.0L), double(page.BorderY + page.PanelHeight / 2.0L)};
    }
    return {};
}

// Works from the geometry or the lines, not from planned moves, so the box can be had before
// planning. A strategy that works from lines but gets null for them yields only the box of origin,
// park position and SafeHeight, without the cuts.
ProgramExtents LayerExtents(const Pattern& p, int layer, const MachiningSettings& m, const LayerGeometry& geometry,
                            const std::vector<GrooveLine>* lines)
{
    const PagePoint o = ProgramOriginOnPage(p, m);
    const MachineFrame frame = FrameOf(p, m);
    // The origin, the park position and the safe height: where the program
    // starts and ends.
    ProgramExtents e{std::min(0.0, m.ParkX), std::min(0.0, m.ParkY), 0, std::max(0.0, m.ParkX),
                     std::max(0.0, m.ParkY), m.SafeHeight};
    auto take = [&](double px, double py) {
        const PagePoint q = frame.ToMachine({px, py});
        e.X0 = std::min(e.X0, q.X - o.X), e.X1 = std::max(e.X1, q.X - o.X);
        e.Y0 = std::min(e.Y0, q.Y - o.Y), e.Y1 = std::max(e.Y1, q.Y - o.Y);
    };
    if (StrategyOf(m.Strategy).Input == StrategyInput::Lines) {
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
        // Judged by the bounding box, so a slim region lying aslant can still count; the extents
        // then come out larger, not smaller.
        if (x1 - x0 < 2 * r || y1 - y0 < 2 * r) continue; // narrower than the tool: not cut
        // The centre stays a radius inside the region's box: x from 2 to 5 with a tool of diameter
        // 1 gives 2.5 to 4.5. Two opposite corners are enough, because take sorts lows from highs
        // after the turn.
        take(x0 + r, y0 + r);
        take(x1 - r, y1 - r);
        e.Z0 = -m.Depth[layer];
    }
    return e;
}

// Warnings come first and the notes on what to run before or after come last. For kAllLayers the
// run order is listed in place of a layer number. Null `extents` drop the extents, clamp and
// hold-down lines together.
std::vector<std::string> LayerProgramComments(const Pattern& p, const MachiningSettings& m, int seed, int layer,
                                              const std::vector<std::string>& warnings, const ProgramExtents* extents,
                                              ProgramTools tools)
{
    const char* unit = p.Facts().Symbol;
    const int dec = p.Facts().CommentDecimals;
    auto num = [](double v, int decimals) {
        std::string t;
        AppendDecimal(t, v, decimals);
        return t;
    };
    std::vector<std::string> lines;
    for (const std::string& w : warnings) lines.push_back("WARNING: " + w);
    const bool job = layer == kAllLayers;
    std::string order;
    for (int k : LayerRunOrder(p, m)) order += (order.empty() ? "L" : ", L") + std::to_string(k + 1);
    lines.push_back("Grovanta groove pattern, seed " + std::to_string(seed) +
                    (job ? ", every layer in one program: " + order
                         : ", layer " + std::to_string(layer + 1) + " of " + std::to_string(p.LayerCount)));
    const bool roughs = Roughs(m);
    // Without roughing this is a plain copy of `m`, so that the roughing text below can be put
    // together regardless; it is then not added.
    const MachiningSettings rough = roughs ? RoughingTool(m) : m;
    auto feeds = [&](const MachiningSettings& t) {
        return "feed " + num(t.Feed, 1) + ", plunge " + num(t.Plunge, 1) + " " + unit + "/min, spindle " +
               num(t.Spindle, 0) + " rpm";
    };
    const std::string roughing =
        "roughing what the carving takes, in levels of " + num(rough.StepDown, dec) + " " + unit + ", at least " +
        num(m.RoughingAllowance, dec) + " " + unit + " above the carved surface: tool T" + std::to_string(RoughingToolNumber(m)) +
        ", " + ShapeOf(ToolShape::Flat).Describe(rough.Tool(), p.Facts(), dec) + ", " + feeds(rough);
    if (roughs && tools != ProgramTools::Carving) lines.push_back((tools == ProgramTools::Both ? "first, " : "") + roughing);
    if (tools != ProgramTools::Roughing) {
        // Marks where the strategy's first line will stand, so that the tool number can be put in
        // front of it afterwards. The size test below covers a strategy that adds no line.
        const size_t at = lines.size();
        StrategyOf(m.Strategy).ToolComments(lines, p, m, layer);
        if (roughs && at < lines.size())
            lines[at] = (tools == ProgramTools::Both ? "then, after the tool change, T" : "T") +
                        std::to_string(CarvingToolNumber(m)) + ": " + lines[at];
    }
    lines.push_back("stock " + num(m.StockThickness, dec) + " " + unit + " thick");
    if (tools != ProgramTools::Roughing)
        lines.push_back(feeds(m) + ", " + std::to_string(m.Flutes) + (m.Flutes == 1 ? " flute" : " flutes"));
    // Indexed by the value of m.Origin, so the texts must stand in the order of ProgramOrigin's
    // values. A new origin needs its text here and its case in ProgramOriginOnPage.
    const char* const where[] = {"the page's lower-left corner, a border outside the panel",
                                 "the panel's lower-left corner", "the panel's centre"};
    lines.push_back(std::string("origin: X0 Y0 at ") + where[int(m.Origin)] + ", Z0 at the top of the stock; units " +
                    p.Facts().Name);
    if (extents != nullptr) {
        lines.push_back("extents: X " + num(extents->X0, dec) + " to " + num(extents->X1, dec) + ", Y " +
                        num(extents->Y0, dec) + " to " + num(extents->Y1, dec) + ", Z " + num(extents->Z0, dec) +
                        " to " + num(extents->Z1, dec));
        // The cutter reaches a radius beyond its centre's path.
        const double r = m.ToolDiameter / 2;
        // The carving tool's radius serves for the roughing runs too: RoughingPlan keeps the end
        // mill's disc within a station's cut, which is no wider than the carving tool.
        lines.push_back("keep clamps outside X " + num(extents->X0 - r, dec) + " to " + num(extents->X1 + r, dec) +
                        ", Y " + num(extents->Y0 - r, dec) + " to " + num(extents->Y1 + r, dec) +
                        ": the cutter sweeps that area");
        lines.push_back("hold-down: where that area covers the panel's edges, hold it from below (double-sided tape, "
                        "a vacuum table, or screws outside the area into a spoilboard)");
    }
    if (roughs && tools == ProgramTools::Carving)
        lines.push_back("RUN AFTER THE ROUGHING: the carving starts from the floor the roughing end mill (T" +
                        std::to_string(RoughingToolNumber(m)) + ") leaves");
    if (tools == ProgramTools::Roughing)
        lines.push_back("RUN BEFORE THE CARVING: then change to the carving tool (T" + std::to_string(CarvingToolNumber(m)) +
                        ") and set its length");
    // A job needs no such note, because its layers follow the run order within the one program.
    // Three names are joined as "L1, L2 and L3".
    if (const std::vector<int> before = job ? std::vector<int>() : LayersLeftOut(p, m, layer); !before.empty()) {
        std::string names;
        for (size_t i = 0; i < before.size(); ++i)
            names += (i == 0 ? "" : i + 1 == before.size() ? " and " : ", ") + ("L" + std::to_string(before[i] + 1));
        lines.push_back("RUN AFTER " + names + ": this program leaves out what " +
                        (before.size() == 1 ? "that program cuts" : "those programs cut"));
    }
    return lines;
}

} // namespace grovanta
