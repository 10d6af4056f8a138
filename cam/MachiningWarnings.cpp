#include <algorithm>
#include <cmath>

#include "Carving.h"
#include "Coverage.h"
#include "NumberFormat.h"
#include "Toolpath.h"

namespace grovanta {

namespace {

std::string Percent(double v)
{
    std::string t;
    AppendDecimal(t, v, 1);
    return t + " %";
}

std::string Length(double v, bool mm)
{
    std::string t;
    AppendDecimal(t, v, mm ? 2 : 3);
    return t + (mm ? " mm" : " in");
}

} // namespace

std::vector<std::string> MachiningWarnings(const Pattern& p, const MachiningSettings& m)
{
    const PanelCoverage covered = CoverageOf(p);
    std::vector<std::vector<GrooveLine>> lines;
    if (m.Strategy == CutStrategy::Carve)
        for (int layer = 0; layer < p.LayerCount; ++layer)
            lines.push_back(CarvingLines(p, layer, m.Profile(), CarvingStep(p)));
    return MachiningWarnings(p, m, covered, lines);
}

std::vector<std::string> MachiningWarnings(const Pattern& p, const MachiningSettings& m, const PanelCoverage& covered,
                                           const std::vector<std::vector<GrooveLine>>& lines)
{
    std::vector<std::string> w;
    const bool mm = p.Millimetres;
    if (p.PanelWidth <= 0 || p.PanelHeight <= 0) return w;

    // How much of the panel stays at its surface: both strategies cut the
    // grooves' whole outline, carving to their profile, pocketing flat.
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

    if (m.Strategy != CutStrategy::Carve) return w;
    double highest = 0, shortfall = 0;
    int wide = 0;
    for (const std::vector<GrooveLine>& layer : lines)
        for (const GrooveLine& line : layer) {
            highest = std::max(highest, 2 * line.Widest);
            if (line.Shortfall > 1e-9) ++wide;
            shortfall = std::max(shortfall, line.Shortfall);
        }
    if (m.Shape == ToolShape::Ball) {
        const double share = 100 * highest / m.ToolDiameter;
        if (share < 50 || share > 90)
            w.push_back("the highest groove (" + Length(highest, mm) + ") is " + Percent(share) +
                        " of the ball's diameter; 50-90 % carve as the pattern is drawn");
    }
    if (wide > 0)
        w.push_back(std::to_string(wide) + " grooves are wider than the " +
                    (m.Shape == ToolShape::VBit ? std::string("V-bit's cutting diameter: it would have to go deeper than "
                                                              "its cutting length")
                                                : std::string("ball: it would have to go deeper than its radius")) +
                    "; they are carved as wide as it reaches, up to " + Length(shortfall, mm) + " short on each side");
    if (double(p.BorderX) < m.ToolDiameter)
        w.push_back("the X borders (" + Length(double(p.BorderX), mm) + ") are narrower than the cutter (" +
                    Length(m.ToolDiameter, mm) + "): the grooves have no room to run off the panel");
    return w;
}

} // namespace grovanta
