// Pocketing: each layer's merged, trimmed regions cleared flat with an end
// mill to the layer's depth.
#include <algorithm>

#include "cam/CutStrategy.h"
#include "cam/Pocketing.h"
#include "cam/Words.h"

namespace grovanta::pocket {

using words::Number;
using words::Percent;

Status Check(const MachiningSettings& m)
{
    // The roughing rings keep the allowance off the walls and the one finishing
    // ring takes it: wider than the tool's radius, it leaves a strip between.
    if (m.FinishAllowance > m.ToolDiameter / 2)
        return Status::Failure("the finish allowance (" + words::Short(m.FinishAllowance) +
                               ") is more than the tool's radius (" + words::Short(m.ToolDiameter / 2) +
                               "): the one finishing pass could not take it (--finish-allowance)");
    return {};
}

void Plan(Planner& g, ToolpathSummary& s, const Pattern& p, int layer, const LayerGeometry& regions,
          const std::vector<GrooveLine>&, const MachiningSettings& m)
{
    PlanPocketing(g, s, p, layer, regions, m);
}

double QuickLength(const Pattern& p, const MachiningSettings& m)
{
    const PanelCoverage c = CoverageOf(p);
    const double panel = double(p.PanelWidth) * double(p.PanelHeight);
    const double pitch = std::max(1e-9, m.ToolDiameter * m.StepoverPercent / 100);
    double length = 0;
    for (int layer = 0; layer < p.LayerCount; ++layer) {
        const double levels = PassCount(m.Depth[layer], m.StepDown);
        length += c.Layer[layer] * panel / pitch * levels;
    }
    return length;
}

double DeepestCut(const Pattern& p, const MachiningSettings& m, int layer, double)
{
    return p.Layers[layer].Grooves.empty() ? 0 : m.Depth[layer];
}

void ToolComments(std::vector<std::string>& lines, const Pattern& p, const MachiningSettings& m, int layer)
{
    const char* unit = p.Facts().Symbol;
    const int dec = p.Facts().CommentDecimals;
    const bool job = layer == kAllLayers;
    lines.push_back("tool: " + Number(m.ToolDiameter, dec) + " " + unit + " end mill, stepover " +
                    Number(m.StepoverPercent, 0) + " %");
    std::string depth = "depth " + Number(m.Depth[job ? 0 : layer], dec) + " " + unit;
    if (job) {
        depth = "depths";
        for (int k = 0; k < p.LayerCount; ++k)
            depth += (k ? ", L" : " L") + std::to_string(k + 1) + " " + Number(m.Depth[k], dec) + " " + unit;
    }
    lines.push_back(depth + " in steps of at most " + Number(m.StepDown, dec) + " " + unit + ", Z 0 at the panel top");
}

void SurfaceWarnings(std::vector<std::string>& w, const Pattern& p, const MachiningSettings&,
                     const PanelCoverage& covered)
{
    // Pocketing clears each layer's regions flat: what is left at the
    // surface is what the grooves do not cover.
    for (int layer = 0; layer < p.LayerCount; ++layer) {
        const double left = 100 * (1 - covered.Layer[layer]);
        if (left < 10)
            w.push_back("layer " + std::to_string(layer + 1) + " leaves only " + Percent(std::max(0.0, left)) +
                        " of the panel at its surface: it is milled flat, the texture is lost");
    }
    const double left = 100 * (1 - covered.All);
    if (left < 10)
        w.push_back("the layers together leave only " + Percent(std::max(0.0, left)) +
                    " of the panel at its surface: it is milled flat, the texture is lost");
}

double DeepestOfDesign(double, const MachiningSettings& m)
{
    return *std::max_element(m.Depth, m.Depth + Pattern::kLayers);
}

std::string Caption(const MachiningSettings& m, const UnitFacts& u)
{
    return "Pocketed with a " + Number(m.ToolDiameter, u.MessageDecimals) + " " + u.Symbol + " end mill";
}

} // namespace grovanta::pocket
