#pragma once
// A program as moves: what each step does, where the moves go, what they
// add up to, and the frame they are written in.
#include <cstddef>
#include <functional>

namespace grovanta {

// One step of a tool-path program. Positions are the tool tip's, in the
// design unit, Z 0 at the panel's top.
enum class MoveKind : unsigned char {
    Rapid,      // straight at the machine's rapid rate
    Feed,       // straight at Feed per minute, cutting
    SpindleOn,  // the spindle starts at Feed revolutions per minute
    Dwell,      // the machine waits Feed seconds (the spindle coming up to speed)
    SpindleOff,
    ToolChange, // the post's tool change to tool number Feed (the spindle stopped)
};
struct Move {
    MoveKind Kind = MoveKind::Rapid;
    double X = 0, Y = 0, Z = 0;
    double Feed = 0;
};

// What a layer's program does, for the estimates.
struct ToolpathSummary {
    int Layer = 0;
    bool Carving = false;     // grooves carved (else regions pocketed)
    int Regions = 0;
    int UncutRegions = 0;     // pocketing: narrower than the tool, not cut at all
    double UncutArea = 0;     // square units
    int Grooves = 0;          // carving: grooves carved
    int TooWide = 0;          // carving: grooves wider than the cutter reaches somewhere
    double Shortfall = 0;     // carving: the most a groove's half-width exceeds the cutter's reach
    int Held = 0;             // carving: grooves held at the maximum depth somewhere
    double HeldShortfall = 0; // carving: the most such a groove's cut is narrower, each side
    int Plunges = 0;          // straight down into stock, where no ramp fits
    bool Roughing = false;    // the roughing end mill's program (else the layer's cut)
    int Levels = 0, Runs = 0; // roughing: its levels and runs
    double CutLength = 0;     // feed moves, plunges included
    double RapidLength = 0;   // rapid moves
    double Minutes = 0;       // at the feeds given, rapids at the unit's RapidRate
    double MachineMinutes = -1; // as the machine's planner runs it (< 0: no machine's figures)
};

// The program's X0 Y0 on the page (moves are planned in page coordinates
// and written less this).
struct PagePoint {
    double X = 0, Y = 0;
};

// The panel's own axes, in which every file for a machine is written. The
// pattern of an upright texture is drawn for the panel turned a quarter:
// its point (x, y) is the panel page's (PageHeight - y, x), its grooves
// then run along the panel's Y. Otherwise the two are the same.
struct MachineFrame {
    bool Turned = false;
    double PatternPageHeight = 0;
    PagePoint ToMachine(PagePoint q) const { return Turned ? PagePoint{PatternPageHeight - q.Y, q.X} : q; }
    PagePoint ToPattern(PagePoint q) const { return Turned ? PagePoint{q.Y, PatternPageHeight - q.X} : q; }
};

// Receives a program's moves a batch at a time; false stops the planning.
using MoveSink = std::function<bool(const Move* moves, size_t count)>;
// Told how much of a program is planned so far, 0 to 1, now and then (from
// the planning thread).
using ProgressSink = std::function<void(double fraction)>;

} // namespace grovanta
