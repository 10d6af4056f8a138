#include "model/Entries.h"

#include "base/ExtMath.h"
#include "model/Fields.h"
#include "model/LayoutFile.h"
#include "base/NumberFormat.h"
#include "engine/Report.h"

namespace grovanta {

Entries InitialEntries(char sep)
{
    Entries e;
    for (const Field& f : kFields) {
        if (f.Kind == FieldKind::Switch || f.Kind == FieldKind::Units) {
            e.*f.Flag = f.StartInch != 0;
            continue;
        }
        if (f.Kind == FieldKind::Choice) {
            f.SetChoice(e, int(f.StartInch));
            continue;
        }
        if (f.Kind == FieldKind::Text) {
            e.*f.Text = f.StartText;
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
    ConvertLayout(e, factor);
    for (Outline& o : e.DrawnOutline)
        for (Point2& q : o) q.x = double(q.x * factor), q.y = double(q.y * factor);
}

void ApplyMetricStartup(Entries& e)
{
    if (!e.Millimetres) {
        e.Millimetres = true;
        ConvertLengthEntries(e, true);
    }
    for (const Field* f : MetricStartupFields()) (e.*f->Entry).SetValue(f->StartMM);
}

} // namespace grovanta
