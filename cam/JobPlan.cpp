/*
 * Decides whether a job may be cut, prepares what its layers are cut from, and streams its
 * programs. PlanJob fills the per-layer vectors and lists the programs; Header and Stream then
 * work by a program's index, and Stream fills the summaries that Estimates returns. Without
 * roughing, a program's header is asked for before it is streamed, because Stream gives back the
 * lines or regions that the header's extents are measured on. Threads share a plan without locks
 * by writing to different elements of vectors sized beforehand. The functions at the end apply the
 * same planning to estimates and to the panels of a layout.
 */
#include "cam/JobPlan.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/EachOnItsThread.h"
#include "cam/Coverage.h"
#include "cam/CutStrategy.h"
#include "cam/MachineClock.h"
#include "cam/MachiningWarnings.h"
#include "cam/Words.h"

namespace grovanta {

namespace {

// Passes success through unchanged and puts kNoToolPaths before a failure's reason, so callers can
// wrap a check's result without testing it first.
Status Refused(const Status& why)
{
    if (why) return why;
    return Status::Failure(std::string(kNoToolPaths) + ": " + why.Error());
}

} // namespace

Status ToolPathRefusal(const MachiningSettings& m, Unit unit, ToolPathUse use)
{
    switch (use) {
    case ToolPathUse::None: return {};
    case ToolPathUse::Picture:
    case ToolPathUse::Solid: return Refused(CheckMachining(m));
    case ToolPathUse::Programs: {
        // The roughing is asked about last: where both checks fail, the reason given is that of
        // CheckPrograms.
        if (Status s = CheckPrograms(m, unit); !s) return Refused(s);
        return Refused(CheckRoughing(m));
    }
    }
    return {};
}

Status JobRefusal(const Pattern& p, const MachiningSettings& m, ToolPathUse use)
{
    // Returned as it is, since ToolPathRefusal has already put the opening words on; Refused would
    // say them twice.
    if (Status s = ToolPathRefusal(m, p.Units, use); !s) return s;
    if (use != ToolPathUse::None && Shaped(m.Outline)) {
        // The outline is held against the page as the machine's frame has it, whose width and
        // height need not be those of p.
        const Pattern page = MachinePageOf(p, FrameOf(p, m));
        if (Status s = CheckOutline(m.Outline, page.PanelWidth, page.PanelHeight, p.Facts()); !s) return Refused(s);
    }
    // A picture stops short of this check, so a cut deeper than the stock can still be drawn.
    if (use == ToolPathUse::Solid || use == ToolPathUse::Programs) return Refused(CheckStock(p, m).Refusal);
    return {};
}

JobPlan PlanJob(const Pattern& p, const MachiningSettings& m, const JobOptions& o, const std::atomic<bool>* stop)
{
    // Relaxed order is enough: the flag only asks for an early end, and no other data is handed
    // over through it.
    auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    JobPlan plan;
    plan.FPattern = &p;
    plan.FMachining = m;
    plan.FOptions = o;
    plan.FThreads = o.Threads;
    // Kept in the plan as well as tested, so the caller can tell a refusal from a stop: both leave
    // Programs empty, but a stopped plan's Refusal is a success.
    plan.Refusal = CheckMachining(m);
    if (!plan.Refusal) return plan;
    plan.FSummaries.resize(size_t(p.LayerCount));
    for (int k = 0; k < p.LayerCount; ++k) plan.FSummaries[size_t(k)].Layer = k;
    // Carving: each layer's lines made once, for the warnings at the top of
    // every program and for the programs themselves.
    const bool carve = StrategyOf(m.Strategy).Input == StrategyInput::Lines;
    const size_t layers = size_t(p.LayerCount);
    // One slot for each layer, so the threads write their uncut reach without a lock. For
    // pocketing this and FLines stay empty, and the loop below runs zero times.
    std::vector<double> uncut(carve ? layers : 0, 0);
    plan.FLines.resize(carve ? layers : 0);
    EachOnItsThread(plan.FLines.size(), o.Threads, [&](size_t k) {
        if (!stopped()) plan.FLines[k] = CarvingLines(p, int(k), m, CarvingStep(p), 0, &uncut[k]);
    });
    // Pocketing: every layer's regions first, since a layer's program leaves
    // out what the layers run before it cut.
    plan.FBuilt.resize(carve ? 0 : layers);
    EachOnItsThread(plan.FBuilt.size(), o.Threads, [&](size_t k) {
        if (!stopped()) plan.FBuilt[k] = MachinedGeometry(p, int(k), o.Geometry, m);
    });
    plan.FRegions.resize(plan.FBuilt.size());
    // Carving has nothing to prepare, so its layers start as done and Prepare returns before it
    // touches FRegions, which is empty then. The flags are chars because neighbouring elements of
    // a vector of bool share a byte, which threads could not write separately.
    plan.FPrepared.assign(layers, carve ? 1 : 0);
    // Past a stop some layers may have no lines or regions, so nothing below may measure them.
    if (stopped()) return plan;
    // Roughing: each layer's levels from its lines, and the floors they
    // leave for the carving.
    const bool roughs = carve && Roughs(m);
    plan.FRough.resize(roughs ? layers : 0);
    EachOnItsThread(plan.FRough.size(), o.Threads, [&](size_t k) {
        if (stopped()) return;
        plan.FRough[k] = RoughingPlan(plan.FLines[k], m);
        if (plan.FRough[k].Levels().empty()) return; // (nothing roughed: the carving as it is)
        // The floors go back into the layer's own lines, by index, so this has to come before the
        // warnings, the extents and the carving that read those lines.
        const std::vector<std::vector<double>> floors = plan.FRough[k].Floors(plan.FLines[k]);
        for (size_t i = 0; i < floors.size(); ++i) plan.FLines[k][i].Floors = floors[i];
    });
    if (stopped()) return plan;
    if (roughs) {
        plan.FRoughSummaries.resize(layers);
        for (int k = 0; k < p.LayerCount; ++k) plan.FRoughSummaries[size_t(k)].Layer = k;
        // Each layer's extents now: a layer's lines go once its carving is
        // streamed, and its roughing's program (on a thread of its own) may
        // ask for its header after that.
        for (int k = 0; k < p.LayerCount; ++k)
            plan.FLayerExtents.push_back(LayerExtents(p, k, m, LayerGeometry{}, &plan.FLines[size_t(k)]));
    }
    // The deepest uncut reach of the layers goes to the warnings; the empty case is asked first
    // because max_element would then return the end, which can't be read.
    if (o.Warnings)
        plan.Warnings = MachiningWarnings(p, m, carve ? PanelCoverage{} : CoverageOf(p), plan.FLines,
                                          uncut.empty() ? 0 : *std::max_element(uncut.begin(), uncut.end()));
    // The order here fixes the program indices. Three layers with roughing give six programs,
    // layer 0's roughing at 0 and its carving at 1, up to layer 2's carving at 5. As one job they
    // give two, roughing first, or a single one where the post changes tools.
    if (m.Programs == ProgramSplit::Job) {
        if (roughs && !o.ToolChange) plan.Programs.push_back({kAllLayers, true});
        plan.Programs.push_back({kAllLayers, false});
    } else {
        for (int layer = 0; layer < p.LayerCount; ++layer) {
            if (roughs) plan.Programs.push_back({layer, true});
            plan.Programs.push_back({layer, false});
        }
    }
    if (roughs) {
        // One layer with a level to rough is enough to keep this warning away. It is added here,
        // before a header can be made, because headers copy Warnings as they stand.
        bool any = false;
        for (const RoughingPlan& r : plan.FRough) any = any || !r.Levels().empty();
        if (!any)
            plan.Warnings.push_back("the " + words::Length(m.RoughingDiameter, p.Facts()) +
                                    " roughing end mill fits in none of the carving's cuts below the allowance: the "
                                    "roughing cuts nothing (a smaller end mill roughs)");
    }
    // Sized once and for good: programs on different threads fill their own elements, and a resize
    // later would move them under each other.
    plan.FHeaders.resize(plan.Programs.size());
    plan.FExtents.resize(plan.Programs.size());
    return plan;
}

// Works once per layer, guarded by FPrepared. It reads FBuilt of all the layers, which is why
// Stream releases FRegions and leaves FBuilt alone. The flag stays set after that release, so a
// layer streamed again would find its regions gone.
void JobPlan::Prepare(int layer)
{
    if (FPrepared[size_t(layer)]) return;
    FRegions[size_t(layer)] = PocketedRegions(*FPattern, FMachining, layer, FBuilt);
    FPrepared[size_t(layer)] = 1;
}

const std::vector<std::string>& JobPlan::Header(size_t k)
{
    // An index out of range throws here. A header with lines in it has been made already and is
    // returned without measuring again.
    std::vector<std::string>& header = FHeaders.at(k);
    if (!header.empty()) return header;
    const Pattern& p = *FPattern;
    const MachiningSettings& m = FMachining;
    const bool carve = StrategyOf(m.Strategy).Input == StrategyInput::Lines;
    const LayerGeometry none;
    auto extentsOf = [&](int layer) {
        if (!FLayerExtents.empty()) return FLayerExtents[size_t(layer)];
        // The regions have to be cut down to what this layer still clears before their extents are
        // taken; for carving the call does nothing.
        Prepare(layer);
        return LayerExtents(p, layer, m, carve ? none : FRegions[size_t(layer)],
                            carve ? &FLines[size_t(layer)] : nullptr);
    };
    const int program = Programs[k].Layer;
    ProgramExtents extents;
    if (program == kAllLayers) {
        // Every layer in their run order; the extents hold every layer's.
        const std::vector<int> order = LayerRunOrder(p, m);
        for (int layer : order) {
            const ProgramExtents e = extentsOf(layer);
            // The first layer run gives the starting box, so the values of a default one never
            // widen it. Layers reaching in X from 2 to 10 and from 4 to 12 give 2 to 12.
            if (layer == order.front()) extents = e;
            extents.X0 = std::min(extents.X0, e.X0), extents.Y0 = std::min(extents.Y0, e.Y0);
            extents.Z0 = std::min(extents.Z0, e.Z0), extents.X1 = std::max(extents.X1, e.X1);
            extents.Y1 = std::max(extents.Y1, e.Y1), extents.Z1 = std::max(extents.Z1, e.Z1);
        }
    } else {
        extents = extentsOf(program);
    }
    // Extents(k) reads this element, so it holds the program's box only once Header(k) has run.
    FExtents[k] = extents;
    // (A roughing program's box is the carving's: the end mill stays within what the carving cuts.)
    const ProgramTools tools = Programs[k].Rough                           ? ProgramTools::Roughing
                               : program == kAllLayers && !FRough.empty() && FOptions.ToolChange ? ProgramTools::Both
                                                                                                  : ProgramTools::Carving;
    // The panel's note goes in by position, counting the warnings first and then the pattern's
    // line: with two warnings it lands at index 3. The smaller of that and the header's size keeps
    // the insertion inside a shorter header.
    header = LayerProgramComments(p, m, FOptions.Seed, program, Warnings, &extents, tools);
    // (After the line naming the pattern, which follows the warnings.)
    if (!FOptions.PanelNote.empty())
        header.insert(header.begin() + long(std::min(header.size(), Warnings.size() + 1)), FOptions.PanelNote);
    return header;
}

const PlannedProgram* JobPlan::ProgramOf(int layer, bool rough) const
{
    // The pointer is into Programs and lasts as long as that vector is left unchanged. A job with
    // both tools in one program is listed with Rough false, so asking for its roughing gives
    // nullptr.
    for (const PlannedProgram& program : Programs)
        if (program.Layer == layer && program.Rough == rough) return &program;
    return nullptr;
}

bool JobPlan::Stream(size_t k, const MoveSink& out, const std::function<void(const std::string&)>& comment)
{
    // Read once as the stream starts, so Stop has to be set before then; the flag it points to is
    // read anew at each batch.
    const std::atomic<bool>* const stop = Stop;
    const MoveSink moves = [&out, stop](const Move* m, size_t n) {
        return (stop == nullptr || !stop->load(std::memory_order_relaxed)) && out(m, n);
    };
    const ProgressSink progress = Progress ? [this, k](double f) { Progress(k, f); } : ProgressSink();
    const Pattern& p = *FPattern;
    const MachiningSettings& m = FMachining;
    const bool carve = StrategyOf(m.Strategy).Input == StrategyInput::Lines;
    const MachiningSettings rough = FRough.empty() ? m : RoughingTool(m);
    const LayerGeometry none;
    // Swapping with an empty vector gives the memory back at once, where clear() would keep the
    // capacity.
    auto release = [&](int layer) { // streamed: its memory back
        if (carve) std::vector<GrooveLine>().swap(FLines[size_t(layer)]);
        else std::vector<Region>().swap(FRegions[size_t(layer)].Regions);
    };
    const MachineProfile* const machine =
        FOptions.Machine != nullptr && FOptions.Machine->Moves() ? FOptions.Machine.get() : nullptr;
    // One layer's part of a program: its cut, or its roughing.
    auto plan = [&](int layer, bool roughing, const ProgressSink& told, ProgramPart part) {
        Prepare(layer);
        std::optional<MachineClock> clock;
        // A fresh clock for each part, so a summary's machine time covers that layer and tool
        // alone. The tool change below goes straight to the sink and is timed by none of them.
        if (machine != nullptr) clock.emplace(*machine, p.Units, FrameOf(p, m), m.ArcTolerance, FOptions.Arcs);
        const MoveSink timed = [&](const Move* mv, size_t n) {
            if (clock) clock->Take(mv, n);
            return moves(mv, n);
        };
        ToolpathSummary& summary = (roughing ? FRoughSummaries : FSummaries)[size_t(layer)];
        const bool ok =
            roughing ? PlanLayerToolpath(p, layer, none, rough, timed, &summary, nullptr, told, part, &FRough[size_t(layer)])
                     : PlanLayerToolpath(p, layer, carve ? none : FRegions[size_t(layer)], m, timed, &summary,
                                         carve ? &FLines[size_t(layer)] : nullptr, told, part);
        if (clock) summary.MachineMinutes = clock->Finish();
        // Kept after the roughing, because the same layer's carving still needs the lines. The
        // roughing itself works from FRough, so it doesn't matter to it if a carving on another
        // thread has released them.
        if (!roughing) release(layer);
        return ok;
    };
    const PlannedProgram& program = Programs.at(k);
    if (program.Layer != kAllLayers) {
        const bool ok = plan(program.Layer, program.Rough, progress, ProgramPart::Whole);
        if (progress) progress(1);
        // What it cut and how long it takes, as the summaries say it.
        if (ok && comment)
            comment("estimated " +
                    SummaryLine((program.Rough ? FRoughSummaries : FSummaries)[size_t(program.Layer)], p.Units));
        return ok;
    }
    // Every layer in one program: one start block and one end, each
    // layer's part opened by a comment; where it roughs too, every layer's
    // roughing first, then the tool change, then every layer's cut.
    const std::vector<int> order = LayerRunOrder(p, m);
    // The layer and whether it is roughed. With run order 2, 0, 1 and both tools in the program
    // the parts are 2, 0, 1 roughing and then 2, 0, 1 carving.
    std::vector<std::pair<int, bool>> parts;
    if (program.Rough || (!FRough.empty() && FOptions.ToolChange))
        for (int layer : order) parts.push_back({layer, true});
    if (!program.Rough)
        for (int layer : order) parts.push_back({layer, false});
    bool ok = true;
    for (size_t i = 0; i < parts.size() && ok; ++i) {
        const auto [layer, roughing] = parts[i];
        // True at one place at most, where the list passes from roughing to carving; a program of
        // one tool never gets here.
        if (i > 0 && roughing != parts[i - 1].second) {
            if (comment)
                comment("tool change: T" + std::to_string(CarvingToolNumber(m)) + ", " +
                        ShapeOf(m.Shape).Describe(m.Tool(), p.Facts(), p.Facts().CommentDecimals) +
                        "; set its length before it cuts");
            const Move change{MoveKind::ToolChange, 0, 0, 0, double(CarvingToolNumber(m))};
            ok = moves(&change, 1);
        }
        // Its place among the parts of its tool.
        const size_t first = roughing ? 0 : parts.size() - order.size(), last = first + order.size() - 1;
        const ProgramPart part = i == first ? ProgramPart::First : i == last ? ProgramPart::Last : ProgramPart::Middle;
        if (comment)
            comment("layer " + std::to_string(layer + 1) + " of " + std::to_string(p.LayerCount) +
                    (roughing ? " roughing" : "") + ", part " + std::to_string(i + 1) + " of the job's " +
                    std::to_string(parts.size()));
        // Parts count alike whatever their length: halfway through the second of four gives (1 +
        // 0.5) / 4 = 0.375.
        const ProgressSink partTold =
            progress ? [&](double f) { progress((double(i) + f) / double(parts.size())); } : ProgressSink();
        // A sink that refused the tool change leaves ok false, and the part after it is not
        // planned.
        ok = ok && plan(layer, roughing, partTold, part);
    }
    if (progress) progress(1);
    if (ok && comment) {
        std::vector<ToolpathSummary> streamed;
        // Gathered after the loop, since a summary is filled while its part is streamed.
        for (const auto& [layer, roughing] : parts)
            streamed.push_back((roughing ? FRoughSummaries : FSummaries)[size_t(layer)]);
        comment("estimated " + JobSummaryLine(streamed, p.Units));
    }
    return ok;
}

std::vector<ToolpathSummary> JobPlan::Estimates() const
{
    // For three roughed layers that makes six entries, the carvings at 0 to 2 and the roughings at
    // 3 to 5.
    std::vector<ToolpathSummary> all = FSummaries;
    all.insert(all.end(), FRoughSummaries.begin(), FRoughSummaries.end());
    return all;
}

std::vector<ToolpathSummary> EstimateJob(const Pattern& p, const MachiningSettings& m, const GeometryOptions& g,
                                         const std::atomic<bool>* stop, bool threads,
                                         std::shared_ptr<const MachineProfile> machine)
{
    auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    JobOptions o;
    o.Machine = std::move(machine);
    o.Geometry = g;
    o.Threads = threads;
    // The warnings only serve the headers, and no header is made here, so measuring them would be
    // wasted time.
    o.Warnings = false;
    JobPlan plan = PlanJob(p, m, o, stop);
    if (!plan.Refusal || stopped()) return {};
    // PlanJob uses its stop flag without storing it in the plan, so the streams need it set here.
    plan.Stop = stop;
    // (No header: the estimates need the moves alone.)
    for (size_t k = 0; k < plan.Programs.size(); ++k)
        if (!plan.Stream(k, [](const Move*, size_t) { return true; })) return {};
    return plan.Estimates();
}

std::vector<Pattern> PanelPatterns(const Pattern& front, const Layout& layout, const MachiningSettings& m)
{
    // The layout is turned whenever the front is, so that the panels' places and the front's
    // pattern lie the same way before one is cut from the other.
    const Layout cut = FrameOf(front, m).Turned ? TurnedLayout(layout) : layout;
    const LayoutFront box = FrontOf(cut);
    std::vector<Pattern> panels;
    panels.reserve(cut.Panels.size());
    for (const LayoutPanel& panel : cut.Panels) panels.push_back(PanelPattern(front, box, panel));
    return panels;
}

MachiningSettings PanelMachining(const MachiningSettings& m, const LayoutPanel& panel)
{
    MachiningSettings own = m;
    own.Outline = OutlineOfPanel(m.Outline, panel);
    return own;
}

MachiningSettings FrontMachining(const MachiningSettings& m)
{
    MachiningSettings front = m;
    front.Outline = PanelOutline{};
    return front;
}

bool DrawnOver(const Pattern& front, const Layout& layout, const MachiningSettings& m)
{
    const LayoutFront box = FrontOf(FrameOf(front, m).Turned ? TurnedLayout(layout) : layout);
    // The tolerance grows with the layout's size but never falls below that of a size of 1: a
    // width of 30 may differ by 0.0003, a width of 0.5 by 0.00001.
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b)); };
    return near(front.PanelWidth, box.Width) && near(front.PanelHeight, box.Height);
}

