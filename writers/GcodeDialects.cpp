/*
 * Holds a compile-time table that pairs each controller with its key, caption and post text, and
 * hands it out whole or one row at a time.
 */
#include "writers/GcodeDialects.h"

#include <iterator>

#include "writers/PostTexts.h"
#include "base/Rows.h"

namespace grovanta {

namespace {

constexpr GcodeDialectRow kDialects[] = {
    {GcodeDialect::Grbl, "grbl", "GRBL 1.1", posts::k_grbl},
    {GcodeDialect::LinuxCnc, "linuxcnc", "LinuxCNC", posts::k_linuxcnc},
    {GcodeDialect::Mach3, "mach3", "Mach3", posts::k_mach3},
    {GcodeDialect::Uccnc, "uccnc", "UCCNC", posts::k_uccnc},
    {GcodeDialect::OpenSbp, "opensbp", "ShopBot (OpenSBP)", posts::k_opensbp},
};
static_assert(std::size(kDialects) == kGcodeDialectCount, "a row for every controller");
// DialectOf indexes by enum value, so rows out of order would give a controller another one's
// post.
static_assert(InEnumOrder(kDialects), "the rows in the order of the controllers");

} // namespace

std::span<const GcodeDialectRow> GcodeDialects() { return kDialects; }
const GcodeDialectRow& DialectOf(GcodeDialect d) { return kDialects[size_t(d)]; }

} // namespace grovanta
