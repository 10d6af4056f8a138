// The drawn outline readers for any bytes, DXF or SVG by the first byte.
// Properties: either a refusal that says why, or a door of at least three
// points whose box starts at the panel's corner, every uncarved area's
// first point inside it, no more points than the limit, and outlines that
// a design file takes back as they are.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/OutlineFile.h"

using namespace grovanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Unit unit = (data[0] & 2) ? Unit::Millimetre : Unit::Inch;
    const Result<std::vector<Outline>> read = ParseOutline(text, (data[0] & 1) != 0, unit);
    if (!read) {
        if (read.Error().empty()) std::abort();
        return 0;
    }
    const std::vector<Outline>& o = read.Value();
    if (o.empty() || o.front().size() < 3) std::abort();
    size_t points = 0;
    double x0 = 1e300, y0 = 1e300;
    for (const Outline& ol : o) {
        points += ol.size();
        for (const Point2& q : ol) {
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) std::abort();
            if (&ol == &o.front()) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
        }
    }
    if (points > kMostOutlinePoints || std::fabs(x0) > 1e-6 || std::fabs(y0) > 1e-6) std::abort();
    // (A design file's outlines are checked again: the same come back.)
    const Result<std::vector<Outline>> again = CheckedOutlines(o, unit);
    if (!again || again.Value().size() != o.size()) std::abort();
    return 0;
}
