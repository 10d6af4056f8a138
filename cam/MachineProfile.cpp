/*
 * Turns a machine profile's text into a MachineProfile and checks a job's size against the
 * machine's travel. ForEachSetting hands the settings to the lambda `take`, which sorts them by
 * key, fills the profile `m` and notes which required settings it has seen; the checks for missing
 * settings follow once the text has been read. Two starter profiles are kept as text in the same
 * form. CheckTravel works on the finished profile, so it can rely on three positive travels and a
 * non-empty name for its message.
 */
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
                                    "travel: 800 800 100\n"
                                    "rate: 8000 8000 1000\n"
                                    "acceleration: 500 500 100\n"
                                    "corners: junction-deviation 0.01\n"
                                    "arc-chords: 0.002\n";
// There is no "arc-chords" line and no figure after "blend", so a profile read from this text
// keeps the struct's defaults for both, 0.002 and 0.01 mm.
constexpr const char* kLinuxCncRouter = "name: LinuxCNC router, 4 x 8 ft\n"
                                        "controller: linuxcnc\n"
                                        "travel: 1250 2500 150\n"
                                        "rate: 15000 15000 5000\n"
                                        "acceleration: 1500 1500 800\n"
                                        "corners: blend\n";
constexpr MachineProfileRow kProfiles[] = {{"grbl-router", kGrblRouter}, {"linuxcnc-router", kLinuxCncRouter}};

} // namespace

// The span views a constant table that lives as long as the program, so a caller may keep it.
std::span<const MachineProfileRow> MachineProfiles() { return kProfiles; }

Result<MachineProfile> ParseMachineProfile(const std::string& text)
{
    if (text.size() > 64 * 1024) return Status::Failure("a machine profile is at most 64 KiB");
    MachineProfile m;
    // Flags rather than the values themselves, so that a setting left out can be told from one
    // given.
    bool named = false, travel = false, rate = false, acceleration = false;
    auto take = [&](int, const std::string& key, const std::string& value) -> Status {
        // Three positive numbers, X Y Z.
        auto three = [&](double (&into)[3]) -> Status {
            std::istringstream in(value);
            for (double& v : into) {
                std::string w;
                char* stop = nullptr;
                // strtod stops at the first character that is no part of a number, so "800mm" is
                // refused by the test on `*stop`. The range is written as a negated "and" so that
                // NaN, for which both comparisons are false, is refused too.
                if (!(in >> w) || ((v = std::strtod(w.c_str(), &stop)), *stop != 0) || !(v > 0 && v <= 1e7))
                    return Status::Failure(key + " is three positive numbers, X Y Z, not \"" + value + "\"");
            }
            // A fourth word is refused instead of being ignored.
            if (std::string rest; in >> rest) return Status::Failure(key + " is three numbers, X Y Z");
            return {};
        };
        // One positive number of at most `most`.
        auto one = [&](const std::string& number, double most, double& into) -> Status {
            char* stop = nullptr;
            into = std::strtod(number.c_str(), &stop);
            if (number.empty() || *stop != 0 || !(into > 0 && into <= most))
                return Status::Failure(key + " is a positive number of at most " + words::Short(most) + " mm, not \"" +
                                       number + "\"");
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
        } else if (key == "rate") {
            rate = true;
            return three(m.Rate);
        } else if (key == "acceleration") {
            acceleration = true;
            return three(m.Acceleration);
        } else if (key == "corners") {
            const std::string rule = "junction-deviation";
            if (value == "blend") {
                m.Corners = CornerRule::Blend;
            } else if (value.compare(0, rule.size(), rule) == 0) {
                m.Corners = CornerRule::JunctionDeviation;
                // What follows the rule's 18 letters is the distance: "junction-deviation 0.01"
                // leaves " 0.01", trimmed to "0.01". The bare word leaves an empty string, which
                // `one` refuses.
                return one(Trimmed(value.substr(rule.size())), 10, m.JunctionDeviation);
            } else {
                return Status::Failure("corners is \"junction-deviation MM\" or \"blend\", not \"" + value + "\"");
            }
        } else if (key == "arc-chords") {
            return one(value, 10, m.ArcChords);
        } else {
            // A misspelt key is refused, since otherwise its setting would quietly keep the
            // default.
            return Status::Failure("\"" + key +
                                   "\" is no setting of a machine (known: name, controller, travel, rate, "
                                   "acceleration, corners, arc-chords)");
        }
        return {};
    };
    if (const Status read = ForEachSetting(text, nullptr, take); !read) return read;
    if (!named) return Status::Failure("the profile has no \"name:\" line");
    if (!travel) return Status::Failure("the profile has no \"travel:\" line: how far the machine moves in X, Y and Z");
    // Both or neither. Moves() looks at X alone in each triple, which is enough because `three`
    // accepts no zero for Y or Z.
    if (rate != acceleration)
        return Status::Failure(std::string("the profile has a \"") + (rate ? "rate" : "acceleration") +
                               ":\" line but no \"" + (rate ? "acceleration" : "rate") +
                               ":\" line: a machine-true time needs both");
    return m;
}

Status CheckTravel(const ProgramExtents& job, double toolRadius, Unit unit, const MachineProfile& machine)
{
    const double mm = unit == Unit::Millimetre ? 1 : 25.4;
    // The extents are those of the tool's centre, so X and Y grow by a radius on both sides; Z
    // does not. In inches, X from 0 to 30 with a radius of 0.125 spans 30.25 x 25.4 = 768.35 mm,
    // within a travel of 800, while X up to 32 spans 819.15 mm and is refused.
    const double span[3] = {(job.X1 - job.X0 + 2 * toolRadius) * mm, (job.Y1 - job.Y0 + 2 * toolRadius) * mm,
                            (job.Z1 - job.Z0) * mm};
    const char axes[] = {'X', 'Y', 'Z'};
    // Sizes are compared, not positions. The tiny relative slack lets a job exactly as large as
    // the travel pass despite rounding, and the first axis that is too long, in the order X, Y, Z,
    // is the one named.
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
