#pragma once
#include <optional>
#include <string>

#include "base/NumberFormat.h"

namespace grovanta {

// What a numeric entry field is without its window: the text is the only
// storage of the value; reading converts the text, writing rewrites it.
class FloatEntry {
public:
    FloatEntry();

    std::string Text = "0.0";
    float MinValue = 0;
    float MaxValue = 0; // equal limits mean no limit at all
    float Increment = 1;
    char DecimalSeparator = '.';

    const std::string& FormatStr() const { return FFormatStr; }
    void SetFormatStr(const std::string& format);

    // The limit rule of every read and write.
    float ClampValue(float v) const;
    // Text -> extended -> single; unconvertible text reads as MinValue.
    float Value() const;
    // Clamps, formats, and replaces the text only if it differs; returns
    // whether the text changed.
    bool SetValue(float v);
    // Value rounded to the nearest integer, halves to even.
    int IntValue() const;
    bool SetIntValue(int v);
    // Value +/- Increment through single precision, then written.
    bool StepUp();
    bool StepDown();
    // The text Value would be written as, without writing it.
    std::string FormatValue(float v) const;

    // The conversion grammar: optional spaces, optional sign, digits with at
    // most one decimal separator (at least one digit or the separator), an
    // optional exponent, optional trailing spaces. Results beyond the single
    // range count as unconvertible.
    static std::optional<long double> Convert(const std::string& text, char separator);
    // The same grammar at any size (an infinity where the text's number
    // is beyond even the extended range).
    static std::optional<long double> ConvertAnySize(const std::string& text, char separator);

private:
    std::string FFormatStr;
    RealFormat FFormat;
};

// Whether a typed character may enter the text (codes below 32 are control
// characters; Enter, 13, is always refused).
bool AcceptChar(unsigned char c, char decimalSeparator, bool editorEnabled);

// Nearest integer, halves to even, saturating at the int range.
int RoundHalfEven(float v);

} // namespace grovanta
