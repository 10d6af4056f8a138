/*
 * Keeps a number as the text of its field and converts at each access. A read parses the text as
 * long double, narrows it to float and clamps it; a write clamps, formats and then replaces the
 * text. A value that was set therefore reads back as the display format rounded it, and stepping
 * and integer access go through the same pair.
 */
#include "model/FloatEntry.h"

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "base/Portable.h"

namespace grovanta {

FloatEntry::FloatEntry() { SetFormatStr("%.3f"); }

void FloatEntry::SetFormatStr(const std::string& format)
{
    FFormatStr = format;
    FFormat = ParseRealFormat(format);
    if (!FFormat.valid) FFormat = ParseRealFormat("%.3f"); // one real placeholder is required
}

std::optional<long double> FloatEntry::Convert(const std::string& text, char separator)
{
    const std::optional<long double> v = ConvertAnySize(text, separator);
    // The limit is tested before Value narrows the number to float, because converting one beyond
    // the float range is undefined.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return v;
}

std::optional<long double> FloatEntry::ConvertAnySize(const std::string& text, char separator)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    // The number is rebuilt with a point in place of the separator: with a comma, " -1,5e3 "
    // becomes "-1.5e3".
    std::string normal;
    normal.reserve(n + 1);
    if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    bool digits = false, sep = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            normal += c;
        } else if (c == separator && !sep) {
            sep = true;
            normal += '.';
        } else {
            break;
        }
    }
    if (!digits && !sep) return std::nullopt;
    if (!digits) normal += '0'; // a lone separator reads as zero
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
        bool expDigits = false;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            expDigits = true;
            normal += text[i];
        }
        // An exponent needs a digit: "2e" is refused, not read as 2.
        if (!expDigits) return std::nullopt;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) return std::nullopt;
    if (normal == "+" || normal == "-") return std::nullopt;
    return ParseLongDouble(normal.c_str(), nullptr); // the text handed over always uses a point
}

float FloatEntry::ClampValue(float v) const
{
    if (MaxValue == MinValue) return v;
    if (v < MinValue) return MinValue;
    if (v > MaxValue) return MaxValue;
    return v;
}

float FloatEntry::Value() const
{
    const std::optional<long double> v = Convert(Text, DecimalSeparator);
    const float f = v ? static_cast<float>(*v) : MinValue;
    return ClampValue(f);
}

std::string FloatEntry::FormatValue(float v) const
{
    return ApplyRealFormat(FFormat, static_cast<long double>(ClampValue(v)), DecimalSeparator);
}

bool FloatEntry::SetValue(float v)
{
    std::string text = FormatValue(v);
    // The texts are compared, not the numbers: setting 1.5 over "1.5" under "%.3f" writes "1.500"
    // and returns true.
    if (text == Text) return false;
    Text = std::move(text);
    return true;
}

int RoundHalfEven(float v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    // As a float this constant is 2147483648, the first value too large for an int, so the test
    // needs >=.
    if (v >= 2147483647.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(std::nearbyint(v)); // the default rounding mode is to nearest even
}

int FloatEntry::IntValue() const { return RoundHalfEven(Value()); }

bool FloatEntry::SetIntValue(int v) { return SetValue(static_cast<float>(v)); }

// At the limit the clamped text comes out unchanged, so a step there returns false.
bool FloatEntry::StepUp() { return SetValue(Value() + Increment); }

bool FloatEntry::StepDown() { return SetValue(Value() - Increment); }

bool AcceptChar(unsigned char c, char decimalSeparator, bool editorEnabled)
{
    bool accepted = c == '+' || c == '-' || (c >= '0' && c <= '9') || c == 'E' || c == 'e' ||
                    c == static_cast<unsigned char>(decimalSeparator) || (c < 32 && c != 13);
    // With editing off, printable characters and backspace (8) are refused, while other control
    // codes, such as 3 for Ctrl+C, still pass.
    if (!editorEnabled && accepted && (c >= 32 || c == 8)) accepted = false;
    return accepted;
}

} // namespace grovanta
