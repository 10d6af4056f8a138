#pragma once
#include <cstddef>
#include <string>

namespace grovanta {

// Fixed notation for every number the program writes (documents, report,
// labels, entry fields). The value is first taken to 18 significant decimal
// digits, then cut to `decimals` digits after the separator; a first dropped
// digit of 5 or more rounds the magnitude up (0.0625 -> "0.063"). No digit
// grouping, no "-0", spaces on the left up to `minWidth` as in "%5.3f".
std::string FormatFixed(long double value, int decimals, int minWidth = 0, char separator = '.');

// Same into buf; returns the length, or 0 when the text would not fit in
// `capacity` (only for magnitudes far beyond any length the program uses).
size_t FormatFixedTo(char* buf, size_t capacity, long double value, int decimals, int minWidth,
                     char separator);

// "%*d": a decimal integer padded with spaces on the left to minWidth.
std::string FormatInt(long long value, int minWidth = 0);
size_t FormatIntTo(char* buf, long long value, int minWidth); // buf holds >= 24 + minWidth

// A printf-style real format with one placeholder such as "%.3f" or "%5.1f",
// possibly with literal text around it ("%%" is a percent sign).
struct RealFormat {
    std::string prefix;
    std::string suffix;
    int width = 0;
    int decimals = 6;
    bool valid = false;
};
RealFormat ParseRealFormat(const std::string& format);
std::string ApplyRealFormat(const RealFormat& format, long double value, char separator);

// A coordinate of the vector documents and the G-code: fixed notation with
// a point and the given decimals, correctly rounded (half away from zero),
// never an exponent, never "-0".
void AppendDecimal(std::string& out, double v, int decimals);

} // namespace grovanta