double PanelMinutes(const std::vector<ToolpathSummary>& panel)
{
    double total = 0;
    // Adds up Minutes, not MachineMinutes, so the total leaves a machine profile's timing out.
    for (const ToolpathSummary& s : panel) total += s.Minutes;
    return total;
}

double LayoutMinutes(const std::vector<std::vector<ToolpathSummary>>& panels)
{
    double total = 0;
    for (const std::vector<ToolpathSummary>& panel : panels) total += PanelMinutes(panel);
    return total;
}

ProgramExtents JobExtents(const Pattern& p, const MachiningSettings& m, const GeometryOptions& g)
{
    const bool carve = StrategyOf(m.Strategy).Input == StrategyInput::Lines;
    ProgramExtents all;
    for (int layer = 0; layer < p.LayerCount; ++layer) {
        // Made for one layer at a time and dropped after it, so a job's lines are never held
        // together here.
        const std::vector<GrooveLine> lines =
            carve ? CarvingLines(p, layer, m, CarvingStep(p)) : std::vector<GrooveLine>();
        const ProgramExtents e = LayerExtents(p, layer, m, carve ? LayerGeometry{} : MachinedGeometry(p, layer, g, m),
                                              carve ? &lines : nullptr);
        // Layer 0 replaces the default box before the minima and maxima are taken; a pattern
        // without layers gets the default box back.
        if (layer == 0) all = e;
        all.X0 = std::min(all.X0, e.X0), all.Y0 = std::min(all.Y0, e.Y0), all.Z0 = std::min(all.Z0, e.Z0);
        all.X1 = std::max(all.X1, e.X1), all.Y1 = std::max(all.Y1, e.Y1), all.Z1 = std::max(all.Z1, e.Z1);
    }
    return all;
}

} // namespace grovanta
