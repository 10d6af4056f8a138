// Pocketing: each layer's merged, trimmed regions cleared flat with an end
// mill to the layer's depth.
#include <algorithm>

#include "cam/CutStrategy.h"
#include "cam/Pocketing.h"
#include "cam/Relief.h"
#include "cam/ToolProfile.h"
#include "cam/Words.h"

namespace grovanta::pocket {

using words::Length;
using words::Number;
using words::Percent;

constexpr double kMilledFlat = 0.9;

Status Check(const MachiningSettings& m)
{
    // The regions are cleared flat and their walls cut straight: a rounded
    // or pointed tool would leave neither, so it is not taken for one.
    if (const ToolShapeRow& shape = ShapeOf(m.Shape); shape.Carves)
        return Status::Failure(std::string("pocketing clears each layer flat to straight walls, which needs an end mill "
                                           "(--tool-shape flat); a ") +
                               shape.Noun + " carves the grooves (--strategy carve)");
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

void SurfaceWarnings(std::vector<std::string>& w, const Pattern& p, const MachiningSettings& m,
                     const PanelCoverage& covered)
{
    // Measured on what the programs cut: nothing where the tool fits no
    // region of any layer; milled flat where all but a tenth of the panel's
    // middle square is cleared to the deepest cut (only possible where the
    // grooves cover as much). A pocketed texture is its levels, so layers
    // of different depths over the whole panel keep one: terraces.
    std::vector<LayerGeometry> layers;
    bool cuts = false;
    for (int layer = 0; layer < p.LayerCount; ++layer) {
        layers.push_back(MachinedGeometry(p, layer, GeometryOptions{}, m));
        cuts = cuts || ToolFitsIn(p, layers.back(), m);
    }
    if (!cuts) {
        w.push_back("nothing is cut: every region of every layer is narrower than the " +
                    Length(m.ToolDiameter, p.Facts()) + " end mill; a narrower tool or higher grooves cut them");
        return;
    }
    if (covered.All <= kMilledFlat) return;
    // The square the carving's measure looks at: the panel's middle, at most
    // 300 pixels of half the previews' resolution a side.
    const double side = std::min({double(p.PanelWidth), double(p.PanelHeight), double(600 / p.PreviewPixelsPerUnit)});
    const double cx = double(p.BorderX) + p.PanelWidth / 2, cy = double(p.BorderY) + p.PanelHeight / 2;
    const double box[4] = {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
    if (const ClearedFloor flat = ClearedFloorOf(p, layers, m, box, kFlatBand); flat.Share > kMilledFlat)
        w.push_back(Percent(100 * flat.Share) + " of the pocketed panel lies within " + Percent(100 * kFlatBand) +
                    " of the deepest cut (" + Length(flat.Deepest, p.Facts()) +
                    "): it is milled flat, the texture is lost; fewer groove sets, lower grooves or layers of "
                    "different depths keep it");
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
