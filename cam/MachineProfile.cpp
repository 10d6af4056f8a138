#include "cam/MachineProfile.h"

#include <cstdlib>
#include <iterator>
#include <sstream>

#include "base/Text.h"
#include "cam/Words.h"

namespace grovanta {

namespace {

// The figures of the two starter machines (a user edits them for their own).
constexpr const char* kGrblRouter = "name: Hobby GRBL router\n"
                                    "controller: grbl\n"
                                    "travel: 800 800 100\n";
constexpr const char* kLinuxCncRouter = "name: LinuxCNC router, 4 x 8 ft\n"
                                        "controller: linuxcnc\n"
                                        "travel: 1250 2500 150\n";
constexpr MachineProfileRow kProfiles[] = {{"grbl-router", kGrblRouter}, {"linuxcnc-router", kLinuxCncRouter}};

} // namespace

std::span<const MachineProfileRow> MachineProfiles() { return kProfiles; }

Result<MachineProfile> ParseMachineProfile(const std::string& text)
{
    if (text.size() > 64 * 1024) return Status::Failure("a machine profile is at most 64 KiB");
    MachineProfile m;
    bool named = false, travel = false;
    auto take = [&](int, const std::string& key, const std::string& value) -> Status {
        // Three positive numbers, X Y Z.
        auto three = [&](double (&into)[3]) -> Status {
            std::istringstream in(value);
            for (double& v : into) {
                std::string w;
                char* stop = nullptr;
                if (!(in >> w) || ((v = std::strtod(w.c_str(), &stop)), *stop != 0) || !(v > 0 && v <= 1e7))
                    return Status::Failure(key + " is three positive numbers, X Y Z, not \"" + value + "\"");
            }
            if (std::string rest; in >> rest) return Status::Failure(key + " is three numbers, X Y Z");
            return {};
        };
        if (key == "name") {
            if (value.empty()) return Status::Failure("the name is empty");
            m.Name = value, named = true;
        } else if (key == "controller") {
            m.Controller = value;
        } else if (key == "travel") {
            travel = true;
            return three(m.Travel);
        } else {
            return Status::Failure("\"" + key + "\" is no setting of a machine (known: name, controller, travel)");
        }
        return {};
    };
    if (const Status read = ForEachSetting(text, nullptr, take); !read) return read;
    if (!named) return Status::Failure("the profile has no \"name:\" line");
    if (!travel) return Status::Failure("the profile has no \"travel:\" line: how far the machine moves in X, Y and Z");
    return m;
}

Status CheckTravel(const ProgramExtents& job, double toolRadius, Unit unit, const MachineProfile& machine)
{
    const double mm = unit == Unit::Millimetre ? 1 : 25.4;
    const double span[3] = {(job.X1 - job.X0 + 2 * toolRadius) * mm, (job.Y1 - job.Y0 + 2 * toolRadius) * mm,
                            (job.Z1 - job.Z0) * mm};
    const char axes[] = {'X', 'Y', 'Z'};
    for (int k = 0; k < 3; ++k)
        if (span[k] > machine.Travel[k] * (1 + 1e-9))
            return Status::Failure("the job spans " + words::Number(span[0], 0) + " x " + words::Number(span[1], 0) +
                                   " x " + words::Number(span[2], 0) + " mm (the cutter's reach included), more than the " +
                                   machine.Name + "'s travel of " + words::Short(machine.Travel[0]) + " x " +
                                   words::Short(machine.Travel[1]) + " x " + words::Short(machine.Travel[2]) +
                                   " mm in " + axes[k] + " (--machine)");
    return {};
}

} // namespace grovanta
