// Machine-true times: the estimate a program's last comment gives with a
// machine profile, against a second planner of the tests' own reading the
// program as rs274 does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/ReferencePlanner.h"
#include "tests/Rs274.h"
#include "tests/TestUtil.h"

namespace fs = std::filesystem;

namespace {

// "12 min 19 s" or "1 h 3 min" as minutes (-1: no such time).
double MinutesOf(const std::string& text)
{
    int a = 0, b = 0;
    char unit[8] = {};
    if (std::sscanf(text.c_str(), "%d h %d min", &a, &b) == 2) return a * 60 + b;
    if (std::sscanf(text.c_str(), "%d min %d %7s", &a, &b, unit) == 3 && std::string(unit) == "s") return a + b / 60.0;
    return -1;
}

struct Said {
    double Feeds = -1, Machine = -1;
};
// The two times of a program's closing "estimated ..." comment.
Said EstimateOf(const std::string& program)
{
    Said said;
    const size_t at = program.rfind("(estimated ");
    if (at == std::string::npos) return said;
    const std::string line = program.substr(at, program.find('\n', at) - at);
    const size_t about = line.find(", about "), feeds = line.find(" at the feeds, "),
                 with = line.find(" with the machine's accelerations");
    if (about == std::string::npos || feeds == std::string::npos || with == std::string::npos) return said;
    said.Feeds = MinutesOf(line.substr(about + 8, feeds - about - 8));
    said.Machine = MinutesOf(line.substr(feeds + 15, with - feeds - 15));
    return said;
}

const testutil::ReferenceMachine kGrbl{{8000, 8000, 1000}, {500, 500, 100}, false, 0.01, 0.002, 0};
const testutil::ReferenceMachine kLinuxCnc{{15000, 15000, 5000}, {1500, 1500, 800}, true, 0, 0, 0};

} // namespace

// The estimate of the inch and metric start designs and of a pocketing
// job, on either starter machine, within 5 % of the second planner's; and
// above length over feed wherever the machine's accelerations cost time.
TEST(MachineTime, TheEstimateAgreesWithAnIndependentPlannerOnTheProgramAsWritten)
{
    const struct {
        const char* name;
        const char* options;
        const char* machine;
        bool inch;
        double tool;
        const testutil::ReferenceMachine* reference;
    } cases[] = {
        {"inch-grbl", "", "grbl-router", true, 1, &kGrbl},
        {"mm-grbl", "--mm", "grbl-router", false, 25, &kGrbl},
        {"pocket-grbl", "--strategy pocket --tool-shape flat --tool-diameter 0.25", "grbl-router", true, 0.25, &kGrbl},
        {"inch-linuxcnc", "", "linuxcnc-router", true, 1, &kLinuxCnc},
        {"pocket-linuxcnc-mm", "--mm --strategy pocket --tool-shape flat --tool-diameter 6", "linuxcnc-router", false, 6,
         &kLinuxCnc},
    };
    testutil::TempDir dir("grovanta_machine_time");
    for (const auto& c : cases) {
        const fs::path out = dir.path / c.name;
        const testutil::ProcessResult r = testutil::RunCli(std::string(c.options) + " --machine " + c.machine +
                                                               " --formats gcode --basename T --out '" + out.string() + "'",
                                                           dir.path);
        ASSERT_EQ(r.code, 0) << c.name << "\n" << r.err;
        const fs::path program = out / "T_L1.nc";
        const Said said = EstimateOf(testutil::ReadFile(program));
        ASSERT_GT(said.Machine, 0) << c.name << ": no machine time in the program's estimate";
        std::string failure;
        const std::string canon = testutil::Rs274Canon(program, c.tool, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        testutil::ReferenceMachine machine = *c.reference;
        // (LinuxCNC's post blends within the arc tolerance: 0.0004 in, 0.01 mm.)
        if (machine.Blend) machine.BlendTolerance = c.inch ? 0.0004 * 25.4 : 0.01;
        const double reference = testutil::ReferenceMinutes(canon, c.inch, machine);
        std::printf("%s: length over feed %.2f min, estimate %.2f min, second planner %.2f min (%.3fx feeds, %.3f of "
                    "the planner's)\n",
                    c.name, said.Feeds, said.Machine, reference, said.Machine / said.Feeds, said.Machine / reference);
        EXPECT_NEAR(said.Machine / reference, 1, 0.05) << c.name;
        EXPECT_GT(said.Machine, said.Feeds * 1.01) << c.name;
    }
}
