// The command-line program's option parsing for any argument vector.
// Properties: either an error message or entries whose values lie in their
// ranges and whose texts are committed (writing them again changes nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "fuzz/FuzzArgs.h"
#include "model/Translate.h"

using namespace grovanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    char sep;
    const std::vector<std::string> args = FuzzArgs(data, size, sep);
    if (args.size() > 64) return 0;
    CliParse p = ParseCli(args, sep);
    if (!p.Ok()) {
        if (p.Error().empty()) std::abort();
        return 0;
    }
    Entries& e = p.request.entries;
    for (FloatEntry Entries::*m :
         {&Entries::PanelWidth, &Entries::PanelHeight, &Entries::BorderX, &Entries::BorderY,
          &Entries::GrooveSets, &Entries::MinCycleWidth, &Entries::MaxCycleWidth,
          &Entries::MinHeight, &Entries::MaxHeight, &Entries::WobblesPerLine,
          &Entries::WobbleAmplitude, &Entries::CycleWidth, &Entries::CycleHeight,
          &Entries::GrooveXOffset, &Entries::Seed}) {
        FloatEntry& f = e.*m;
        const float v = f.Value();
        if (!(v >= f.MinValue && v <= f.MaxValue)) std::abort();
        if (!FloatEntry::Convert(f.Text, sep)) std::abort(); // committed texts always convert
        if (f.SetValue(v)) std::abort();
    }
    (void)ReadParameters(e);
    return 0;
}
