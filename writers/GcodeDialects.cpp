#include "writers/GcodeDialects.h"

#include <iterator>

#include "base/Rows.h"

namespace grovanta {

namespace {

// All four read comments in parentheses; their arc centres are incremental
// (G91.1; a Mach3 setup may have them absolute). LinuxCNC blends the path
// within a tolerance it is told (G64 P), which the fitted runs give it.
constexpr const char* kModalReset = "G40 G49 G54 G80";
// (Mach3 can be set to read G4 P as milliseconds; UCCNC's unit could not be confirmed.)
constexpr const char* kDwellInSeconds = "dwell G4 P in seconds: the controller's dwell setting must not be milliseconds";

constexpr GcodeDialectRow kDialects[] = {
    {GcodeDialect::Grbl, "grbl", "GRBL 1.1", "", false, ""},
    {GcodeDialect::LinuxCnc, "linuxcnc", "LinuxCNC", kModalReset, true, ""},
    {GcodeDialect::Mach3, "mach3", "Mach3", kModalReset, false, kDwellInSeconds},
    {GcodeDialect::Uccnc, "uccnc", "UCCNC", kModalReset, false, kDwellInSeconds},
};
static_assert(std::size(kDialects) == kGcodeDialectCount, "a row for every controller");
static_assert(InEnumOrder(kDialects), "the rows in the order of the controllers");

} // namespace

std::span<const GcodeDialectRow> GcodeDialects() { return kDialects; }
const GcodeDialectRow& DialectOf(GcodeDialect d) { return kDialects[size_t(d)]; }

} // namespace grovanta
