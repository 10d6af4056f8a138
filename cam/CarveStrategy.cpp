// Carving: each groove along its line with a ball-nose or a V-bit, its
// depth giving the groove's width.
#include <algorithm>
#include <cmath>

#include "cam/Carving.h"
#include "cam/CutStrategy.h"
#include "cam/Relief.h"
#include "cam/Toolpath.h"
#include "cam/Words.h"

namespace grovanta::carve {

namespace {

using words::Length;
using words::Number;
using words::Percent;

// A groove's outline's box (empty: x1 < x0).
struct GrooveBox {
    // The box starts inside out, so the first point sets all four sides; a span without points
    // stays that way and must be tested before its sides are subtracted.
    double X0 = 1e300, X1 = -1e300, Y0 = 1e300, Y1 = -1e300;
};
GrooveBox BoxOf(const PatternLayer& l, const GrooveSpan& g)
{
    GrooveBox b;
    for (size_t i = g.Begin; i < g.End; ++i) {
        const double x = double(l.Points[i].x), y = double(l.Points[i].y);
        b.X0 = std::min(b.X0, x), b.X1 = std::max(b.X1, x), b.Y0 = std::min(b.Y0, y), b.Y1 = std::max(b.Y1, y);
    }
    return b;
}

// The deepest a carving of the layer can go, from each groove's height
// alone: at least its program's deepest cut.
double CarvingDepthBound(const Pattern& p, int layer, const ToolProfile& tool)
{
    // A bound because LinesOf never lets a cut's half-width exceed half the outline's extent at
    // its station, and that extent lies within the box. Nothing is traced here, so steep edges,
    // which narrow the real cut, are not seen.
    const PatternLayer& l = p.Layers[layer];
    double deepest = 0;
    for (const GrooveSpan& g : l.Grooves)
        if (const GrooveBox b = BoxOf(l, g); b.Y1 >= b.Y0) deepest = std::max(deepest, tool.DepthFor((b.Y1 - b.Y0) / 2));
    return deepest;
}

} // namespace

Status Check(const MachiningSettings& m)
{
    if (!ShapeOf(m.Shape).Carves)
        return Status::Failure("carving follows each groove's width with the cutter's profile, which needs a ball-nose "
                               "or a V-bit (--tool-shape ball or vbit); an end mill pockets (--strategy pocket)");
    return {};
}

// The layer index and geometry go unused: the lines already hold every station with its depth, and
// PlanCarving cuts them in the order given.
void Plan(Planner& g, ToolpathSummary& s, const Pattern& p, int, const LayerGeometry&,
          const std::vector<GrooveLine>& lines, const MachiningSettings& m)
{
    PlanCarving(g, s, p, m, lines);
}

// An estimate from the boxes alone: each groove's extent along X times its passes, so a groove 10
// long in 3 passes counts 30. Rapids, ramps and the line's own bends across Y are left out, and
// grooves beyond the panel count whole.
double QuickLength(const Pattern& p, const MachiningSettings& m)
{
    const ToolProfile tool = m.Profile();
    double length = 0;
    for (int layer = 0; layer < p.LayerCount; ++layer) {
        const PatternLayer& l = p.Layers[layer];
        for (const GrooveSpan& g : l.Grooves) {
            const GrooveBox b = BoxOf(l, g);
            // An empty box would add a length of about -2e300 and swamp the sum.
            if (b.X1 < b.X0) continue;
            // The deepest the groove can ask for: its whole height as one cut.
            const double deepest = tool.DepthFor((b.Y1 - b.Y0) / 2);
            const double passes = PassCount(deepest, m.StepDown);
            length += (b.X1 - b.X0) * passes;
        }
    }
    return length;
}

// Works in two stages, since tracing the lines costs far more than reading heights. With
// `exactFrom` 0.5, a bound of 0.4 is returned as it is, perhaps deeper than the real cut; a bound
// of 0.6 has the lines traced, which may then give 0.45. A result above `exactFrom` is therefore
// always a traced one.
double DeepestCut(const Pattern& p, const MachiningSettings& m, int layer, double exactFrom)
{
    // (The grooves' lines only where their heights alone could come near
    // the limit.)
    const ToolProfile tool = m.Profile();
    double deepest = CarvingDepthBound(p, layer, tool);
    if (deepest <= exactFrom) return deepest;
    // The bound has to go before the traced depths are gathered, or the maximum would keep it.
    // Stations hold Z downwards as negative, hence the sign; with no line reaching the panel the
    // result stays 0.
    deepest = 0;
    for (const GrooveLine& line : CarvingLines(p, layer, tool, CarvingStep(p)))
        for (const CarveStation& s : line.Stations) deepest = std::max(deepest, -s.Z);
    return deepest;
}

void ToolComments(std::vector<std::string>& lines, const Pattern& p, const MachiningSettings& m, int)
{
    const char* unit = p.Facts().Symbol;
    const int dec = p.Facts().CommentDecimals;
    // Lines run along the page's X; an upright texture is drawn turned, so on the panel that
    // direction is Y.
    lines.push_back(std::string("carving each groove along ") + (m.Upright ? "Y" : "X") + ": tool " +
                    ShapeOf(m.Shape).Describe(m.Tool(), p.Facts(), dec));
    lines.push_back("depth following each groove's height, the cut as wide as the groove" +
                    (m.MaxDepth > 0 ? ", at most " + Number(m.MaxDepth, dec) + " " + unit : std::string()) +
                    ", in steps of at most " + Number(m.StepDown, dec) + " " + unit + ", Z 0 at the panel top");
}

void SurfaceWarnings(std::vector<std::string>& w, const Pattern& p, const MachiningSettings& m, const PanelCoverage&)
{
    // The shares are fractions, made percentages only for the text. A share of exactly kFlatShare
    // gives no warning.
    if (const FlatFloor flat = FlatFloorOf(p, m); flat.Share > kFlatShare)
        w.push_back(Percent(100 * flat.Share) + " of the carved panel lies within " + Percent(100 * kFlatBand) +
                    " of the deepest cut (" + Length(flat.Deepest, p.Facts()) +
                    "): a flat floor, the texture is lost; a larger maximum depth or a tool whose profile follows "
                    "the grooves keeps it");
}

// Widths, shortfalls and depth limits come from the traced lines, but grooves too narrow to cut
// are counted from the pattern: KeepPanelLines drops a line whose cut has no width, so the lines
// cannot be relied on to show them.
void CutWarnings(std::vector<std::string>& w, const Pattern& p, const MachiningSettings& m,
                 const std::vector<std::vector<GrooveLine>>& lines, double uncutReach)
{
    const UnitFacts& unit = p.Facts();
    double highest = 0, shortfall = 0, held = 0;
    int wide = 0, limited = 0;
    for (const std::vector<GrooveLine>& layer : lines)
        for (const GrooveLine& line : layer) {
            // Widest is a half-width, the largest circle's radius before the tool limits it, so it
            // is doubled to compare with a diameter. The 1e-9 thresholds keep rounding residue
            // from counting as a shortfall.
            highest = std::max(highest, 2 * line.Widest);
            if (line.Shortfall > 1e-9) ++wide;
            if (line.Held > 1e-9) ++limited;
            shortfall = std::max(shortfall, line.Shortfall);
            held = std::max(held, line.Held);
        }
    // Grooves as narrow as the tool's tip: its profile cuts nothing there.
    const ToolProfile tool = m.Profile();
    int grooves = 0, uncut = 0;
    for (int layer = 0; layer < p.LayerCount; ++layer) {
        const PatternLayer& l = p.Layers[layer];
        for (const GrooveSpan& g : l.Grooves) {
            const GrooveBox b = BoxOf(l, g);
            if (b.Y1 <= b.Y0) continue; // (a groove of no height is none)
            ++grooves;
            // Judged at half the box's height, the widest the groove could ask for: one counted
            // here gets no depth anywhere along its line.
            if (tool.DepthFor((b.Y1 - b.Y0) / 2) <= 0) ++uncut;
        }
    }
    if (uncut > 0) {
        const std::string tip = "as narrow as the tool's tip (" + Length(2 * tool.TipRadius, unit) + ") or narrower";
        w.push_back(uncut == grooves ? "none of the " + std::to_string(grooves) + " grooves is cut: each is " + tip +
                                           "; a V-bit with a smaller tip cuts them"
                                     : std::to_string(uncut) + " of the " + std::to_string(grooves) +
                                           (uncut == 1 ? " grooves is " : " grooves are ") + tip +
                                           ", not cut; a V-bit with a smaller tip cuts them");
    }
    const ToolShapeRow& shape = ShapeOf(m.Shape);
    // A SuitedHigh of 0 switches this advice off for the shape, and without lines there is no
    // height to compare. A highest groove of 0.3 under a 0.5 tool is 60 %, tested against the
    // shape's two limits, both of which still pass.
    if (shape.SuitedHigh > 0 && highest > 0) {
        const double share = 100 * highest / m.ToolDiameter;
        if (share < shape.SuitedLow || share > shape.SuitedHigh)
            w.push_back("the highest groove (" + Length(highest, unit) + ") is " + Percent(share) + " of the " +
                        std::string(shape.Noun) + "'s diameter; " + Number(shape.SuitedLow, 0) + "-" +
                        Number(shape.SuitedHigh, 0) + " % carve as the pattern is drawn");
    }
    if (wide > 0)
        w.push_back(std::to_string(wide) + (wide == 1 ? " groove is" : " grooves are") + " wider than the " +
                    shape.TooWide + "; carved as wide as it reaches, up to " + Length(shortfall, unit) +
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
                    (m.Upright ? "left or right side" : "top or bottom") + " reach up to " + Length(uncutReach, unit) +
                    " into the panel, where they are not cut: no room to run off; " + (m.Upright ? "X" : "Y") +
                    " borders of " + Length(needed, unit) + " or more (" + (m.Upright ? "--border-x" : "--border-y") +
                    ") give it");
    }
}

// Takes the full height and halves it, as DepthFor expects a half-width; the same bound as
// CarvingDepthBound, for when only the highest groove's height is at hand.
double DeepestOfDesign(double highestGroove, const MachiningSettings& m)
{
    return m.Profile().DepthFor(highestGroove / 2);
}

std::string Caption(const MachiningSettings& m, const UnitFacts& u)
{
    return "Carved with a " + ShapeOf(m.Shape).Name(m.Tool(), u, u.MessageDecimals);
}

} // namespace grovanta::carve
