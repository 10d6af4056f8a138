#pragma once
// The LinuxCNC interpreter (rs274) reading a program: the moves as it
// understands them, for the tests that cut them in a simulation.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestUtil.h"

namespace testutil {

struct InterpretedMove {
    bool feed;
    double x, y, z;
};

// Runs rs274 on the program; the moves as the interpreter reads them.
inline std::vector<InterpretedMove> Interpret(const std::filesystem::path& program, double toolDiameter, bool mm, std::string* failure)
{
    const std::filesystem::path table = program.parent_path() / "tool.tbl";
    char line[128];
    std::snprintf(line, sizeof line, "T1 P1 D%.4f Z0 ;\n", toolDiameter);
    testutil::WriteFile(table, line);
    // In the program's own folder, and with it as home: the interpreter keeps
    // a parameter file in the folder it runs in and maps a tool file it
    // truncates first ($HOME/.tool.mmap). Tests running side by side must
    // share neither: a truncated map under another run is a bus error there.
    const std::string folder = program.parent_path().string();
    const testutil::ProcessResult run = testutil::RunCommand(
        "HOME='" + folder + "' rs274 -t '" + table.string() + "' -g '" + program.string() + "'", program.parent_path());
    const std::string& out = run.out;
    std::vector<InterpretedMove> moves;
    if (run.code != 0) {
        const std::string said = run.out + run.err;
        *failure = "rs274 failed on " + program.string() + ":\n" + said.substr(said.size() > 2000 ? said.size() - 2000 : 0);
        return moves;
    }
    bool units = false;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        if (l.find(mm ? "USE_LENGTH_UNITS(CANON_UNITS_MM)" : "USE_LENGTH_UNITS(CANON_UNITS_INCHES)") != std::string::npos)
            units = true;
        for (auto [name, feed] : {std::pair{"STRAIGHT_TRAVERSE(", false}, {"STRAIGHT_FEED(", true}}) {
            const size_t at = l.find(name);
            if (at == std::string::npos) continue;
            InterpretedMove m{feed, 0, 0, 0};
            std::sscanf(l.c_str() + at + std::strlen(name), "%lf, %lf, %lf", &m.x, &m.y, &m.z);
            moves.push_back(m);
        }
        if (l.find("ARC_FEED") != std::string::npos) *failure = "an arc in " + program.string();
    }
    if (!units) *failure = "the program does not set its unit";
    return moves;
}


} // namespace testutil
