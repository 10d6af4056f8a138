#pragma once
// How long a program takes on a machine, as its controller plans the
// moves: each move speeding up and slowing down at the axes' accelerations,
// no faster than its feed or the axes' rates, slowing at every corner as
// the profile's corner rule says, and coming to a stop where the
// controller waits (the spindle, a dwell, the end).
//
// The moves are taken as the programs write them: cutting runs fitted with
// arcs where the post writes arcs (a junction-deviation controller then
// runs them as chords, a blending one as arcs, no faster than their
// radius allows).
#include <cstddef>
#include <vector>

#include "cam/ArcFit.h"
#include "cam/MachineProfile.h"
#include "cam/Moves.h"

namespace grovanta {

class MachineClock {
public:
    // `arcTolerance`: the programs' (their fitting, and a blending
    // controller's G64 P); `arcs`: whether the post writes arcs.
    MachineClock(const MachineProfile& machine, Unit units, const MachineFrame& frame, double arcTolerance, bool arcs);

    void Take(const Move* moves, size_t count);
    // The machine brought to a stop: the minutes of everything taken.
    double Finish();

private:
    struct Block {
        double Length;     // mm
        double Nominal2;   // the speed it would keep, (mm/s)^2
        double Accel;      // mm/s^2 along it
        double EntryMost2; // the fastest it may be entered at, (mm/s)^2
    };
    // Directions and sizes at a block's ends (for the corner with the next).
    struct Ends {
        double U0[3], U1[3]; // unit directions at its start and end
        double Length = 0;
        double Accel = 0;
        double Nominal2 = 0;
        bool Valid = false;
    };
    void Straight(double x, double y, double z, double speed); // mm, mm/s (rapid: 0)
    void Circular(const RunPoint& to, bool clockwise, double cx, double cy, double speed);
    void Add(double length, double nominal2, double accel, const double (&u0)[3], const double (&u1)[3]);
    double CornerMost2(const Ends& before, const Ends& after) const;
    void FitAndAdd();  // the held cutting run, as the program writes it
    void Stop();       // the moves so far run out to a standstill
    void Plan(bool toRest);
    double Seconds(const Block& b, double entry2, double exit2) const;
    double AxisLimited(const double (&u)[3], const double (&limit)[3]) const;

    MachineProfile FMachine;
    Unit FUnits;
    MachineFrame FFrame;
    double FScale; // design unit to mm
    double FArcTolerance;
    bool FArcs;
    double FBlendTolerance; // mm
    std::vector<RunPoint> FRun; // the cutting run held (design unit, machine frame)
    double FRunFeed = 0;
    bool FKnown = false; // the position is known (after the first move)
    double FX = 0, FY = 0, FZ = 0; // mm
    std::vector<Block> FBlocks;     // not yet timed
    size_t FPlanAt = 4096;
    double FEntry2 = 0;             // the first block's entry speed
    Ends FLast;                     // the last block added
    double FSeconds = 0;
};

} // namespace grovanta
