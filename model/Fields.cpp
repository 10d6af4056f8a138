#include "model/Fields.h"

#include <cctype>

#include "model/Design.h"
#include "model/Entries.h"
#include "base/NumberFormat.h"

namespace grovanta {

namespace {

Field Number(const char* key, const char* label, const char* format, float min, float max, bool length,
             float inch, float mm, const char* unit, const char* summary, const char* help,
             FloatEntry Entries::*entry)
{
    return {key, label, FieldKind::Number, format, min, max, length, inch, mm, unit, summary, help, entry, nullptr};
}

Field Output(Field f)
{
    f.Output = true;
    return f;
}

Field Switch(const char* key, const char* label, bool start, const char* summary, const char* help,
             bool Entries::*flag, FieldKind kind = FieldKind::Switch)
{
    const float v = start ? 1.0f : 0.0f;
    return {key, label, kind, "", 0, 1, false, v, kind == FieldKind::Units ? 1.0f : v, "", summary, help,
            nullptr, flag};
}

Field Machining(Field f, const char* zeroMeans = nullptr)
{
    f.Machining = true;
    f.ZeroMeans = zeroMeans;
    return f;
}

const char* const kTrimKeys[] = {"page", "material", "none"};
const char* const kOriginKeys[] = {"page", "panel", "panel-centre"};
const char* const kOriginLabels[] = {"Page's lower-left corner", "Panel's lower-left corner", "Panel's centre"};
const char* const kDirectionKeys[] = {"climb", "conventional"};
const char* const kDirectionLabels[] = {"Climb", "Conventional"};
const char* const kDialectKeys[] = {"grbl", "linuxcnc", "mach3", "uccnc"};
const char* const kDialectLabels[] = {"GRBL 1.1", "LinuxCNC", "Mach3", "UCCNC"};
const char* const kOrderKeys[] = {"deepest", "layers"};
const char* const kOrderLabels[] = {"Deepest layer first", "Layer 1, 2, 3"};
const char* const kStrategyKeys[] = {"carve", "pocket"};
const char* const kStrategyLabels[] = {"Carve the grooves", "Pocket the layers"};
const char* const kShapeKeys[] = {"ball", "vbit", "flat"};
const char* const kShapeLabels[] = {"Ball-nose", "V-bit", "End mill"};

Field ChoiceField(const char* key, const char* label, const char* const* keys, const char* const* labels, int count,
                  const char* summary, const char* help, int Entries::*choice, int start = 0)
{
    Field f{key, label, FieldKind::Choice, "", 0, float(count - 1), false, float(start), float(start), "", summary,
            help, nullptr, nullptr};
    f.Choice = choice;
    f.Choices = keys;
    f.ChoiceLabels = labels;
    f.ChoiceCount = count;
    return f;
}
const char* const kTrimLabels[] = {"Trim to page", "To material", "No trim"};

bool TrimsToMaterial(const Entries& e) { return TrimMode(e.Trim) == TrimMode::Material; }

// Settings of one strategy or tool shape alone.
bool Pocketing(const Entries& e) { return e.Strategy == 1; }
bool Carving(const Entries& e) { return e.Strategy == 0; }
bool PocketingThree(const Entries& e) { return Pocketing(e) && e.ThreeLayers; }
bool VBit(const Entries& e) { return e.ToolShape == 1; }

Field Only(Field f, bool (*applies)(const Entries&))
{
    f.Applies = applies;
    return f;
}

const char* const kProgramKeys[] = {"layers", "job"};
const char* const kOrientationKeys[] = {"along-x", "along-y"};
const char* const kOrientationLabels[] = {"Along X", "Along Y"};
const char* const kProgramLabels[] = {"One per layer", "One for the job"};

} // namespace

const std::array<Field, 56> kFields = {
    Number("panel-width", "Panel Width (X)", "%.3f", 1, 3000, true, 24, 500, "", "Panel width (X)",
           "Width of the material along X.", &Entries::PanelWidth),
    Number("panel-height", "Panel Height (Y)", "%.3f", 1, 3000, true, 24, 500, "", "Panel height (Y)",
           "Height of the material along Y; the grooves are stacked along it.", &Entries::PanelHeight),
    Number("border-x", "X Borders", "%.3f", 0.5f, 1000, true, 1, 20, "", "Border left and right",
           "Border left and right of the material; about 1-2x the cutter diameter.", &Entries::BorderX),
    Number("border-y", "Y Borders", "%.3f", 0.5f, 1000, true, 1, 20, "", "Border below and above",
           "Border below and above the material; about 1-2x the cutter diameter.", &Entries::BorderY),
    Number("groove-sets", "Groove Sets", "%.0f", 1, 200, false, 24, 22, "sets",
           "Groove sets (one groove per layer each)",
           "Number of groove sets stacked along Y; a set holds one groove per layer.", &Entries::GrooveSets),
    Number("min-cycle-width", "Min Cycle Width", "%.1f", 1, 3000, true, 4, 100, "", "Minimum cycle width",
           "Narrowest cycle of a groove's wavy profile, along X.", &Entries::MinCycleWidth),
    Number("max-cycle-width", "Max Cycle Width", "%.1f", 1, 3000, true, 8, 200, "", "Maximum cycle width",
           "Widest cycle of a groove's wavy profile, along X; best below half the panel width.",
           &Entries::MaxCycleWidth),
    Number("min-height", "Minimum Height", "%.3f", 0.1f, 100, true, 0.35f, 10, "", "Minimum groove height",
           "Smallest full groove height (upper plus lower edge); best above the groove spacing.",
           &Entries::MinHeight),
    Number("max-height", "Maximum Height", "%.3f", 0.1f, 100, true, 0.8f, 20, "", "Maximum groove height",
           "Largest full groove height; about 50-90 % of the cutter diameter.", &Entries::MaxHeight),
    Number("seed", "Seed", "%.0f", 100, 10000, false, 200, 200, "", "Random seed",
           "Start of the random sequence: equal seeds give equal patterns, other seeds other ones.",
           &Entries::Seed),
    Number("wobbles-per-line", "Wobbles per line", "%.0f", -20, 20, false, 0, 0, "periods",
           "Wobbles per line (signed)",
           "Wobble periods across the panel width; the sign sets the direction, 0 means no wobble.",
           &Entries::WobblesPerLine),
    Number("wobble-amplitude", "Wobble Amplitude", "%.0f", 0, 100, false, 0, 0, "%",
           "Wobble amplitude, % of maximum height", "Wobble amplitude as a percentage of the maximum height.",
           &Entries::WobbleAmplitude),
    Number("cycle-width", "Cycle Width", "%.0f", 0, 100, false, 20, 20, "%", "Cycle width spread, % of mean width",
           "Spread of the cycle widths as a percentage of the mean cycle width.", &Entries::CycleWidth),
    Number("cycle-height", "Cycle Height", "%.0f", 0, 100, false, 20, 20, "%",
           "Cycle height spread, % of height range",
           "Spread of the edge heights as a percentage of the (maximum - minimum) height range.",
           &Entries::CycleHeight),
    Number("groove-x-offset", "Groove X Offset", "%.0f", 0, 100, false, 20, 20, "%",
           "Groove X offset, % of mean width",
           "Spread of each groove's shift along X as a percentage of the mean cycle width.",
           &Entries::GrooveXOffset),
    Switch("three-layers", "Use 3 Layers ( 3 grooves per set )", true, "Three layers (three grooves per set)",
           "Three machining layers, three grooves per set; otherwise two.", &Entries::ThreeLayers),
    Switch("progressive-wobble-shift", "Progressive Wobble Shift", false, "Progressive wobble shift",
           "The wobble phase advances steadily along Y; otherwise it swings with the sine of Y.",
           &Entries::ProgressiveWobbleShift),
    Switch("symmetric-left-right", "Symmetric Left/Right Edges", true, "Symmetric left/right edges",
           "The peak of every cycle lies at mid-cycle.", &Entries::SymmetricLeftRight),
    Switch("variable-heights", "Variable Heights", false, "Variable heights",
           "Edge heights vary at random between the minimum and maximum; otherwise all are the maximum.",
           &Entries::VariableHeights),
    Switch("symmetric-top-bottom", "Symmetric Top/Bottom Edges", true, "Symmetric top/bottom edges",
           "The lower edge mirrors the upper one, which allows straight-line CNC motion parallel to X.",
           &Entries::SymmetricTopBottom),
    Switch("evolutionary", "Evolutionary Pattern", true, "Evolutionary pattern",
           "Each groove's profile is a mutation of the one before; otherwise each is drawn afresh.",
           &Entries::Evolutionary),
    [] {
        Field f = ChoiceField("orientation", "Grooves Run", kOrientationKeys, kOrientationLabels, 2,
                              "Grooves along the panel's X, or along its Y (an upright texture)",
                              "Along X, or along Y for an upright texture: the pattern is drawn for the panel turned "
                              "a quarter and every file for a machine or CAM program is written in the panel's own "
                              "axes.",
                              &Entries::Orientation);
        f.QuietAtStart = true;
        return f;
    }(),
    Switch("mm", "Use millimeter scales", false, "millimetre start-up state (lengths in mm)",
           "Lengths in millimetres; switching converts the length fields.", &Entries::Millimetres,
           FieldKind::Units),
    // Tool paths: start values for carving with a 1 inch (25 mm) ball-nose, so that the start designs' maximum
    // height is 80 % of it; pocketing takes an end mill.
    Machining(ChoiceField("strategy", "Strategy", kStrategyKeys, kStrategyLabels, 2,
                          "G-code: carve each groove along X, or pocket each layer flat",
                          "Carve: the cutter follows each groove, its depth giving the groove's width. Pocket: each "
                          "layer's regions cleared flat to the layer's depth with an end mill.",
                          &Entries::Strategy)),
    Machining(ChoiceField("tool-shape", "Tool Shape", kShapeKeys, kShapeLabels, 3,
                          "G-code: ball-nose, V-bit or end mill",
                          "The cutter's profile: a ball-nose (or core-box) bit or a V-bit carves, an end mill pockets.",
                          &Entries::ToolShape)),
    Machining(Number("tool-diameter", "Tool Diameter", "%.3f", 0.01f, 100, true, 1, 25, "",
                     "G-code: the cutter's diameter",
                     "Diameter of the ball-nose, the V-bit's cutting diameter or the end mill's; a groove wider than "
                     "the cutter reaches is carved as wide as it can, regions narrower than an end mill are not cut.",
                     &Entries::ToolDiameter)),
    Only(Machining(Number("vbit-angle", "V-Bit Angle", "%.0f", 10, 170, false, 90, 90, "degrees",
                          "G-code: the V-bit's included angle",
                          "The angle between the V-bit's cutting edges; a narrower angle cuts deeper for the same width.",
                          &Entries::VbitAngle)),
         VBit),
    Only(Machining(Number("vbit-tip", "V-Bit Tip", "%.3f", 0, 100, true, 0, 0, "",
                          "G-code: width of the V-bit's flat tip",
                          "Width of the flat across the V-bit's tip (0 for a pointed bit).", &Entries::VbitTip)),
         VBit),
    Machining(Number("flutes", "Flutes", "%.0f", 1, 8, false, 2, 2, "flutes", "G-code: the cutter's flutes",
                     "How many cutting edges the tool has; with the feed and the spindle speed it gives the chip "
                     "load per tooth, which the estimates show.",
                     &Entries::Flutes)),
    Only(Machining(Number("stepover", "Stepover", "%.0f", 10, 90, false, 40, 40, "%", "G-code: stepover, % of the diameter",
                     "How far each pocketing pass moves in from the last, as a percentage of the tool diameter.",
                     &Entries::Stepover)),
         Pocketing),
    Only(Machining(Number("depth", "Depth", "%.3f", 0.001f, 100, true, 0.125f, 3, "",
                          "G-code: pocketing: depth of every layer",
                          "Pocketing: how deep the regions of every layer are cleared, below the panel's top.",
                          &Entries::Depth)),
         Pocketing),
    Only(Machining(Number("depth-l1", "Depth Layer 1", "%.3f", 0, 100, true, 0, 0, "",
                          "G-code: pocketing: depth of layer 1 (0: --depth)",
                          "Pocketing: the depth of layer 1 alone; 0 takes the depth of every layer.",
                          &Entries::DepthL1),
                   "the depth of every layer"),
         Pocketing),
    Only(Machining(Number("depth-l2", "Depth Layer 2", "%.3f", 0, 100, true, 0, 0, "",
                          "G-code: pocketing: depth of layer 2 (0: --depth)",
                          "Pocketing: the depth of layer 2 alone; 0 takes the depth of every layer.",
                          &Entries::DepthL2),
                   "the depth of every layer"),
         Pocketing),
    Only(Machining(Number("depth-l3", "Depth Layer 3", "%.3f", 0, 100, true, 0, 0, "",
                          "G-code: pocketing: depth of layer 3 (0: --depth)",
                          "Pocketing: the depth of layer 3 alone; 0 takes the depth of every layer.",
                          &Entries::DepthL3),
                   "the depth of every layer"),
         PocketingThree),
    Only(Machining(Number("max-depth", "Maximum Depth", "%.3f", 0, 100, true, 0, 0, "",
                          "G-code: carving goes no deeper (0: as deep as the profile goes)",
                          "Carving: the deepest the tool goes; where a groove's profile would go deeper, the tool "
                          "stays at this depth and the groove is cut narrower there. 0 follows the profile.",
                          &Entries::MaxDepth),
                   "as deep as the profile goes"),
         Carving),
    Machining(Number("stock-thickness", "Stock Thickness", "%.3f", 0.01f, 1000, true, 0.75f, 19, "",
                     "G-code: thickness of the board",
                     "How thick the board is: a program that would cut this deep is refused, and one that leaves "
                     "less than a quarter of it is warned about.",
                     &Entries::StockThickness)),
    Machining(Number("step-down", "Step-Down", "%.3f", 0.001f, 100, true, 0.06f, 1.5f, "",
                     "G-code: deepest cut of one pass",
                     "The deepest cut of one pass; deeper grooves are reached in several passes.", &Entries::StepDown)),
    Machining(Number("feed", "Feed Rate", "%.1f", 0.1f, 100000, true, 250, 6500, "", "G-code: feed rate per minute",
                     "Cutting feed, in inches or millimetres per minute.", &Entries::Feed)),
    Machining(Number("plunge", "Plunge Rate", "%.1f", 0.1f, 100000, true, 60, 1500, "",
                     "G-code: plunge rate per minute, also the fastest any cut goes down",
                     "Feed of the plunges into the material, in inches or millimetres per minute; no cut goes down "
                     "faster than this.",
                     &Entries::Plunge)),
    Machining(Number("ramp-angle", "Ramp Angle", "%.1f", 0.5f, 90, false, 3, 3, "degrees",
                     "G-code: entries below the surface go down along the path at this angle (90: plunges)",
                     "Where a cut starts below the wood's surface (a pocketing level, a carving pass or a groove "
                     "that begins at the page's edge), the tool goes down along its path at this angle instead of "
                     "plunging; 90 plunges straight down.",
                     &Entries::RampAngle)),
    Only(Machining(ChoiceField("cut-direction", "Cut Direction", kDirectionKeys, kDirectionLabels, 2,
                          "G-code: pocketing climb or conventional milling (the spindle turning clockwise)",
                          "Climb milling leaves the cleaner wall on most machines; conventional suits a machine with "
                          "backlash. The spindle turns clockwise (M3).",
                          &Entries::CutDirection)),
         Pocketing),
    Only(Machining(Number("finish-allowance", "Finish Allowance", "%.3f", 0, 100, true, 0, 0, "",
                     "G-code: pocketing leaves this on the walls for a last pass at full depth (0: none)",
                     "Pocketing leaves this much on each wall and takes it in one last pass around the pocket at "
                     "the full depth; 0 cuts the walls with the roughing passes.",
                     &Entries::FinishAllowance)),
         Pocketing),
    Machining(Number("spindle", "Spindle Speed", "%.0f", 0, 100000, false, 12000, 12000, "rpm",
                     "G-code: spindle speed", "Spindle speed in revolutions per minute; programs need it above 0.",
                     &Entries::Spindle)),
    Machining(Number("spindle-dwell", "Spindle Dwell", "%.1f", 0, 60, false, 2, 2, "s",
                     "G-code: seconds to wait after the spindle starts (G4 P)",
                     "How long the programs wait after starting the spindle, so that it cuts at full speed; 0 "
                     "waits not at all.",
                     &Entries::SpindleDwell)),
    Machining(Number("safe-height", "Safe Height", "%.3f", 0.001f, 1000, true, 0.2f, 5, "",
                     "G-code: height of rapid moves",
                     "Height above the panel's top for moves between regions.", &Entries::SafeHeight)),
    Machining(ChoiceField("origin", "Origin X0 Y0", kOriginKeys, kOriginLabels, 3,
                          "G-code: where X0 Y0 is: the page's or the panel's lower-left corner, or its centre",
                          "Where the programs' X0 Y0 is: zero the machine there (Z0 at the top of the "
                          "stock). The page's corner lies a border outside the panel.",
                          &Entries::Origin, 1)), // the panel's lower-left corner
    Machining(Number("park-x", "Park X", "%.3f", -100000, 100000, true, 0, 0, "",
                     "G-code: X the programs end at, from the origin",
                     "Where the programs take the tool at the end (at the safe height, the spindle stopped), in the "
                     "programs' coordinates.",
                     &Entries::ParkX)),
    Machining(Number("park-y", "Park Y", "%.3f", -100000, 100000, true, 0, 0, "",
                     "G-code: Y the programs end at, from the origin",
                     "Where the programs take the tool at the end (at the safe height, the spindle stopped), in the "
                     "programs' coordinates.",
                     &Entries::ParkY)),
    Machining(ChoiceField("dialect", "Controller", kDialectKeys, kDialectLabels, 4,
                          "G-code: the controller the programs are for",
                          "The programs' start block and words follow this controller: LinuxCNC, Mach3 and UCCNC "
                          "programs first reset the modes a setup may leave on (G40 G49 G54 G80).",
                          &Entries::Dialect)),
    Machining(Number("arc-tolerance", "Arc Tolerance", "%.4f", 0, 1, true, 0.0004f, 0.01f, "",
                     "G-code: straight runs and arcs (G2/G3) fitted within this (0: every segment as planned)",
                     "The programs join straight cuts into longer ones and arcs wherever the path stays within this "
                     "distance of the planned one; 0 writes every planned segment.",
                     &Entries::ArcTolerance)),
    Only(Machining(ChoiceField("layer-order", "Layer Order", kOrderKeys, kOrderLabels, 2,
                               "G-code: pocketing: the order the layers' programs are run in",
                               "Pocketing: each layer's program leaves out what the layers run before it cut as deep or "
                               "deeper, so the programs must run in this order (their first comment says so).",
                               &Entries::LayerOrder)),
         Pocketing),
    Machining(ChoiceField("program", "Programs", kProgramKeys, kProgramLabels, 2,
                          "G-code: one program per layer (NAME_L1.nc ...) or one for the job (NAME_Job.nc)",
                          "One program per layer, or one program that cuts every layer in its run order, each "
                          "layer's part opened by a comment.",
                          &Entries::Program)),
    // The regions of the vector documents and the tool paths, and the files' name.
    Output(Switch("merge", "Merge", true, "SVG/DXF: merge overlapping grooves of a layer",
                  "The grooves of a layer that overlap become one region.", &Entries::Merge)),
    [] {
        Field f{"trim", "Trim", FieldKind::Choice, "", 0, 2, false, 0, 0, "", "SVG/DXF: trim to the page, the panel or not at all",
                "SVG and DXF: cut the grooves off at the page edge, at the panel edge grown by the overcut, or not at all.",
                nullptr, nullptr};
        f.Output = true;
        f.Choice = &Entries::Trim;
        f.Choices = kTrimKeys;
        f.ChoiceLabels = kTrimLabels;
        f.ChoiceCount = 3;
        return f;
    }(),
    [] {
        Field f = Output(Number("overcut", "Overcut", "%.3f", 0, 1000, true, 0, 0, "",
                                "SVG/DXF: grow the panel by this much for --trim material",
                                "Overcut: how far a pocket trimmed to the material reaches past its edge, in the design unit.",
                                &Entries::Overcut));
        f.Strict = true;
        f.Applies = TrimsToMaterial;
        return f;
    }(),
    [] {
        Field f{"basename", "Base Name", FieldKind::Text, "", 0, 0, false, 0, 0, "", "base of the file names",
                "The name every file of the set starts with.", nullptr, nullptr};
        f.Output = true;
        f.Text = &Entries::BaseName;
        f.StartText = "SaveFile";
        f.Check = CheckBaseName;
        return f;
    }(),
};

std::string NotApplying(const Field& f, const Entries& e)
{
    if (f.Applies == Pocketing || (f.Applies == PocketingThree && !Pocketing(e)))
        return "only pocketing uses it (--strategy pocket), and these settings carve";
    if (f.Applies == PocketingThree) return "the design has two layers";
    if (f.Applies == Carving) return "only carving uses it, and these settings pocket";
    if (f.Applies == VBit) return "only a V-bit has it (--tool-shape vbit)";
    if (f.Applies == TrimsToMaterial) return "only --trim material uses it";
    return "these settings do not use it";
}

int Field::ChoiceIndex(std::string_view key) const
{
    for (int i = 0; i < ChoiceCount; ++i)
        if (key == Choices[i]) return i;
    return -1;
}

bool ParseSwitch(std::string v, bool& out)
{
    for (char& c : v) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (v == "true" || v == "yes" || v == "on" || v == "1") {
        out = true;
        return true;
    }
    if (v == "false" || v == "no" || v == "off" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

const Field* FindField(std::string_view key)
{
    for (const Field& f : kFields)
        if (key == f.Key) return &f;
    return nullptr;
}

void CopyField(const Field& f, const Entries& from, Entries& to)
{
    switch (f.Kind) {
    case FieldKind::Number: to.*f.Entry = from.*f.Entry; break;
    case FieldKind::Switch:
    case FieldKind::Units: to.*f.Flag = from.*f.Flag; break;
    case FieldKind::Choice: to.*f.Choice = from.*f.Choice; break;
    case FieldKind::Text: to.*f.Text = from.*f.Text; break;
    }
}

std::string ZeroNote(const Field& f, float value)
{
    return f.ZeroMeans != nullptr && value == 0 ? " (0: " + std::string(f.ZeroMeans) + ")" : "";
}

std::string FieldUnit(const Field& f, bool mm)
{
    if (f.Length) return mm ? "mm" : "inch";
    return f.Unit;
}

bool PerMinute(const Field& f) { return f.Length && (std::string_view(f.Key) == "feed" || std::string_view(f.Key) == "plunge"); }

std::string ShortFieldUnit(const Field& f, bool mm)
{
    if (!f.Length) return f.Unit;
    return std::string(mm ? "mm" : "in") + (PerMinute(f) ? "/min" : "");
}

std::string ShortNumber(float v, char sep)
{
    std::string t = FormatFixed(v, 3, 0, sep);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == sep) t.pop_back();
    return t;
}

std::string FieldTooltip(const Field& f, bool mm, char sep)
{
    std::string t = f.Help;
    if (f.Kind != FieldKind::Number) return t;
    const std::string unit = FieldUnit(f, mm);
    t += " Range " + ShortNumber(f.Min, sep) + " to " + ShortNumber(f.Max, sep);
    if (!unit.empty()) t += " " + unit;
    if (PerMinute(f)) t += " per minute";
    if (f.Length) t += " (the range holds in either unit)";
    return t + ".";
}

std::vector<const Field*> LengthFields()
{
    std::vector<const Field*> v;
    for (const Field& f : kFields)
        if (f.Length) v.push_back(&f);
    return v;
}

std::vector<const Field*> MetricStartupFields()
{
    std::vector<const Field*> v = LengthFields();
    for (const Field& f : kFields)
        if (f.Kind == FieldKind::Number && !f.Length && f.StartMM != f.StartInch) v.push_back(&f);
    return v;
}

} // namespace grovanta
