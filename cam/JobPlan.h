#pragma once
// A job's tool paths planned in one place: what refuses them, what the
// machinist should know, and each program's header and moves. The G-code
// writer, the cut list, the window's estimates and the layout's overview
// only read what this decides.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Status.h"
#include "cam/Carving.h"
#include "cam/Layout.h"
#include "cam/MachineProfile.h"
#include "cam/MachiningSettings.h"
#include "cam/Moves.h"
#include "cam/Regions.h"
#include "cam/Roughing.h"
#include "cam/Toolpath.h"
#include "engine/Pattern.h"

namespace grovanta {

// What an output asks of the tool paths, each use asking more of the
// settings than the one before it.
enum class ToolPathUse {
    None,     // nothing: the drawing's own files
    Picture,  // the relief the programs would carve: a tool that cuts the strategy
    Solid,    // the carved solid: also a stock that the cut leaves whole
    Programs, // programs to run: also a turning spindle and an arc tolerance the tool allows
};

// What the words of a refusal begin with, whatever asked for the tool paths.
inline constexpr const char* kNoToolPaths = "no tool paths with these settings";

// Whether the settings alone make tool paths for the use: "no tool paths
// with these settings: ..." and the reason, naming the option to change.
Status ToolPathRefusal(const MachiningSettings& m, Unit unit, ToolPathUse use);
// ToolPathRefusal, then (for a solid or programs) the stock the pattern's
// deepest cut would go through.
Status JobRefusal(const Pattern& p, const MachiningSettings& m, ToolPathUse use);

// What else a job's plan needs to know: the regions' geometry (pocketing),
// whether its layers may be prepared on threads of their own, and what its
// programs' headers name.
struct JobOptions {
    GeometryOptions Geometry;
    bool Threads = true;
    bool Warnings = true; // measured for the headers (estimates alone need none)
    int Seed = 0;
    std::string PanelNote; // a layout's panel: said after the line naming the pattern
    // The machine whose planner times the programs beside length over
    // feed (none: length over feed alone), and whether the post writes arcs.
    std::shared_ptr<const MachineProfile> Machine;
    bool Arcs = true;
    // The post changes tools within a program: a roughing job's program
    // is then one, with the change between the tools (else one per tool).
    bool ToolChange = false;
};

// One program of a job: the layer it cuts (kAllLayers: every layer in one
// program, in their run order).
struct PlannedProgram {
    int Layer = 0;
    bool Rough = false; // the roughing end mill's program of the layer (or of the job)
};

// The programs of a job, each ready to be streamed. A plan refers to its
// pattern, which must outlive it.
class JobPlan {
public:
    Status Refusal;                    // the settings plan no moves (and Programs is empty): CheckMachining
    std::vector<std::string> Warnings; // measured on what the programs will do
    std::vector<PlannedProgram> Programs;
    // Set by whoever has the plan streamed: told how far each program has
    // come (0 to 1), and read to stop every stream (set by another thread).
    std::function<void(size_t program, double fraction)> Progress;
    const std::atomic<bool>* Stop = nullptr;

    // The comments program k starts with: what made it, the tool, its
    // extents, the warnings. Made the first time it is asked for, with what
    // the program cuts (pocketing: its regions less what the layers run
    // before it cut), on the asking thread: programs are prepared on
    // threads of their own.
    const std::vector<std::string>& Header(size_t k);
    // Program k's extents, as its header gives them (Header(k) first).
    const ProgramExtents& Extents(size_t k) const { return FExtents.at(k); }
    // Hands program k's moves to `moves` in batches, and a comment before
    // each layer's part of the job's program to `comment`, and one at the
    // end with what it cut and how long it takes ("estimated L1: ...,
    // about 12 min 34 s", as the summaries say it); false as soon as
    // `moves` returns false or the plan is stopped. Each program is
    // streamed once: what it cut from is released after it. Programs may
    // be streamed on threads of their own.
    bool Stream(size_t k, const MoveSink& moves, const std::function<void(const std::string&)>& comment = {});
    // Whether its programs may be streamed on threads of their own.
    bool Threads() const { return FThreads; }
    // The program of a layer (or kAllLayers, the job's), or nullptr.
    const PlannedProgram* ProgramOf(int layer, bool rough = false) const;
    // Each layer's summary, in layer order, of the programs streamed; then
    // (roughing) each layer's roughing.
    std::vector<ToolpathSummary> Estimates() const;

private:
    friend JobPlan PlanJob(const Pattern& p, const MachiningSettings& m, const JobOptions& o,
                           const std::atomic<bool>* stop);
    void Prepare(int layer); // pocketing: the layer's regions less what runs before it
    const Pattern* FPattern = nullptr;
    MachiningSettings FMachining;
    JobOptions FOptions;
    std::vector<std::vector<GrooveLine>> FLines; // carving: each layer's
    std::vector<LayerGeometry> FBuilt;           // pocketing: each layer's regions
    std::vector<LayerGeometry> FRegions;         // pocketing: each layer's, less what layers before it cut
    std::vector<char> FPrepared;                 // of each layer
    std::vector<std::vector<std::string>> FHeaders; // of each program (empty: not made yet)
    std::vector<ProgramExtents> FExtents;          // of each program, with its header
    std::vector<ProgramExtents> FLayerExtents;     // roughing: each layer's, made with the plan
    std::vector<ToolpathSummary> FSummaries;
    std::vector<RoughingPlan> FRough;               // roughing: each layer's
    std::vector<ToolpathSummary> FRoughSummaries;   // roughing: each layer's
    bool FThreads = true;
};

// The plan of the job's programs as the settings split them (a program per
// layer, or one of every layer). `stop`, set by another thread, ends the
// preparation early (the plan then has no programs).
JobPlan PlanJob(const Pattern& p, const MachiningSettings& m, const JobOptions& o,
                const std::atomic<bool>* stop = nullptr);

// Every layer's summary of the job's programs, planned through and kept of
// nothing else; empty when stopped or refused.
// `machine`: whose planner times them too (none: length over feed alone).
std::vector<ToolpathSummary> EstimateJob(const Pattern& p, const MachiningSettings& m, const GeometryOptions& g,
                                         const std::atomic<bool>* stop = nullptr, bool threads = true,
                                         std::shared_ptr<const MachineProfile> machine = nullptr);

// The panels of a layout cut from the front's pattern drawn over it, each
// a pattern of its own, in the layout's order (an upright texture's from
// where they lie on the turned front).
std::vector<Pattern> PanelPatterns(const Pattern& front, const Layout& layout, const MachiningSettings& m);
// A layout's panel's machining: the design's, with the panel's own
// outline's shape where it names one.
MachiningSettings PanelMachining(const MachiningSettings& m, const LayoutPanel& panel);
// A layout's front's: the design's, without the outline or the frame (the
// front is no door; each panel is).
MachiningSettings FrontMachining(const MachiningSettings& m);
// Whether `front` was drawn over the layout's front (its entries round the
// front's size to the panel fields' digits, in single precision).
bool DrawnOver(const Pattern& front, const Layout& layout, const MachiningSettings& m);

// How long a layout's panels take together: each panel's programs added
// up, then the panels (the one sum the cut list and the window both say).
double PanelMinutes(const std::vector<ToolpathSummary>& panel);

// The box every program of the job moves in, as their headers give it
// (the origin, the park position and the safe height with it; pocketing:
// each layer's regions whole, a bound of what it cuts).
ProgramExtents JobExtents(const Pattern& p, const MachiningSettings& m, const GeometryOptions& g);
double LayoutMinutes(const std::vector<std::vector<ToolpathSummary>>& panels);

} // namespace grovanta
