// Entry text conversion and the value write, for any text, any of the
// limits and formats the window uses, and either decimal separator.
// Properties: a read value lies in the range; a written text reads back as
// itself (writing it again changes nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/FloatEntry.h"

using namespace grovanta;

namespace {
struct Setting {
    const char* format;
    float min, max;
};
const Setting kSettings[] = {
    {"%.3f", 1, 3000},  {"%.3f", 0.5f, 1000}, {"%.0f", 1, 200}, {"%.1f", 1, 3000}, {"%.3f", 0.1f, 100},
    {"%.0f", -20, 20},  {"%.0f", 0, 100},     {"%.0f", 100, 10000}, {"%.3f", 0, 0},  {"%.1f", 5, 2},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const Setting& s = kSettings[data[0] % (sizeof kSettings / sizeof kSettings[0])];
    const char sep = (data[0] & 0x80) ? ',' : '.';
    FloatEntry e;
    e.DecimalSeparator = sep;
    e.SetFormatStr(s.format);
    e.MinValue = s.min;
    e.MaxValue = s.max;
    e.Text.assign(reinterpret_cast<const char*>(data + 1), size - 1);

    const float v = e.Value();
    if (s.min != s.max) {
        const float lo = s.min < s.max ? s.min : s.max, hi = s.min < s.max ? s.max : s.min;
        if (!(v >= lo && v <= hi)) std::abort();
    }
    (void)e.IntValue();
    e.SetValue(v);
    const std::string written = e.Text;
    if (e.SetValue(e.Value())) std::abort(); // must read back as itself
    if (e.Text != written) std::abort();
    if (e.StepUp() && e.SetValue(e.Value())) std::abort();
    return 0;
}
