#include "DesignParameters.h"

#include "ExtMath.h"
#include "NumberFormat.h"

namespace {

FloatEntry MakeEntry(const char* format, float min, float max, float initial, char sep)
{
    FloatEntry f;
    f.DecimalSeparator = sep;
    f.SetFormatStr(format);
    f.MinValue = min;
    f.MaxValue = max;
    f.Increment = 1;
    f.SetValue(initial);
    return f;
}

} // namespace

Entries InitialEntries(char sep)
{
    Entries e;
    e.PanelXCtl = MakeEntry("%.3f", 1, 3000, 24, sep);
    e.PanelYCtl = MakeEntry("%.3f", 1, 3000, 24, sep);
    e.LR_BorderCtl = MakeEntry("%.3f", 0.5f, 1000, 1, sep);
    e.TB_BorderCtl = MakeEntry("%.3f", 0.5f, 1000, 1, sep);
    e.GrooveSetsCtl = MakeEntry("%.0f", 1, 200, 24, sep);
    e.MinCycleLengthCtl = MakeEntry("%.1f", 1, 3000, 4, sep);
    e.MaxCycleLengthCtl = MakeEntry("%.1f", 1, 3000, 8, sep);
    e.MinGrooveHeightCtl = MakeEntry("%.3f", 0.1f, 100, 0.35f, sep);
    e.MaxGrooveHeightCtl = MakeEntry("%.3f", 0.1f, 100, 0.8f, sep);
    e.WobblesPerLineCtl = MakeEntry("%.0f", -20, 20, 0, sep);
    e.WobbleAmpCtl = MakeEntry("%.0f", 0, 100, 0, sep);
    e.CycleWidthFactorCtl = MakeEntry("%.0f", 0, 100, 20, sep);
    e.CycleAmpFactorCtl = MakeEntry("%.0f", 0, 100, 20, sep);
    e.GrooveOffsetFactorCtl = MakeEntry("%.0f", 0, 100, 20, sep);
    e.SeedCtl = MakeEntry("%.0f", 100, 10000, 200, sep);
    return e;
}

const std::array<FloatEntry Entries::*, 8> kLengthEntries = {
    &Entries::PanelXCtl,         &Entries::PanelYCtl,         &Entries::LR_BorderCtl,       &Entries::TB_BorderCtl,
    &Entries::MinCycleLengthCtl, &Entries::MaxCycleLengthCtl, &Entries::MinGrooveHeightCtl, &Entries::MaxGrooveHeightCtl};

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

    p.CycleWidthFactor = static_cast<long double>(e.CycleWidthFactorCtl.IntValue()) / 100;
    p.CycleHeightFactor = static_cast<long double>(e.CycleAmpFactorCtl.IntValue()) / 100;
    p.GrooveOffsetFactor = static_cast<long double>(e.GrooveOffsetFactorCtl.IntValue()) / 100;

    p.WobbleAmpPercent = e.WobbleAmpCtl.Value();
    p.WobbleAmplitude = p.WobbleAmpPercent / 100 * static_cast<long double>(p.MaxGrooveHeight);
    p.WobblesPerLine = e.WobblesPerLineCtl.IntValue();
    p.ProgressiveWobbleShift = e.LinearWobbleShiftCtl;
    p.Seed = e.SeedCtl.IntValue();
    return p;
}

std::string SpacingCaption(const DesignParameters& p, char sep)
{
    return "Groove Spacing : " + FormatFixed(p.GrooveSpacing, 3, 4, sep) + " " + p.UnitName;
}

bool ScaleSpinValue(FloatEntry& entry, long double factor)
{
    const long double product = static_cast<long double>(entry.Value()) * factor;
    return entry.SetValue(static_cast<float>(product));
}

void ConvertLengthEntries(Entries& e, bool millimetres)
{
    const long double factor = millimetres ? kMMPerInch : kInchPerMM;
    for (FloatEntry Entries::*entry : kLengthEntries) ScaleSpinValue(e.*entry, factor);
}

const MetricStartValue kMetricStartup[9] = {
    {&Entries::PanelXCtl, 500},         {&Entries::PanelYCtl, 500},          {&Entries::LR_BorderCtl, 20},
    {&Entries::TB_BorderCtl, 20},       {&Entries::MinCycleLengthCtl, 100},  {&Entries::MaxCycleLengthCtl, 200},
    {&Entries::MinGrooveHeightCtl, 10}, {&Entries::MaxGrooveHeightCtl, 20}, {&Entries::GrooveSetsCtl, 22},
};

void ApplyMetricStartup(Entries& e)
{
    if (!e.UseMMCtl) {
        e.UseMMCtl = true;
        ConvertLengthEntries(e, true);
    }
    for (const MetricStartValue& m : kMetricStartup) (e.*m.entry).SetValue(m.value);
}
