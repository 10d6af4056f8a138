#pragma once
// A shop's machine: how far it travels, how fast it may move and speed up,
// how it takes corners, and the controller it runs. A profile is a small
// text of "setting: value" lines, as a post is:
//
//   name: Hobby GRBL router
//   controller: grbl                (a controller's key: grbl, linuxcnc, mach3, uccnc, opensbp)
//   travel: 800 800 100             (X Y Z, mm)
//   rate: 8000 8000 1000            (the most each axis moves, X Y Z, mm/min; also the rapids')
//   acceleration: 500 500 100       (each axis's, X Y Z, mm/s^2)
//   corners: junction-deviation 0.01   (GRBL's $11, mm), or: corners: blend (LinuxCNC's G64 P
//                                      blending within the programs' own tolerance)
//   arc-chords: 0.002               (junction deviation: arcs run as chords this close, $12, mm)
//
// Rates and accelerations are optional: without them the estimates give
// length over feed alone. The program has two to start with
// (MachineProfiles): a hobby GRBL router and a LinuxCNC router.
#include <span>
#include <string>

#include "base/Status.h"
#include "cam/MachiningSettings.h"
#include "cam/Toolpath.h"

namespace grovanta {

// How the controller's planner slows for a corner between two moves.
enum class CornerRule {
    JunctionDeviation, // GRBL: the speed of a circle `JunctionDeviation` from the corner; arcs as chords
    Blend,             // LinuxCNC: a blend arc within the program's G64 P tolerance; arcs as arcs
};

struct MachineProfile {
    std::string Name;
    std::string Controller; // a controller's key
    double Travel[3] = {0, 0, 0};       // mm
    double Rate[3] = {0, 0, 0};         // mm/min (0: not given)
    double Acceleration[3] = {0, 0, 0}; // mm/s^2 (0: not given)
    CornerRule Corners = CornerRule::JunctionDeviation;
    double JunctionDeviation = 0.01; // mm
    double ArcChords = 0.002;        // mm
    // Whether the profile has what a machine-true time needs.
    bool Moves() const { return Rate[0] > 0 && Acceleration[0] > 0; }
};

struct MachineProfileRow {
    const char* Key; // --machine: "grbl-router"
    const char* Text;
};
std::span<const MachineProfileRow> MachineProfiles();

// Reads a profile's text; a refusal names the line and what is wrong.
Result<MachineProfile> ParseMachineProfile(const std::string& text);

// Whether the job's box, the tool's radius beyond its centre's moves, fits
// the machine's travel; refused, naming both, where it does not.
Status CheckTravel(const ProgramExtents& job, double toolRadius, Unit unit, const MachineProfile& machine);

} // namespace grovanta
