/*
 * Puts the parameters of a draw into words, as a list of lines. ParameterReport builds the list
 * from top to bottom, taking its labels from one table indexed by ReportLine and its switch values
 * from ReportChecked. The height warnings have their own function, so they can be had without the
 * report, which places them among the groove lines. The label, unit line and switch wording are
 * likewise open to other code, so a change of text here also reaches whoever compares against it.
 */
#include "engine/Report.h"

#include <iterator>

#include "base/NumberFormat.h"

namespace grovanta {

namespace {

// Indexed by the value of ReportLine, so the entries must stand in the order of the enum. The
// spaces and the colon at the end belong to the label; the value is appended directly.
constexpr const char* kLabels[] = {
    "Random Seed : ",
    "   Panel Width, Height : ",
    "   L/R and T/B Borders : ",
    "   Groove Sets : ",
    "   Three Layers is ",
    "   Minimum & Maximum Groove Height : ",
    "   Minimum & Maximum Cycle Widths : ",
    "   Wobble Amplitude : ",
    "   Wobbles per Line : ",
    "   Progressive Wobble Shift is ",
    "   Left / Right Symmetric is ",
    "   Top Bottom Symmetric is ",
    "   Variable Heights is ",
    "   Evolutionary is ",
    "   Cycle Width : ",
    "   Cycle Height : ",
    "   Groove X Offset : ",
    "   Grooves Run : ",
};
// Catches a label added or dropped without its enum value, as long as Upright stays the last one.
// It compares counts only: two entries in the wrong order still compile.
static_assert(std::size(kLabels) == size_t(ReportLine::Upright) + 1);

} // namespace

const char* ReportLabel(ReportLine line) { return kLabels[size_t(line)]; }

std::string PanelUnitsLine(Unit unit) { return "Panel Parameters < all in " + std::string(FactsOf(unit).Name) + " >"; }

// A const pointer at namespace scope would be private to this source file; the extern declaration
// in the header is what makes it visible to others.
const char* const kUprightWords = "Along Y";

const char* ReportChecked(bool on) { return on ? "CHECKED" : "UN-CHECKED"; }

// Both tests are strict, so a height exactly on the limit gives no warning. They are independent:
// with a spacing of 1, heights of 0.5 and 4 give both lines, the minimum first.
std::vector<std::string> GrooveHeightWarnings(const DesignParameters& p)
{
    std::vector<std::string> w;
    if (p.MinGrooveHeight < p.GrooveSpacing)
        w.push_back(" **** PROBABLE PROBLEM *** Minimum Groove Height is LESS than Groove Space");
    // Multiplied in long double, so that the limit is not rounded to double before the comparison.
    if (static_cast<long double>(p.MaxGrooveHeight) > 3 * static_cast<long double>(p.GrooveSpacing))
        w.push_back(" **** PROBABLE PROBLEM *** Maximum Groove Height is GREATER than 3x Groove Space");
    return w;
}

std::vector<std::string> ParameterReport(const DesignParameters& p, char sep)
{
    // Lengths share this format of three decimals with the caller's decimal separator.
    auto f3 = [&](long double v) { return FormatFixed(v, 3, 0, sep); };
    auto label = [](ReportLine line) { return std::string(ReportLabel(line)); };
    auto checked = [&](ReportLine line, bool on) { return label(line) + ReportChecked(on); };
    const std::string unit = FactsOf(p.Units).Name;
    std::vector<std::string> r;
    r.reserve(29);
    r.push_back(label(ReportLine::Seed) + FormatInt(p.Seed));
    r.push_back(" ");
    r.push_back(PanelUnitsLine(p.Units));
    // An upright texture is drawn on the panel turned a quarter: its panel
    // and borders as it hangs, as its fields give them, and said to be upright.
    const bool up = p.Upright;
    // With a stored width of 20 and height of 30, an upright report gives 30 first and then 20.
    // Only the printed order changes; p keeps the turned values that the draw uses. The borders
    // below must be exchanged in the same way to match.
    r.push_back(label(ReportLine::PanelSize) + f3(up ? p.PanelHeight : p.PanelWidth) + "  " +
                f3(up ? p.PanelWidth : p.PanelHeight) + " ");
    r.push_back(label(ReportLine::Borders) + f3(up ? p.BorderY : p.BorderX) + "  " + f3(up ? p.BorderX : p.BorderY) +
                " ");
    r.push_back(label(ReportLine::GrooveSets) + FormatInt(p.GrooveSets) + " <this gives Groove Space = " +
                FormatFixed(p.GrooveSpacing, 3, 4, sep) + " " + unit + ">");
    r.push_back(checked(ReportLine::ThreeLayers, p.ThreeLayers));
    // Written only for an upright texture, so without this line the panel and borders are in their
    // stored order.
    if (up) r.push_back(label(ReportLine::Upright) + std::string(kUprightWords));
    r.push_back(" ");
    r.push_back("Groove Parameters < all in " + unit + " >");
    r.push_back(label(ReportLine::GrooveHeights) + f3(p.MinGrooveHeight) + "  " + f3(p.MaxGrooveHeight));
    r.push_back(label(ReportLine::CycleWidths) + f3(p.MinCycleWidth) + "   " + f3(p.MaxCycleWidth));
    // The warnings follow the groove measures they refer to, ahead of the blank line that closes
    // the section. They shift all later lines down, so a line is better found by its label than by
    // its position.
    for (std::string& w : GrooveHeightWarnings(p)) r.push_back(std::move(w));
    r.push_back(" ");
    r.push_back("Wobble Controls");
    // Printed without decimals, so a fractional percentage does not show in full.
    r.push_back(label(ReportLine::WobbleAmplitude) + FormatFixed(p.WobbleAmpPercent, 0, 0, sep) +
                " % of Maximum Groove Height");
    r.push_back(label(ReportLine::WobblesPerLine) + FormatFixed(p.WobblesPerLine, 0, 0, sep) + " ");
    r.push_back(checked(ReportLine::ProgressiveWobbleShift, p.ProgressiveWobbleShift));
    r.push_back(" ");
    r.push_back("Groove Shape Controls");
    r.push_back(checked(ReportLine::LeftRightSymmetric, p.SymmetricLeftRight));
    r.push_back(checked(ReportLine::TopBottomSymmetric, p.SymmetricTopBottom));
    r.push_back(checked(ReportLine::VariableHeights, p.VariableHeights));
    r.push_back(checked(ReportLine::Evolutionary, p.Evolutionary));
    r.push_back(" ");
    r.push_back(label(ReportLine::CycleWidth) + FormatInt(p.CycleWidthPercent) + " %");
    r.push_back(label(ReportLine::CycleHeight) + FormatInt(p.CycleHeightPercent) + " %");
    r.push_back(label(ReportLine::GrooveXOffset) + FormatInt(p.GrooveOffsetPercent) + " %");
    r.push_back(" ");
    return r;
}

std::vector<std::string> NotesText()
{
    // Fixed text that depends on no parameter, one entry per line; the empty strings separate the
    // groups of notes.
    return {
        "Parameter Notes",
        " [these lines will be over-written when Layers are redrawn, so read them now]",
        std::string(94, '-'),
        "1) Maximum Height should be ~50-90% of the cutter diameter",
        "2) Calculated value of Groove Spacing should be less than Minimum Height",
        "3) Read manual for constraints on Maximum Height",
        "4) Min and Max Cycle Widths should be less than 50% of the Panel Width",
        "",
        "5) Borders should be 1-2x the cutter diameter",
        "6) Symmetric Top/Bottom Edges allow straight-line CNC motion parallel to X",
        "",
        "7) Cycle Width is the % of the Mean Cycle Width",
        "8) Cycle Height is the % of the (Max-Min) Heights",
        "9) Groove X Offset is the % of the Mean Cycle Width",
        "",
        "10) Different Seeds produce different patterns, reproducibly",
        "11) Evolutionary Pattern causes 'mutation' of each groove to produce next groove down",
        "12) Save All Files will erase existing files without warning",
    };
}

} // namespace grovanta
