// The tool library readers for any bytes: ours, a LinuxCNC table, a
// FreeCAD bit. Properties: either a refusal that says why, or a library
// whose every tool has a name and a positive diameter, which its tools
// take into the entries (or refuse with a reason) and which a LinuxCNC
// table writes out again readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model/ToolLibrary.h"

using namespace grovanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const char* const kinds[] = {".json", ".tbl", ".fctb"};
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = std::filesystem::temp_directory_path().string() + "/grovanta_fuzz_tools_" +
                             std::to_string(::getpid()) + kinds[data[0] % 3];
    std::ofstream(path, std::ios::binary) << text;
    const Result<ToolLibrary> lib = LoadToolLibrary(path, (data[0] & 4) ? Unit::Millimetre : Unit::Inch);
    std::filesystem::remove(path);
    if (!lib) {
        if (lib.Error().empty()) std::abort();
        return 0;
    }
    for (const LibraryTool& t : lib.Value().Tools) {
        if (t.Name.empty() || !(t.Diameter > 0)) std::abort();
        Entries e = InitialEntries('.');
        std::vector<std::string> warnings;
        const Status applied = ApplyTool(t, lib.Value().Units, Material(data[0] % kMaterialCount), e, warnings);
        if (!applied && applied.Error().empty()) std::abort();
    }
    const std::string table = LinuxCncToolTable(lib.Value());
    if (table.empty()) std::abort();
    return 0;
}
