#include <algorithm>
#include <cmath>

#include "cam/Carving.h"
#include "cam/Coverage.h"
#include "cam/CutStrategy.h"
#include "cam/Words.h"
#include "base/NumberFormat.h"
#include "cam/Relief.h"
#include "cam/Toolpath.h"

namespace grovanta {

namespace {

using words::Length;
using words::Number;
using words::Percent;

} // namespace

std::vector<std::string> MachiningWarnings(const Pattern& p, const MachiningSettings& m)
{
    const bool lined = StrategyOf(m.Strategy).Input == StrategyInput::Lines;
    const PanelCoverage covered = lined ? PanelCoverage{} : CoverageOf(p);
    std::vector<std::vector<GrooveLine>> lines;
    double uncut = 0;
    if (lined)
        for (int layer = 0; layer < p.LayerCount; ++layer) {
            double reach = 0;
            lines.push_back(CarvingLines(p, layer, m, CarvingStep(p), 0, &reach));
            uncut = std::max(uncut, reach);
        }
    return MachiningWarnings(p, m, covered, lines, uncut);
}

std::vector<std::string> MachiningWarnings(const Pattern& p, const MachiningSettings& m, const PanelCoverage& covered,
                                           const std::vector<std::vector<GrooveLine>>& lines, double uncutReach)
{
    std::vector<std::string> w;
    const UnitFacts& unit = p.Facts();
    if (p.PanelWidth <= 0 || p.PanelHeight <= 0) return w;
    const CutStrategyRow& strategy = StrategyOf(m.Strategy);
    strategy.SurfaceWarnings(w, p, m, covered);
    if (const StockCheck stock = CheckStock(p, m); !stock.Warning.empty()) w.push_back(stock.Warning);
    if (strategy.CutWarnings != nullptr) strategy.CutWarnings(w, p, m, lines, uncutReach);

    const ChipLoad chip = ChipLoadOf(m, p.Units);
    if (chip.PerTooth > 0 && (chip.PerTooth < chip.Low || chip.PerTooth > chip.High)) {
        const int dec = unit.CommentDecimals;
        w.push_back("the chip load is " + Number(chip.PerTooth, dec) + " " + unit.Symbol + " per tooth (feed / (rpm x " +
                    std::to_string(m.Flutes) + (m.Flutes == 1 ? " flute" : " flutes") + ")), " +
                    (chip.PerTooth < chip.Low ? "below" : "above") + " the " + Number(chip.Low, dec) + "-" +
                    Number(chip.High, dec) + " " + unit.Symbol + " that suits wood for a " +
                    Length(m.ToolDiameter, unit) + " cutter: " +
                    (chip.PerTooth < chip.Low ? "the edge rubs and burns; feed faster or turn slower"
                                              : "the cutter is overloaded; feed slower or turn faster"));
    }
    return w;
}

std::vector<std::string> UnitSlips(Unit unit, double panelWidth, double panelHeight, const MachiningSettings& m)
{
    std::vector<std::string> w;
    auto size = [](double a, double b, double scale, int decimals, const char* symbol) {
        return Number(a * scale, decimals) + " x " + Number(b * scale, decimals) + symbol;
    };
    if (unit == Unit::Inch) {
        if (panelWidth > 120 || panelHeight > 120)
            w.push_back(size(panelWidth, panelHeight, 1, 0, " in") + " is " +
                        size(panelWidth, panelHeight, 0.0254, 1, " m"));
        if (m.ToolDiameter > 4)
            w.push_back("a tool of " + Number(m.ToolDiameter, 3) + " in is " + Number(m.ToolDiameter * 25.4, 0) +
                        " mm across");
        if (m.Feed > 1000)
            w.push_back("a feed of " + Number(m.Feed, 0) + " in/min is " + Number(m.Feed * 0.0254, 1) + " m/min");
    } else {
        if (panelWidth < 25.4 && panelHeight < 25.4)
            w.push_back(size(panelWidth, panelHeight, 1, 3, " mm") + " is " +
                        size(panelWidth, panelHeight, 1 / 25.4, 3, " in"));
        if (m.ToolDiameter < 1)
            w.push_back("a tool of " + Number(m.ToolDiameter, 3) + " mm is " + Number(m.ToolDiameter / 25.4, 4) +
                        " in across");
        if (m.Feed < 100)
            w.push_back("a feed of " + Number(m.Feed, 1) + " mm/min is " + Number(m.Feed / 25.4, 2) + " in/min");
    }
    return w;
}

} // namespace grovanta
