#include <algorithm>
#include <cmath>

#include "cam/Carving.h"
#include "cam/Coverage.h"
#include "base/NumberFormat.h"
#include "cam/Relief.h"
#include "cam/Toolpath.h"

namespace grovanta {

namespace {

std::string Percent(double v)
{
    std::string t;
    AppendDecimal(t, v, 1);
    return t + " %";
}

std::string Length(double v, const UnitFacts& u)
{
    std::string t;
    AppendDecimal(t, v, u.MessageDecimals);
    return t + " " + u.Symbol;
}

std::string Number(double v, int decimals)
{
    std::string t;
    AppendDecimal(t, v, decimals);
    return t;
}

// A carving has lost its texture where most of the carved panel lies within
// a hair of the deepest cut: a flat floor, where a texture has troughs and
// crests. Measured on the relief model of a square of the panel's middle
// (the settings that flatten a carving act everywhere alike): the share of
// its pixels within kFlatBand of the deepest cut.
constexpr double kFlatBand = 0.05;
constexpr double kFlatShare = 0.5;

struct FlatFloor {
    double Share = 0, Deepest = 0;
};

FlatFloor FlatFloorOf(const Pattern& p, const MachiningSettings& m)
{
    FlatFloor f;
    // Half the previews' resolution, at most 300 pixels a side.
    const double ppu = double(p.PreviewPixelsPerUnit) / 2;
    const int side = int(std::min(300.0, std::floor(std::min(p.PanelWidth, p.PanelHeight) * ppu)));
    if (side < 4) return f;
    const double cx = double(p.BorderX) + p.PanelWidth / 2, cy = double(p.PageHeight()) - double(p.BorderY) - p.PanelHeight / 2;
    PixelPart part;
    part.X = int(std::floor(cx * ppu)) - side / 2;
    part.Y = int(std::floor(cy * ppu)) - side / 2;
    part.Width = part.Height = side;
    HeightMap map;
    CarvedPicture(map, p, m, GeometryOptions{}, ppu, nullptr, &part);
    float deepest = 0;
    for (float z : map.Z) deepest = std::min(deepest, z);
    if (deepest >= 0) return f;
    const float floor = float(deepest * (1 - kFlatBand));
    size_t flat = 0;
    for (float z : map.Z) flat += z <= floor;
    f.Share = double(flat) / double(map.Z.size());
    f.Deepest = -deepest;
    return f;
}

} // namespace

std::vector<std::string> MachiningWarnings(const Pattern& p, const MachiningSettings& m)
{
    const PanelCoverage covered = m.Strategy == CutStrategy::Pocket ? CoverageOf(p) : PanelCoverage{};
    std::vector<std::vector<GrooveLine>> lines;
    double uncut = 0;
    if (m.Strategy == CutStrategy::Carve)
        for (int layer = 0; layer < p.LayerCount; ++layer) {
            double reach = 0;
            lines.push_back(CarvingLines(p, layer, m.Profile(), CarvingStep(p), 0, &reach));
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
    const bool carve = m.Strategy == CutStrategy::Carve;

    if (!carve) {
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
    } else if (const FlatFloor flat = FlatFloorOf(p, m); flat.Share > kFlatShare) {
        w.push_back(Percent(100 * flat.Share) + " of the carved panel lies within " + Percent(100 * kFlatBand) +
                    " of the deepest cut (" + Length(flat.Deepest, unit) +
                    "): a flat floor, the texture is lost; a larger maximum depth or a tool whose profile follows "
                    "the grooves keeps it");
    }

    if (const StockCheck stock = CheckStock(p, m); !stock.Warning.empty()) w.push_back(stock.Warning);

    if (carve) {
        double highest = 0, shortfall = 0, held = 0;
        int wide = 0, limited = 0;
        for (const std::vector<GrooveLine>& layer : lines)
            for (const GrooveLine& line : layer) {
                highest = std::max(highest, 2 * line.Widest);
                if (line.Shortfall > 1e-9) ++wide;
                if (line.Held > 1e-9) ++limited;
                shortfall = std::max(shortfall, line.Shortfall);
                held = std::max(held, line.Held);
            }
        if (m.Shape == ToolShape::Ball && highest > 0) {
            const double share = 100 * highest / m.ToolDiameter;
            if (share < 50 || share > 90)
                w.push_back("the highest groove (" + Length(highest, unit) + ") is " + Percent(share) +
                            " of the ball's diameter; 50-90 % carve as the pattern is drawn");
        }
        if (wide > 0)
            w.push_back(std::to_string(wide) + (wide == 1 ? " groove is" : " grooves are") + " wider than the " +
                        (m.Shape == ToolShape::VBit
                             ? std::string("V-bit's cutting diameter: it would have to go deeper than its cutting length")
                             : std::string("ball: it would have to go deeper than its radius")) +
                        "; carved as wide as it reaches, up to " + Length(shortfall, unit) +
                        " short on each side: a wider tool carves them as drawn");
        if (limited > 0)
            w.push_back(std::to_string(limited) + (limited == 1 ? " groove is" : " grooves are") +
                        " held at the maximum depth of " + Length(m.MaxDepth, unit) + " and cut up to " +
                        Length(held, unit) + " narrower on each side than drawn");
        if (uncutReach > 1e-9) {
            // (An upright texture is drawn turned: its page's top and bottom
            // are the panel's sides, its Y borders the panel's X borders.)
            const double needed = double(p.BorderY) + uncutReach;
            w.push_back(std::string("grooves whose middle lies beyond the page's ") +
                        (m.Upright ? "left or right side" : "top or bottom") + " reach up to " +
                        Length(uncutReach, unit) + " into the panel, where they are not cut: no room to run off; " +
                        (m.Upright ? "X" : "Y") + " borders of " + Length(needed, unit) + " or more (" +
                        (m.Upright ? "--border-x" : "--border-y") + ") give it");
        }
    }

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

std::vector<std::string> UnitSlipWarnings(Unit unit, double panelWidth, double panelHeight, const MachiningSettings& m,
                                          const std::string& fix)
{
    std::vector<std::string> w;
    auto size = [](double a, double b, double scale, int decimals, const char* symbol) {
        return Number(a * scale, decimals) + " x " + Number(b * scale, decimals) + symbol;
    };
    if (unit == Unit::Inch) {
        if (panelWidth > 120 || panelHeight > 120)
            w.push_back(size(panelWidth, panelHeight, 1, 0, " in") + " is " +
                        size(panelWidth, panelHeight, 0.0254, 1, " m") + "; " + fix);
        if (m.ToolDiameter > 4)
            w.push_back("a tool of " + Number(m.ToolDiameter, 3) + " in is " + Number(m.ToolDiameter * 25.4, 0) +
                        " mm across; " + fix);
        if (m.Feed > 1000)
            w.push_back("a feed of " + Number(m.Feed, 0) + " in/min is " + Number(m.Feed * 0.0254, 1) + " m/min; " + fix);
    } else {
        if (panelWidth < 25.4 && panelHeight < 25.4)
            w.push_back(size(panelWidth, panelHeight, 1, 3, " mm") + " is " +
                        size(panelWidth, panelHeight, 1 / 25.4, 3, " in") + "; " + fix);
        if (m.ToolDiameter < 1)
            w.push_back("a tool of " + Number(m.ToolDiameter, 3) + " mm is " + Number(m.ToolDiameter / 25.4, 4) +
                        " in across; " + fix);
        if (m.Feed < 100)
            w.push_back("a feed of " + Number(m.Feed, 1) + " mm/min is " + Number(m.Feed / 25.4, 2) + " in/min; " + fix);
    }
    return w;
}

} // namespace grovanta
