// The design file and report readers for any text. Properties: either an
// error that says what is wrong, or a design that saves and reopens to
// itself; a report read back makes a report that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/Design.h"
#include "model/Translate.h"
#include "engine/Report.h"

using namespace grovanta;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const char sep = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const DesignLoad d = ParseDesignFile(text, sep);
    if (!d.Ok()) {
        if (d.Error().empty()) std::abort();
    } else {
        const std::string saved = DesignFileText(d.Result);
        const DesignLoad again = ParseDesignFile(saved, sep);
        if (!again.Ok() || !again.Warnings.empty() || DesignFileText(again.Result) != saved) std::abort();
    }

    const DesignLoad r = ParseReport(text, sep);
    if (!r.Ok()) {
        if (r.Error().empty()) std::abort();
    } else {
        // The same design again: the same report (the report lists the
        // heights and widths in order, whatever order the fields had).
        auto reportOf = [&](const Entries& e) {
            std::string t;
            for (const std::string& l : ParameterReport(ReadParameters(e), sep)) t += l + "\r\n";
            return t;
        };
        const std::string report = reportOf(r.Result.Settings);
        const DesignLoad again = ParseReport(report, sep);
        if (!again.Ok() || reportOf(again.Result.Settings) != report) std::abort();
    }
    return 0;
}
