// The command-line program's option parsing for any argument vector.
// Properties: either an error message or entries whose values lie in their
// ranges and whose texts are committed (writing them again changes nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const char sep = (data[0] & 1) ? ',' : '.';
    std::vector<std::string> args{"grovanta-cli", ""};
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    if (args.size() > 64) return 0;
    CliParse p = ParseCli(args, sep);
    if (!p.ok) {
        if (p.error.empty()) std::abort();
        return 0;
    }
    Entries& e = p.request.entries;
    for (FloatEntry Entries::*m :
         {&Entries::PanelXCtl, &Entries::PanelYCtl, &Entries::LR_BorderCtl, &Entries::TB_BorderCtl,
          &Entries::GrooveSetsCtl, &Entries::MinCycleLengthCtl, &Entries::MaxCycleLengthCtl,
          &Entries::MinGrooveHeightCtl, &Entries::MaxGrooveHeightCtl, &Entries::WobblesPerLineCtl,
          &Entries::WobbleAmpCtl, &Entries::CycleWidthFactorCtl, &Entries::CycleAmpFactorCtl,
          &Entries::GrooveOffsetFactorCtl, &Entries::SeedCtl}) {
        FloatEntry& f = e.*m;
        const float v = f.Value();
        if (!(v >= f.MinValue && v <= f.MaxValue)) std::abort();
        if (!FloatEntry::Convert(f.Text, sep)) std::abort(); // committed texts always convert
        if (f.SetValue(v)) std::abort();
    }
    (void)ReadParameters(e);
    return 0;
}
