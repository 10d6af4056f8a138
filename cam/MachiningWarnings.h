#pragma once
// What a machinist should know before cutting: the stock's thickness, the
// chip load, the warnings measured on what the programs will do, and sizes
// that look typed in the other unit.
#include <string>
#include <vector>

#include "base/Status.h"
#include "cam/MachiningSettings.h"
#include "engine/Pattern.h"

namespace grovanta {

// The deepest cut of each layer's program (carving: its grooves' deepest
// station, at most the maximum depth; pocketing: the layer's depth).
struct DeepestCuts {
    double Layer[Pattern::kLayers] = {};
};
// Programs whose deepest cut reaches the stock's thickness are refused;
// leaving less than a quarter of it is a warning. Each names the layer
// and the depth.
struct StockCheck {
    Status Refusal;
    std::string Warning; // empty: none
};
StockCheck CheckStock(const Pattern& p, const MachiningSettings& m);

// Chip load per tooth: feed / (rpm x flutes), and the range that suits
// wood for the cutter's diameter (in the design's unit).
struct ChipLoad {
    double PerTooth = 0, Low = 0, High = 0;
};
ChipLoad ChipLoadOf(const MachiningSettings& m, Unit unit);
// "chip load 0.0104 in per tooth (250.0 in/min at 12000 rpm, 2 flutes; 0.0100-0.0200 in suits wood for this cutter)"
std::string ChipLoadLine(const MachiningSettings& m, Unit unit);

// What a machinist should know before cutting the pattern with these
// settings, each measured on what the programs will do: a panel milled
// flat (pocketing: less than 10 % left at its surface; carving: most of the
// carved relief within a hair of its deepest cut), a ball-nose for which
// the grooves are too low or too high (50-90 % of its diameter carve as
// drawn), grooves wider than the cutter reaches or held at the maximum
// depth, grooves that reach into the panel but are not cut for want of Y
// border, less than a quarter of the stock left, a chip load outside what
// suits wood.
std::vector<std::string> MachiningWarnings(const Pattern& p, const MachiningSettings& m);

// Sizes that are implausible in the design's unit and plausible in the
// other (an inch panel over 120 in, a tool over 4 in, a feed over 1000
// in/min; a millimetre panel under 25.4 mm both ways, a tool under 1 mm, a
// feed under 100 mm/min), each with the other reading: "400 x 700 in is
// 10.2 x 17.8 m" (a front adds how to change the unit).
std::vector<std::string> UnitSlips(Unit unit, double panelWidth, double panelHeight, const MachiningSettings& m);

} // namespace grovanta
