#pragma once
// A shop's machine: how far it travels and the controller it runs. A
// profile is a small text of "setting: value" lines, as a post is:
//
//   name: Hobby GRBL router
//   controller: grbl                (a controller's key: grbl, linuxcnc, mach3, uccnc, opensbp)
//   travel: 800 800 100             (X Y Z, mm)
//
// The program has two to start with (MachineProfiles): a hobby GRBL router
// and a LinuxCNC router.
#include <span>
#include <string>

#include "base/Status.h"
#include "cam/MachiningSettings.h"
#include "cam/Toolpath.h"

namespace grovanta {

struct MachineProfile {
    std::string Name;
    std::string Controller; // a controller's key
    double Travel[3] = {0, 0, 0}; // mm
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
