#include "engine/Report.h"

#include "base/NumberFormat.h"

namespace grovanta {

std::vector<std::string> ParameterReport(const DesignParameters& p, char sep)
{
    auto f3 = [&](long double v) { return FormatFixed(v, 3, 0, sep); };
    auto checked = [](bool b) { return std::string(b ? "CHECKED" : "UN-CHECKED"); };
    std::vector<std::string> r;
    r.reserve(29);
    r.push_back("Random Seed : " + FormatInt(p.Seed));
    r.push_back(" ");
    r.push_back("Panel Parameters < all in " + std::string(FactsOf(p.Units).Name) + " >");
    r.push_back("   Panel Width, Height : " + f3(p.PanelWidth) + "  " + f3(p.PanelHeight) + " ");
    r.push_back("   L/R and T/B Borders : " + f3(p.BorderX) + "  " + f3(p.BorderY) + " ");
    r.push_back("   Groove Sets : " + FormatInt(p.GrooveSets) + " <this gives Groove Space = " +
                FormatFixed(p.GrooveSpacing, 3, 4, sep) + " " + FactsOf(p.Units).Name + ">");
    r.push_back("   Three Layers is " + checked(p.ThreeLayers));
    r.push_back(" ");
    r.push_back("Groove Parameters < all in " + std::string(FactsOf(p.Units).Name) + " >");
    r.push_back("   Minimum & Maximum Groove Height : " + f3(p.MinGrooveHeight) + "  " + f3(p.MaxGrooveHeight));
    r.push_back("   Minimum & Maximum Cycle Widths : " + f3(p.MinCycleWidth) + "   " + f3(p.MaxCycleWidth));
    if (p.MinGrooveHeight < p.GrooveSpacing)
        r.push_back(" **** PROBABLE PROBLEM *** Minimum Groove Height is LESS than Groove Space");
    if (static_cast<long double>(p.MaxGrooveHeight) > 3 * static_cast<long double>(p.GrooveSpacing))
        r.push_back(" **** PROBABLE PROBLEM *** Maximum Groove Height is GREATER than 3x Groove Space");
    r.push_back(" ");
    r.push_back("Wobble Controls");
    r.push_back("   Wobble Amplitude : " + FormatFixed(p.WobbleAmpPercent, 0, 0, sep) + " % of Maximum Groove Height");
    r.push_back("   Wobbles per Line : " + FormatFixed(p.WobblesPerLine, 0, 0, sep) + " ");
    r.push_back("   Progressive Wobble Shift is " + checked(p.ProgressiveWobbleShift));
    r.push_back(" ");
    r.push_back("Groove Shape Controls");
    r.push_back("   Left / Right Symmetric is " + checked(p.SymmetricLeftRight));
    r.push_back("   Top Bottom Symmetric is " + checked(p.SymmetricTopBottom));
    r.push_back("   Variable Heights is " + checked(p.VariableHeights));
    r.push_back("   Evolutionary is " + checked(p.Evolutionary));
    r.push_back(" ");
    r.push_back("   Cycle Width : " + FormatInt(p.CycleWidthPercent) + " %");
    r.push_back("   Cycle Height : " + FormatInt(p.CycleHeightPercent) + " %");
    r.push_back("   Groove X Offset : " + FormatInt(p.GrooveOffsetPercent) + " %");
    r.push_back(" ");
    return r;
}

std::vector<std::string> NotesText()
{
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
