#pragma once
#include <functional>
#include <string>
#include <vector>

#include "MachiningGeometry.h"
#include "Pattern.h"

// How the grooves are cut: one end mill, in the design's unit.
struct MachiningSettings {
    double ToolDiameter = 0.25;
    double StepoverPercent = 40; // of the diameter
    double Depth[Pattern::kLayers] = {0.125, 0.125, 0.125};
    double StepDown = 0.0625; // deepest cut of one pass
    double Feed = 40;         // per minute
    double Plunge = 15;       // per minute
    double Spindle = 18000;   // revolutions per minute
    double SafeHeight = 0.2;  // above the panel's top (Z 0)
    // A region with more outline points than this is pocketed in square
    // tiles that overlap by a little more than the tool's radius: the
    // polygon library's offsets grow much faster than linearly with a
    // region's size.
    size_t TilePoints = 20000;
};

// What a layer's program does, for the estimates.
struct ToolpathSummary {
    int Layer = 0;
    int Regions = 0;
    int UncutRegions = 0;     // narrower than the tool: not cut at all
    double UncutArea = 0;     // square units
    double CutLength = 0;     // G1 moves, plunges included
    double RapidLength = 0;   // G0 moves
    double Minutes = 0;       // at the feeds given, rapids at kRapidPerMinute
};

// Rapid moves are counted at this speed (per minute, inch: 200, mm: 5000)
// in the estimates; machines differ.
double RapidRate(bool millimetres);

// The pocketing program of one layer: contour-parallel passes from the
// tool radius inwards by the stepover, cut from the innermost out, in
// step-downs to the layer's depth; regions in nearest-next order, with a
// retract to the safe height between them. Only G0 and G1 moves, fixed
// decimals, ASCII comments (`comments`, one per line, without parentheses).
std::string LayerGcode(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                       const std::vector<std::string>& comments, ToolpathSummary* summary);

// The same program handed to `out` a few megabytes at a time, so that a
// large layer's program is never held whole; false as soon as `out`
// returns false (the rest is not made).
using GcodeSink = std::function<bool(const std::string& text)>;
bool WriteLayerGcode(const Pattern& p, int layer, const LayerGeometry& geometry, const MachiningSettings& m,
                     const std::vector<std::string>& comments, const GcodeSink& out, ToolpathSummary* summary);

// "L1: cutting 1234.5 mm, rapid 456.7 mm, about 12 min 34 s; 2 regions of 0.8 mm2 too narrow for the tool"
std::string SummaryLine(const ToolpathSummary& s, bool millimetres);
