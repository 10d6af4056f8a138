#include "model/Translate.h"

#include "base/ExtMath.h"
#include "base/NumberFormat.h"
#include "engine/Report.h"
#include "model/Fields.h"
#include "model/LayoutFile.h"

namespace grovanta {

DesignParameters ReadParameters(const Entries& e)
{
    const ExtendedPrecision full; // the derived values are extended
    DesignParameters p;
    p.Units = UnitOf(e.Millimetres);
    p.PointsPerUnit = FactsOf(p.Units).PointsPerUnit;
    p.PixelsPerUnit = FactsOf(p.Units).PixelsPerUnit;
    p.PanelWidth = e.PanelWidth.Value();
    p.PanelHeight = e.PanelHeight.Value();
    p.BorderX = e.BorderX.Value();
    p.BorderY = e.BorderY.Value();
    // Grooves along the panel's Y: the pattern is drawn for the panel turned
    // a quarter, its X the panel's Y.
    if (e.Orientation == GrooveDirection::AlongY) {
        std::swap(p.PanelWidth, p.PanelHeight);
        std::swap(p.BorderX, p.BorderY);
        p.Upright = true;
    }

    float a = e.MinHeight.Value();
    float b = e.MaxHeight.Value();
    p.MinGrooveHeight = a < b ? a : b;
    p.MaxGrooveHeight = a > b ? a : b;
    a = e.MinCycleWidth.Value();
    b = e.MaxCycleWidth.Value();
    p.MinCycleWidth = a < b ? a : b;
    p.MaxCycleWidth = a > b ? a : b;
    p.MeanCycleWidth = static_cast<double>(
        (static_cast<long double>(p.MinCycleWidth) + static_cast<long double>(p.MaxCycleWidth)) / 2);

    p.ThreeLayers = e.ThreeLayers;
    p.GrooveSets = e.GrooveSets.IntValue();
    const long double perSet = p.ThreeLayers ? 3 : 2;
    p.GrooveSpacing = static_cast<double>(static_cast<long double>(p.PanelHeight) /
                                          (static_cast<long double>(p.GrooveSets) * perSet));

    p.SymmetricTopBottom = e.SymmetricTopBottom;
    p.SymmetricLeftRight = e.SymmetricLeftRight;
    p.VariableHeights = e.VariableHeights;
    p.Evolutionary = e.Evolutionary;

    p.CycleWidthPercent = e.CycleWidth.IntValue();
    p.CycleHeightPercent = e.CycleHeight.IntValue();
    p.GrooveOffsetPercent = e.GrooveXOffset.IntValue();
    p.CycleWidthFactor = static_cast<long double>(p.CycleWidthPercent) / 100;
    p.CycleHeightFactor = static_cast<long double>(p.CycleHeightPercent) / 100;
    p.GrooveOffsetFactor = static_cast<long double>(p.GrooveOffsetPercent) / 100;

    p.WobbleAmpPercent = e.WobbleAmplitude.Value();
    p.WobbleAmplitude = p.WobbleAmpPercent / 100 * static_cast<long double>(p.MaxGrooveHeight);
    p.WobblesPerLine = e.WobblesPerLine.IntValue();
    p.ProgressiveWobbleShift = e.ProgressiveWobbleShift;
    p.Seed = e.Seed.IntValue();
    return p;
}

DesignParameters DrawDesign(Drawing& d, const Entries& e, char sep)
{
    const DesignParameters p = ReadParameters(e);
    d.Report = ParameterReport(p, sep);
    DrawLayers(d, p);
    return p;
}

std::string EquivalentCommandLine(const Entries& e, const FormatSet& formats)
{
    std::string line = "grovanta-cli";
    if (e.Millimetres) line += " --mm";
    auto add = [&](const Field& f) {
        if (f.Applies != nullptr && !f.Applies(e)) return;
        if (f.QuietAtStart && f.Kind == FieldKind::Choice && f.ChoiceOf(e) == int(f.StartInch)) return;
        if (f.QuietAtStart && f.Kind == FieldKind::Number &&
            (e.*f.Entry).Value() == (e.Millimetres ? f.StartMM : f.StartInch))
            return;
        switch (f.Kind) {
        case FieldKind::Number: line += " --" + std::string(f.Key) + " " + (e.*f.Entry).Text; break;
        case FieldKind::Switch: line += " --" + std::string(f.Key) + (e.*f.Flag ? " yes" : " no"); break;
        case FieldKind::Choice: line += " --" + std::string(f.Key) + " " + f.ChoiceKey(f.ChoiceOf(e)); break;
        case FieldKind::Units:
        case FieldKind::Text: break; // the unit leads the line; the base name names files, not the design
        }
    };
    for (const Field& f : kFields)
        if (!f.Output) add(f);
    const std::string keys = FormatKeys(formats);
    if (!keys.empty()) line += " --formats " + keys;
    for (const Field& f : kFields)
        if (f.Output) add(f);
    return line;
}

std::vector<std::string> DesignDescription(const Entries& e, const std::vector<std::string>& report,
                                           const FormatSet& formats)
{
    std::vector<std::string> lines = report;
    lines.push_back("Made with: " + EquivalentCommandLine(e, formats));
    if (!e.PanelLayout.Empty()) lines.push_back(LayoutDescription(e.PanelLayout));
    return lines;
}

GeometryOptions GeometryOf(const Entries& e)
{
    GeometryOptions g;
    g.Merge = e.Merge;
    g.Trim = e.Trim;
    g.Overcut = e.Overcut.Value();
    return g;
}

FileSetOptions SaveOptionsOf(const Entries& e, const FormatSet& formats)
{
    FileSetOptions o;
    o.Formats = formats;
    o.Geometry = GeometryOf(e);
    o.Machining = MachiningOf(e);
    o.Seed = e.Seed.IntValue();
    return o;
}

MachiningSettings MachiningOf(const Entries& e)
{
    MachiningSettings m;
    for (const Field& f : kFields)
        if (f.Setting != nullptr) m.*f.Setting = (e.*f.Entry).Value();
    // The settings that are not numbers taken as they are.
    m.Strategy = e.Strategy;
    m.Shape = e.ToolShape;
    const FloatEntry* layers[3] = {&e.DepthL1, &e.DepthL2, &e.DepthL3};
    for (int k = 0; k < 3; ++k) m.Depth[k] = layers[k]->Value() > 0 ? layers[k]->Value() : e.Depth.Value();
    m.Flutes = e.Flutes.IntValue();
    m.Conventional = e.CutDirection == CutDirection::Conventional;
    m.Origin = e.Origin;
    m.Dialect = e.Dialect;
    m.Order = e.LayerOrder;
    m.Programs = e.Program;
    m.SolidInMillimetres = e.SolidUnit == SolidUnit::Millimetres;
    m.Upright = e.Orientation == GrooveDirection::AlongY;
    m.Outline.Shape = e.Outline;
    m.Outline.CornerRadius = e.CornerRadius.Value();
    m.Outline.ArchRise = e.ArchRise.Value();
    m.Outline.ArchInset = e.ArchInset.Value();
    m.Outline.Shoulder = e.CathedralShoulder.Value();
    m.Outline.FrameWidth = e.FrameWidth.Value();
    m.Outline.RunOut = e.RunOut.Value();
    m.Outline.Drawn = e.DrawnOutline;
    return m;
}

} // namespace grovanta
