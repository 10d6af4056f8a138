#include "Entries.h"

#include "ExtMath.h"
#include "Fields.h"
#include "NumberFormat.h"
#include "Report.h"

Entries InitialEntries(char sep)
{
    Entries e;
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Number) {
            e.*f.Flag = f.StartInch != 0;
            continue;
        }
        FloatEntry& entry = e.*f.Entry;
        entry.DecimalSeparator = sep;
        entry.SetFormatStr(f.Format);
        entry.MinValue = f.Min;
        entry.MaxValue = f.Max;
        entry.Increment = 1;
        entry.SetValue(f.StartInch);
    }
    return e;
}

DesignParameters ReadParameters(const Entries& e)
{
    DesignParameters p;
    if (e.UseMMCtl) {
        p.PointsPerUnit = kPointsPerMM;
        p.PixelsPerUnit = kPixelsPerMM;
        p.UnitName = "mm";
    } else {
        p.PointsPerUnit = 72;
        p.PixelsPerUnit = 100;
        p.UnitName = "inch";
    }
    p.PanelWidth = e.PanelXCtl.Value();
    p.PanelHeight = e.PanelYCtl.Value();
    p.BorderX = e.LR_BorderCtl.Value();
    p.BorderY = e.TB_BorderCtl.Value();

    float a = e.MinGrooveHeightCtl.Value();
    float b = e.MaxGrooveHeightCtl.Value();
    p.MinGrooveHeight = a < b ? a : b;
    p.MaxGrooveHeight = a > b ? a : b;
    a = e.MinCycleLengthCtl.Value();
    b = e.MaxCycleLengthCtl.Value();
    p.MinCycleWidth = a < b ? a : b;
    p.MaxCycleWidth = a > b ? a : b;
    p.MeanCycleWidth = static_cast<double>(
        (static_cast<long double>(p.MinCycleWidth) + static_cast<long double>(p.MaxCycleWidth)) / 2);

    p.ThreeLayers = e.Use3layersCtl;
    p.GrooveSets = e.GrooveSetsCtl.IntValue();
    const long double perSet = p.ThreeLayers ? 3 : 2;
    p.GrooveSpacing = static_cast<double>(static_cast<long double>(p.PanelHeight) /
                                          (static_cast<long double>(p.GrooveSets) * perSet));

    p.SymmetricTopBottom = e.TB_SymmetricCtl;
    p.SymmetricLeftRight = e.LR_SymmetricCtl;
    p.VariableHeights = e.VariableheightsCtl;
    p.Evolutionary = e.EvolutionCtl;

    p.CycleWidthPercent = e.CycleWidthFactorCtl.IntValue();
    p.CycleHeightPercent = e.CycleAmpFactorCtl.IntValue();
    p.GrooveOffsetPercent = e.GrooveOffsetFactorCtl.IntValue();
    p.CycleWidthFactor = static_cast<long double>(p.CycleWidthPercent) / 100;
    p.CycleHeightFactor = static_cast<long double>(p.CycleHeightPercent) / 100;
    p.GrooveOffsetFactor = static_cast<long double>(p.GrooveOffsetPercent) / 100;

    p.WobbleAmpPercent = e.WobbleAmpCtl.Value();
    p.WobbleAmplitude = p.WobbleAmpPercent / 100 * static_cast<long double>(p.MaxGrooveHeight);
    p.WobblesPerLine = e.WobblesPerLineCtl.IntValue();
    p.ProgressiveWobbleShift = e.LinearWobbleShiftCtl;
    p.Seed = e.SeedCtl.IntValue();
    return p;
}

bool ScaleSpinValue(FloatEntry& entry, long double factor)
{
    const long double product = static_cast<long double>(entry.Value()) * factor;
    return entry.SetValue(static_cast<float>(product));
}

long double UnitSwitchFactor(bool millimetres) { return millimetres ? kMMPerInch : kInchPerMM; }

void ConvertLengthEntries(Entries& e, bool millimetres)
{
    const long double factor = UnitSwitchFactor(millimetres);
    for (const Field* f : LengthFields()) ScaleSpinValue(e.*f->Entry, factor);
}

void ApplyMetricStartup(Entries& e)
{
    if (!e.UseMMCtl) {
        e.UseMMCtl = true;
        ConvertLengthEntries(e, true);
    }
    for (const Field* f : MetricStartupFields()) (e.*f->Entry).SetValue(f->StartMM);
}

DesignParameters WaveGen(Drawing& d, const Entries& e, char sep)
{
    const DesignParameters p = ReadParameters(e);
    d.Report = ParameterReport(p, sep);
    DrawLayers(d, p);
    return p;
}

std::string EquivalentCommandLine(const Entries& e, const FileSetOptions& files)
{
    std::string line = "grovanta-cli";
    if (e.UseMMCtl) line += " --mm";
    for (const Field& f : kFields) {
        if (f.Kind == FieldKind::Number) line += " --" + std::string(f.Key) + " " + (e.*f.Entry).Text;
        if (f.Kind == FieldKind::Switch) line += " --" + std::string(f.Key) + (e.*f.Flag ? " yes" : " no");
    }
    std::string formats;
    for (auto [on, name] : {std::pair{files.Eps, "eps"}, {files.Bmp, "bmp"}, {files.Svg, "svg"}, {files.Dxf, "dxf"},
                            {files.Gcode, "gcode"}})
        if (on) formats += (formats.empty() ? "" : ",") + std::string(name);
    if (!formats.empty()) line += " --formats " + formats;
    line += std::string(" --merge ") + (files.Geometry.Merge ? "yes" : "no");
    line += std::string(" --trim ") + TrimModeName(files.Geometry.Trim);
    if (files.Geometry.Trim == TrimMode::Material)
        line += " --overcut " + FormatFixed(files.Geometry.Overcut, 3, 0, e.SeedCtl.DecimalSeparator);
    return line;
}

std::vector<std::string> DesignDescription(const Entries& e, const std::vector<std::string>& report,
                                           const FileSetOptions& files)
{
    std::vector<std::string> lines = report;
    lines.push_back("Made with: " + EquivalentCommandLine(e, files));
    return lines;
}

MachiningSettings MachiningOf(const Entries& e)
{
    MachiningSettings m;
    m.ToolDiameter = e.ToolDiameterCtl.Value();
    m.StepoverPercent = e.StepoverCtl.Value();
    const FloatEntry* layers[3] = {&e.DepthL1Ctl, &e.DepthL2Ctl, &e.DepthL3Ctl};
    for (int k = 0; k < 3; ++k) m.Depth[k] = layers[k]->Value() > 0 ? layers[k]->Value() : e.DepthCtl.Value();
    m.StepDown = e.StepDownCtl.Value();
    m.Feed = e.FeedCtl.Value();
    m.Plunge = e.PlungeCtl.Value();
    m.Spindle = e.SpindleCtl.Value();
    m.SafeHeight = e.SafeHeightCtl.Value();
    return m;
}
