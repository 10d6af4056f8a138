#pragma once
// The LinuxCNC interpreter (rs274) reading a program: the moves as it
// understands them, for the tests that cut them in a simulation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestUtil.h"

namespace testutil {

struct InterpretedMove {
    bool feed;
    double x, y, z;
    double rate = 0; // feed moves: the feed rate in force (per minute)
};

// Runs rs274 on the program with a tool of the diameter: its canonical
// commands as it prints them (empty, and *failure set, where it fails).
inline std::string Rs274Canon(const std::filesystem::path& program, double toolDiameter, std::string* failure)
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
    if (run.code != 0) {
        const std::string said = run.out + run.err;
        *failure = "rs274 failed on " + program.string() + ":\n" + said.substr(said.size() > 2000 ? said.size() - 2000 : 0);
        return {};
    }
    return run.out;
}

// Runs rs274 on the program; the moves as the interpreter reads them.
inline std::vector<InterpretedMove> Interpret(const std::filesystem::path& program, double toolDiameter, bool mm,
                                              std::string* failure, int* arcCount = nullptr, double sagitta = 0)
{
    // Arcs as chords this close to them: a micrometre unless told.
    if (sagitta <= 0) sagitta = mm ? 1e-3 : 4e-5;
    int ignored = 0;
    int* const arcs = arcCount != nullptr ? arcCount : &ignored;
    std::string said;
    const std::string out = Rs274Canon(program, toolDiameter, &said);
    std::vector<InterpretedMove> moves;
    if (!said.empty()) {
        *failure = said;
        return moves;
    }
    bool units = false;
    double rate = 0;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        if (const size_t at = l.find("SET_FEED_RATE("); at != std::string::npos)
            std::sscanf(l.c_str() + at + 14, "%lf", &rate);
        if (l.find(mm ? "USE_LENGTH_UNITS(CANON_UNITS_MM)" : "USE_LENGTH_UNITS(CANON_UNITS_INCHES)") != std::string::npos)
            units = true;
        for (auto [name, feed] : {std::pair{"STRAIGHT_TRAVERSE(", false}, {"STRAIGHT_FEED(", true}}) {
            const size_t at = l.find(name);
            if (at == std::string::npos) continue;
            InterpretedMove m{feed, 0, 0, 0, feed ? rate : 0};
            std::sscanf(l.c_str() + at + std::strlen(name), "%lf, %lf, %lf", &m.x, &m.y, &m.z);
            moves.push_back(m);
        }
        // An arc in the XY plane as chords (of at most half a degree), from
        // the last position.
        if (const size_t at = l.find("ARC_FEED("); at != std::string::npos) {
            double ex = 0, ey = 0, cx = 0, cy = 0, ez = 0;
            int turn = 0;
            if (std::sscanf(l.c_str() + at + 9, "%lf, %lf, %lf, %lf, %d, %lf", &ex, &ey, &cx, &cy, &turn, &ez) != 6 ||
                moves.empty() || (turn != 1 && turn != -1)) {
                *failure = "an arc rs274 reads otherwise than a turn of less than a circle in XY: " + l;
                continue;
            }
            const InterpretedMove from = moves.back();
            const double a0 = std::atan2(from.y - cy, from.x - cx), r = std::hypot(from.x - cx, from.y - cy);
            double a1 = std::atan2(ey - cy, ex - cx);
            const double kTurn = 2 * 3.14159265358979323846;
            if (turn > 0)
                while (a1 <= a0) a1 += kTurn;
            else
                while (a1 >= a0) a1 -= kTurn;
            // A chord's sagitta is about c^2 / 8r.
            const double chord = std::sqrt(8 * sagitta * std::max(r, sagitta));
            const int n = std::max({1, int(std::ceil(std::abs(a1 - a0) / (0.5 * kTurn / 360))),
                                    int(std::ceil(std::abs(a1 - a0) * r / chord))});
            for (int k = 1; k <= n; ++k) {
                const double a = a0 + (a1 - a0) * k / n;
                const double rk = r + (std::hypot(ex - cx, ey - cy) - r) * k / n;
                moves.push_back({true, k == n ? ex : cx + rk * std::cos(a), k == n ? ey : cy + rk * std::sin(a),
                                 from.z + (ez - from.z) * k / n, rate});
            }
            ++*arcs;
        }
    }
    if (!units) *failure = "the program does not set its unit";
    return moves;
}


} // namespace testutil
