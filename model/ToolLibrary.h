#pragma once
// A shop's tools as data: each a name and number, its shape and sizes, and
// its feeds, plunge and spindle speed for each material, with where the
// figures come from. A library is a JSON file:
//
//   {"format": "grovanta-tools", "version": 1, "unit": "inch" or "mm",
//    "tools": [{"name": "1/4 in 2-flute spiral end mill", "number": 2,
//               "shape": "flat", "diameter": 0.25, "flutes": 2,
//               "vbit-angle": 90, "vbit-tip": 0 (V-bits), "source": "...",
//               "feeds": {"hardwood": {"feed": 200, "plunge": 60,
//                                      "spindle": 18000}, ...}}]}
//
// The program has a starter library of common router bits (model/tools).
#include <span>
#include <string>
#include <vector>

#include "base/Status.h"
#include "cam/MachiningSettings.h"
#include "model/Entries.h"

namespace grovanta {

enum class Material { Hardwood, Softwood, Mdf, Plastic };
inline constexpr size_t kMaterialCount = 4;
// "hardwood", "softwood", "mdf", "plastic", in the order of the enum.
std::span<const char* const> MaterialKeys();

struct ToolFeeds {
    bool Given = false;
    double Feed = 0, Plunge = 0, Spindle = 0; // per minute in the library's unit; rpm
};

struct LibraryTool {
    std::string Name;
    int Number = 0;
    ToolShape Shape = ToolShape::Ball;
    double Diameter = 0, VbitAngle = 90, VbitTip = 0;
    int Flutes = 2;
    std::string Source;
    ToolFeeds Feeds[kMaterialCount];
};

struct ToolLibrary {
    Unit Units = Unit::Inch;
    std::vector<LibraryTool> Tools;
    const LibraryTool* Find(const std::string& name) const;
    std::string Names() const; // "a", "b", ...
};

// Reads a library's text (at most 1 MiB); a refusal names the tool and
// what is wrong.
Result<ToolLibrary> ParseToolLibrary(const std::string& text);
// Reads a library file: ours (JSON), a LinuxCNC tool table (.tbl: numbers
// and diameters in `tableUnit`, the remark the name, every tool an end
// mill), a FreeCAD tool bit (.fctb) or a FreeCAD library (.fctl, its bits
// in the Bit folder beside its own folder). The others hold no feeds.
Result<ToolLibrary> LoadToolLibrary(const std::string& path, Unit tableUnit = Unit::Inch);
// The library as a LinuxCNC tool table (diameters in its unit, said in a
// comment), and as FreeCAD's tool bits and library in a Tools folder
// (DIR/Bit/*.fctb and DIR/Library/NAME.fctl).
std::string LinuxCncToolTable(const ToolLibrary& lib);
Status WriteFreeCadTools(const ToolLibrary& lib, const std::string& folder, const std::string& name);
ToolLibrary StarterLibrary();

// The tool and its feeds for the material into the entries, as typing
// them into their fields would (in the entries' unit): the shape, the
// diameter, a V-bit's angle and tip, the flutes, the feed, plunge and
// spindle speed. What a field clamps or rounds is said in `warnings`, and
// a tool without feeds (from a table or FreeCAD) leaves them as they were,
// said there too.
Status ApplyTool(const LibraryTool& tool, Unit libraryUnit, Material material, Entries& e,
                 std::vector<std::string>& warnings);
// A library end mill as the roughing tool: its diameter and its feed for
// the material into the roughing fields (refused for any other shape).
Status ApplyRoughingTool(const LibraryTool& tool, Unit libraryUnit, Material material, Entries& e,
                         std::vector<std::string>& warnings);

} // namespace grovanta
