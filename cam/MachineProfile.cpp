#include "cam/MachineProfile.h"

#include <cstdlib>
#include <iterator>
#include <sstream>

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

std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

} // namespace

std::span<const MachineProfileRow> MachineProfiles() { return kProfiles; }

Result<MachineProfile> ParseMachineProfile(const std::string& text)
{
    if (text.size() > 64 * 1024) return Status::Failure("a machine profile is at most 64 KiB");
    MachineProfile m;
    bool named = false, travel = false;
    int number = 0;
    for (size_t from = 0; from < text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        const std::string line = Trimmed(text.substr(from, end - from));
        from = end + 1;
        ++number;
        auto fail = [&](const std::string& why) { return Status::Failure("line " + std::to_string(number) + ": " + why); };
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return fail("not \"setting: value\"");
        const std::string key = Trimmed(line.substr(0, colon)), value = Trimmed(line.substr(colon + 1));
        // Three positive numbers, X Y Z.
        auto three = [&](double (&into)[3]) -> Status {
            std::istringstream in(value);
            for (double& v : into) {
                std::string w;
                char* stop = nullptr;
                if (!(in >> w) || ((v = std::strtod(w.c_str(), &stop)), *stop != 0) || !(v > 0 && v <= 1e7))
                    return fail(key + " is three positive numbers, X Y Z, not \"" + value + "\"");
            }
            if (std::string rest; in >> rest) return fail(key + " is three numbers, X Y Z");
            return {};
        };
        Status ok;
        if (key == "name") {
            if (value.empty()) return fail("the name is empty");
            m.Name = value, named = true;
        } else if (key == "controller") {
            m.Controller = value;
        } else if (key == "travel") {
            ok = three(m.Travel), travel = true;
        } else {
            return fail("\"" + key + "\" is no setting of a machine (known: name, controller, travel)");
        }
        if (!ok) return ok;
    }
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
