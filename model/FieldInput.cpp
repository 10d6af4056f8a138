#include "model/FieldInput.h"

#include <cmath>
#include <optional>

#include "model/Fields.h"

namespace grovanta {

namespace {

// A number typed with the entry's separator, or with a point (then shown
// with the separator).
std::optional<long double> ConvertTyped(std::string& text, char sep)
{
    auto converted = FloatEntry::Convert(text, sep);
    if (!converted && sep != '.' && text.find(sep) == std::string::npos) {
        for (char& c : text)
            if (c == '.') c = sep;
        converted = FloatEntry::Convert(text, sep);
    }
    return converted;
}

// Whether the number's digits (before its exponent) are not all zeros:
// such a number taken as 0 was rounded to it (1e-46 is no float).
bool NonZeroMantissa(const std::string& text)
{
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

} // namespace

EnteredNumber EnterNumber(FloatEntry& field, const std::string& text)
{
    EnteredNumber r;
    const char sep = field.DecimalSeparator;
    std::string t = text;
    const auto converted = ConvertTyped(t, sep);
    if (!converted) {
        // A number too large for the field's float is clamped like any
        // other outside its range.
        const auto any = FloatEntry::ConvertAnySize(t, sep);
        if (!any || std::isnan(*any) || field.MinValue == field.MaxValue) return r;
        field.SetValue(*any > 0 ? field.MaxValue : field.MinValue);
        r.Ok = r.Clamped = true;
        return r;
    }
    r.Ok = true;
    const float typed = static_cast<float>(*converted);
    field.Text = t;
    field.SetValue(field.Value()); // as when the focus leaves the field
    r.Clamped = field.MinValue != field.MaxValue && (typed < field.MinValue || typed > field.MaxValue);
    r.Rounded = !r.Clamped && (field.Value() != typed || (field.Value() == 0 && NonZeroMantissa(t)));
    return r;
}

FieldInput EnterNumberText(FloatEntry& entry, const std::string& text, bool strict)
{
    FieldInput r;
    if (strict) {
        std::string t = text;
        const auto exact = ConvertTyped(t, entry.DecimalSeparator);
        if (!exact) {
            r.Refused = FloatEntry::ConvertAnySize(t, entry.DecimalSeparator) ? Refusal::OutsideRange
                                                                               : Refusal::NotANumber;
            return r;
        }
        if (*exact < entry.MinValue || *exact > entry.MaxValue) {
            r.Refused = Refusal::OutsideRange;
            return r;
        }
    }
    const EnteredNumber n = EnterNumber(entry, text);
    if (!n.Ok) r.Refused = Refusal::NotANumber;
    r.Clamped = n.Clamped;
    r.Rounded = n.Rounded;
    return r;
}

FieldInput EnterField(const Field& f, const std::string& text, Entries& e)
{
    FieldInput r;
    switch (f.Kind) {
    case FieldKind::Number: return EnterNumberText(e.*f.Entry, text, f.Strict);
    case FieldKind::Switch:
        if (!ParseSwitch(text, e.*f.Flag)) r.Refused = Refusal::NotASwitch;
        return r;
    case FieldKind::Choice:
        if (const int i = f.ChoiceIndex(text); i >= 0) f.SetChoice(e, i);
        else r.Refused = Refusal::NotAChoice;
        return r;
    case FieldKind::Text:
        if (f.Check != nullptr) r.Reason = f.Check(text);
        if (!r.Reason) r.Refused = Refusal::Unacceptable;
        else e.*f.Text = text;
        return r;
    case FieldKind::Units: break;
    }
    // (The unit switch converts every length: it is switched, never entered.)
    r.Refused = Refusal::Unacceptable;
    r.Reason = Status::Failure("the unit is switched, not entered");
    return r;
}

} // namespace grovanta
