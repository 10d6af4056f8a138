#include "model/ToolLibrary.h"

#include <nlohmann/json.hpp>

#include "base/NumberFormat.h"
#include "base/Text.h"
#include "cam/ToolProfile.h"
#include "model/FieldInput.h"
#include "model/Fields.h"
#include "model/tools/StarterLibrary.h"

namespace grovanta {

namespace {

using json = nlohmann::json;

constexpr const char* kMaterials[] = {"hardwood", "softwood", "mdf", "plastic"};
static_assert(std::size(kMaterials) == kMaterialCount, "a key for every material");

constexpr size_t kLargestLibrary = size_t{1} << 20;

// A positive number of a tool's, or a refusal naming it.
Status Number(const json& tool, const char* key, const std::string& where, double& into, bool required)
{
    if (!tool.contains(key)) {
        if (required) return Status::Failure(where + " has no \"" + key + "\"");
        return {};
    }
    const json& v = tool[key];
    if (!v.is_number() || !(v.get<double>() >= 0) || v.get<double>() > 1e6)
        return Status::Failure(where + ": \"" + key + "\" is not a number from 0 to a million");
    into = v.get<double>();
    return {};
}

std::string Text(double v)
{
    std::string t;
    AppendDecimal(t, v, 6);
    while (t.size() > 1 && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

} // namespace

std::span<const char* const> MaterialKeys() { return kMaterials; }

const LibraryTool* ToolLibrary::Find(const std::string& name) const
{
    for (const LibraryTool& t : Tools)
        if (t.Name == name) return &t;
    return nullptr;
}

std::string ToolLibrary::Names() const
{
    std::string names;
    for (const LibraryTool& t : Tools) names += (names.empty() ? "\"" : ", \"") + t.Name + "\"";
    return names;
}

Result<ToolLibrary> ParseToolLibrary(const std::string& text)
{
    if (text.size() > kLargestLibrary) return Status::Failure("a tool library is at most 1 MiB");
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Status::Failure("not a JSON object");
    if (doc.value("format", std::string()) != "grovanta-tools")
        return Status::Failure("not a tool library: its \"format\" is not \"grovanta-tools\"");
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != 1)
        return Status::Failure("a tool library of a version this program does not read (it reads version 1)");
    ToolLibrary lib;
    const std::string unit = doc.value("unit", std::string());
    if (unit == "inch") lib.Units = Unit::Inch;
    else if (unit == "mm") lib.Units = Unit::Millimetre;
    else return Status::Failure("the library's \"unit\" is \"inch\" or \"mm\"");
    if (!doc.contains("tools") || !doc["tools"].is_array() || doc["tools"].empty())
        return Status::Failure("the library has no \"tools\" list");
    for (const json& t : doc["tools"]) {
        const std::string where = "tool " + std::to_string(lib.Tools.size() + 1);
        if (!t.is_object()) return Status::Failure(where + " is not an object");
        LibraryTool tool;
        if (!t.contains("name") || !t["name"].is_string() || t["name"].get<std::string>().empty())
            return Status::Failure(where + " has no name");
        tool.Name = t["name"].get<std::string>();
        if (tool.Name.size() > 200) return Status::Failure(where + ": its name is longer than 200 characters");
        const std::string named = where + " (\"" + Shortened(tool.Name) + "\")";
        if (lib.Find(tool.Name) != nullptr) return Status::Failure(named + ": a second tool of that name");
        const std::string shape = t.value("shape", std::string());
        bool known = false;
        for (const ToolShapeRow& row : ToolShapes())
            if (shape == row.Key) tool.Shape = row.Id, known = true;
        if (!known) return Status::Failure(named + ": the shape is \"ball\", \"vbit\" or \"flat\"");
        double number = 0, flutes = 2;
        for (const Status& s : {Number(t, "diameter", named, tool.Diameter, true), Number(t, "number", named, number, false),
                                Number(t, "flutes", named, flutes, false),
                                Number(t, "vbit-angle", named, tool.VbitAngle, false),
                                Number(t, "vbit-tip", named, tool.VbitTip, false)})
            if (!s) return s;
        if (tool.Diameter <= 0) return Status::Failure(named + ": the diameter is 0");
        tool.Number = int(number), tool.Flutes = int(flutes);
        if (t.contains("source") && t["source"].is_string()) tool.Source = t["source"].get<std::string>();
        if (t.contains("feeds")) {
            const json& feeds = t["feeds"];
            if (!feeds.is_object()) return Status::Failure(named + ": \"feeds\" is not an object");
            for (const auto& [key, f] : feeds.items()) {
                size_t m = 0;
                while (m < kMaterialCount && key != kMaterials[m]) ++m;
                if (m == kMaterialCount)
                    return Status::Failure(named + ": \"" + Shortened(key) +
                                           "\" is no material (hardwood, softwood, mdf, plastic)");
                const std::string of = named + ", " + key;
                if (!f.is_object()) return Status::Failure(of + " is not an object");
                ToolFeeds& into = tool.Feeds[m];
                for (const Status& s : {Number(f, "feed", of, into.Feed, true), Number(f, "plunge", of, into.Plunge, true),
                                        Number(f, "spindle", of, into.Spindle, true)})
                    if (!s) return s;
                into.Given = true;
            }
        }
        lib.Tools.push_back(std::move(tool));
    }
    return lib;
}

Result<ToolLibrary> LoadToolLibrary(const std::string& path)
{
    Result<std::string> text = ReadSmallFile(path, kLargestLibrary);
    if (!text) return Status::Failure("the tool library \"" + Shortened(path) + "\": " + text.Error());
    Result<ToolLibrary> lib = ParseToolLibrary(text.Value());
    if (!lib) return Status::Failure("the tool library \"" + Shortened(path) + "\": " + lib.Error());
    return lib;
}

ToolLibrary StarterLibrary()
{
    // (Read when asked for; the tests read it.)
    Result<ToolLibrary> lib = ParseToolLibrary(tools::kStarterLibrary);
    return lib ? lib.Value() : ToolLibrary{};
}

Status ApplyTool(const LibraryTool& tool, Unit libraryUnit, Material material, Entries& e,
                 std::vector<std::string>& warnings)
{
    const ToolFeeds& feeds = tool.Feeds[size_t(material)];
    if (!feeds.Given)
        return Status::Failure("the tool \"" + tool.Name + "\" has no feeds for " + kMaterials[size_t(material)]);
    const double scale = libraryUnit == UnitOf(e.Millimetres) ? 1 : libraryUnit == Unit::Inch ? 25.4 : 1 / 25.4;
    const std::vector<std::pair<const char*, std::string>> values = {
        {"tool-shape", ShapeOf(tool.Shape).Key},
        {"tool-diameter", Text(tool.Diameter * scale)},
        {"vbit-angle", Text(tool.VbitAngle)},
        {"vbit-tip", Text(tool.VbitTip * scale)},
        {"flutes", Text(tool.Flutes)},
        {"feed", Text(feeds.Feed * scale)},
        {"plunge", Text(feeds.Plunge * scale)},
        {"spindle", Text(feeds.Spindle)},
    };
    for (const auto& [key, text] : values) {
        if (tool.Shape != ToolShape::VBit && (std::string_view(key) == "vbit-angle" || std::string_view(key) == "vbit-tip"))
            continue;
        const Field& f = *FindField(key);
        const FieldInput in = EnterField(f, text, e);
        if (!in.Ok()) return Status::Failure("the tool \"" + tool.Name + "\": " + f.Key + " " + text + " is not taken");
        if (in.Adjusted())
            warnings.push_back("the tool \"" + tool.Name + "\": " + f.Key + " " + text + (in.Clamped ? " is outside its range" : " was rounded"));
    }
    return {};
}

} // namespace grovanta
