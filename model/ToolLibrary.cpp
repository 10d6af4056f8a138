/*
 * Brings cutting tools from several file formats into one ToolLibrary, writes that library out for
 * other programs, and enters a chosen tool into a design's fields. Loading picks a parser by the
 * file's extension; each parser either returns a complete result or a failure saying where it
 * stopped. Lengths in a library are in its Units, so the writers and the two apply functions
 * convert with 25.4 where units differ. Applying goes through the same field entry as typed text,
 * which is where a field's range and rounding take effect. Tool names identify tools, so the
 * readers deal with repeated names as they add them.
 */
#include "model/ToolLibrary.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/NumberFormat.h"
#include "base/SafeFile.h"
#include "base/Text.h"
#include "cam/ToolProfile.h"
#include "cam/Words.h"
#include "model/FieldInput.h"
#include "model/Fields.h"
#include "model/tools/StarterLibrary.h"

namespace grovanta {

namespace {

using json = nlohmann::json;

// The position of a key is the value of its Material: parsing stores feeds under this index and
// the apply functions read them with size_t(material). The assertion below checks the count only,
// so the order must be kept in step with the enum by hand.
constexpr const char* kMaterials[] = {"hardwood", "softwood", "mdf", "plastic"};
static_assert(std::size(kMaterials) == kMaterialCount, "a key for every material");

// 1 MiB, applied to the library's file and also to each FreeCAD bit file that a library names.
constexpr size_t kLargestLibrary = size_t{1} << 20;

// A positive number of a tool's, or a refusal naming it.
Status Number(const json& tool, const char* key, const std::string& where, double& into, bool required)
{
    // A missing optional key leaves into untouched, so the caller's starting value serves as the
    // default.
    if (!tool.contains(key)) {
        if (required) return Status::Failure(where + " has no \"" + key + "\"");
        return {};
    }
    const json& v = tool[key];
    // Zero passes, which is why the diameter gets its own test later. The upper bound keeps the
    // later casts of the tool number and flutes within an int.
    if (!v.is_number() || !(v.get<double>() >= 0) || v.get<double>() > 1e6)
        return Status::Failure(where + ": \"" + key + "\" is not a number from 0 to a million");
    into = v.get<double>();
    return {};
}

} // namespace

std::span<const char* const> MaterialKeys() { return kMaterials; }

// The match is exact, case included, and the first one wins. The pointer leads into Tools, so it
// must not be kept while tools are added.
const LibraryTool* ToolLibrary::Find(const std::string& name) const
{
    for (const LibraryTool& t : Tools)
        if (t.Name == name) return &t;
    return nullptr;
}

// Each name is quoted and parted by a comma, as in "A", "B"; an empty library gives an empty
// string.
std::string ToolLibrary::Names() const
{
    std::string names;
    for (const LibraryTool& t : Tools) names += (names.empty() ? "\"" : ", \"") + t.Name + "\"";
    return names;
}

// Checks the outer object first, then each tool in turn. A tool joins the library only once all of
// it has been read, and one bad tool refuses the whole text.
Result<ToolLibrary> ParseToolLibrary(const std::string& text)
{
    if (text.size() > kLargestLibrary) return Status::Failure("a tool library is at most 1 MiB");
    // With the last argument false, malformed text gives a discarded value instead of an
    // exception, so is_discarded must be tested before anything is looked up.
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
        // Counted from 1: with two tools already in the library, the messages speak of "tool 3".
        const std::string where = "tool " + std::to_string(lib.Tools.size() + 1);
        if (!t.is_object()) return Status::Failure(where + " is not an object");
        LibraryTool tool;
        if (!t.contains("name") || !t["name"].is_string() || t["name"].get<std::string>().empty())
            return Status::Failure(where + " has no name");
        tool.Name = t["name"].get<std::string>();
        if (tool.Name.size() > 200) return Status::Failure(where + ": its name is longer than 200 characters");
        const std::string named = where + " (\"" + Shortened(tool.Name) + "\")";
        // Find returns the first match, so a second tool of the same name could not be reached by
        // it.
        if (lib.Find(tool.Name) != nullptr) return Status::Failure(named + ": a second tool of that name");
        const std::string shape = t.value("shape", std::string());
        bool known = false;
        for (const ToolShapeRow& row : ToolShapes())
            if (shape == row.Key) tool.Shape = row.Id, known = true;
        if (!known) return Status::Failure(named + ": the shape is \"ball\", \"vbit\" or \"flat\"");
        // The defaults when the keys are missing: 0 means no number was given, and two flutes are
        // assumed. Both are read as double and cut to int below, so 3.7 becomes 3.
        double number = 0, flutes = 2;
        // The braces run all five reads before the loop tests any of them; the failure reported is
        // the first in this order.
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
                // A linear search for the material's index; ending at kMaterialCount means the key
                // is unknown, and m must not be used as an index then.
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
                // Set only after all three numbers have been read, since Given is what tells real
                // feeds from those never filled in.
                into.Given = true;
            }
        }
        lib.Tools.push_back(std::move(tool));
    }
    return lib;
}

namespace {

// The extension in lowercase with its dot, so "a/B.TBL" gives ".tbl". A dot before the last slash
// belongs to a folder: "tools.d/list" has no extension.
std::string Extension(const std::string& path)
{
    const size_t dot = path.rfind('.'), slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string e = path.substr(dot);
    for (char& c : e) c = char(std::tolower((unsigned char)c));
    return e;
}

// A LinuxCNC tool table: "T1 P1 D6.35 Z0 ;remark" a tool, ";" lines
// comments; T and P required.
Result<ToolLibrary> ParseLinuxCncTable(const std::string& text, Unit unit)
{
    ToolLibrary lib;
    lib.Units = unit;
    int number = 0;
    for (std::string line : TextLines(text)) {
        // Counted before any line is skipped, so the number in a message is the line's place in
        // the file.
        ++number;
        const std::string where = "line " + std::to_string(number);
        std::string remark;
        // The remark is cut off before the words are split, since it may hold text that is no
        // table word; it later becomes the tool's name.
        if (const size_t semi = line.find(';'); semi != std::string::npos) {
            remark = line.substr(semi + 1);
            line.resize(semi);
        }
        std::istringstream words(line);
        LibraryTool t;
        bool hasT = false, hasP = false;
        for (std::string w; words >> w;) {
            const char letter = char(std::toupper((unsigned char)w[0]));
            char* stop = nullptr;
            const double v = std::strtod(w.c_str() + 1, &stop);
            // The length test catches a bare letter, which strtod would leave as 0 with nothing
            // over. The negated comparison also refuses "nan", for which every comparison is
            // false.
            if (w.size() < 2 || *stop != 0 || !(std::fabs(v) <= 1e6))
                return Status::Failure(where + ": \"" + Shortened(w) + "\" is not a word of a tool table");
            // Other letters, such as Z, must still carry a number but are not kept. Of P only its
            // presence counts, and a negative D is taken by its size.
            if (letter == 'T') t.Number = int(v), hasT = true;
            else if (letter == 'P') hasP = true;
            else if (letter == 'D') t.Diameter = std::fabs(v);
        }
        if (!hasT && !hasP) continue; // (a comment or an empty line)
        if (!hasT || !hasP) return Status::Failure(where + ": a tool needs its T and its P");
        remark = Trimmed(remark);
        t.Name = remark.empty() ? "T" + std::to_string(t.Number) : remark;
        // None of the words read here tells a shape, so each tool of a table is taken as flat.
        t.Shape = ToolShape::Flat;
        t.Source = "a LinuxCNC tool table";
        if (t.Diameter <= 0) return Status::Failure(where + " (\"" + Shortened(t.Name) + "\"): no diameter (D)");
        // Two tools remarked "6mm" with T1 and T5 become "6mm" and "6mm (T5)": here a repeated
        // name is extended, where the JSON library refuses it.
        if (lib.Find(t.Name) != nullptr) t.Name += " (T" + std::to_string(t.Number) + ")";
        lib.Tools.push_back(t);
    }
    if (lib.Tools.empty()) return Status::Failure("the table holds no tool");
    return lib;
}

// A FreeCAD quantity: "6.0000 mm", "0.25 in", "60.0000 °" or a number.
Result<double> Quantity(const json& v, Unit into, bool angle)
{
    // A bare number carries no unit and is returned as it stands, without conversion.
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return Status::Failure("not a quantity");
    const std::string t = v.get<std::string>();
    char* stop = nullptr;
    const double x = std::strtod(t.c_str(), &stop);
    if (stop == t.c_str()) return Status::Failure("\"" + Shortened(t) + "\" is not a quantity");
    // Returns before the unit is looked at, so the degree sign needs no matching. The flute count
    // is read this way too, having no unit.
    if (angle) return x;
    std::string unit(stop);
    // If nothing but spaces is left, find_first_not_of gives npos and erase empties the string,
    // which then counts as millimetres.
    unit.erase(0, unit.find_first_not_of(' '));
    // Everything goes through millimetres, with -1 marking an unknown unit. "0.25 in" becomes
    // 6.35, and is divided back to 0.25 when inches are wanted.
    const double mm = unit == "mm" || unit.empty() ? x : unit == "in" ? x * 25.4 : unit == "cm" ? x * 10 : -1;
    if (mm < 0) return Status::Failure("\"" + Shortened(t) + "\" is in no unit of length this program knows");
    return into == Unit::Millimetre ? mm : mm / 25.4;
}

// Reads one bit, with lengths converted to unit. Name, flutes, angle and tip are optional, but the
// shape and a usable Diameter are not. The tool's number is not in the bit; LoadToolLibrary takes
// it from the library's entry.
Result<LibraryTool> ParseFreeCadBit(const std::string& text, Unit unit, const std::string& where)
{
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Status::Failure(where + ": not a JSON object");
    if (!doc.contains("parameter") || !doc["parameter"].is_object())
        return Status::Failure(where + ": not a FreeCAD tool bit (no \"parameter\")");
    LibraryTool t;
    t.Name = doc.value("name", std::string("FreeCAD bit"));
    std::string kind = doc.value("shape-type", std::string());
    // Without a shape-type the kind comes from the shape's file name up to its first dot:
    // "ballend.fcstd" gives "ballend".
    if (kind.empty()) {
        kind = doc.value("shape", std::string());
        kind = kind.substr(0, kind.find('.'));
    }
    for (char& c : kind) c = char(std::tolower((unsigned char)c));
    if (kind == "ballend") t.Shape = ToolShape::Ball;
    else if (kind == "vbit" || kind == "v-bit") t.Shape = ToolShape::VBit;
    else if (kind == "endmill") t.Shape = ToolShape::Flat;
    else return Status::Failure(where + ": a \"" + Shortened(kind) + "\" bit, which this program does not cut with");
    const json& p = doc["parameter"];
    if (!p.contains("Diameter")) return Status::Failure(where + ": no Diameter");
    const Result<double> d = Quantity(p["Diameter"], unit, false);
    // The value may be read only if d holds one, which the order of the tests ensures. Written as
    // a negated range, the test also refuses a "nan" that strtod has accepted.
    if (!d || !(d.Value() > 0 && d.Value() <= 1e6))
        return Status::Failure(where + ": its Diameter: " + (d ? "not from 0 to a million" : d.Error()));
    t.Diameter = d.Value();
    if (p.contains("Flutes")) {
        const Result<double> f = Quantity(p["Flutes"], unit, true);
        // A flute count that cannot be read or lies outside 1 to 100 is passed over, leaving
        // LibraryTool's own default; the angle and tip below are treated alike.
        if (f && f.Value() >= 1 && f.Value() <= 100) t.Flutes = int(f.Value());
    }
    if (t.Shape == ToolShape::VBit) {
        if (p.contains("CuttingEdgeAngle"))
            if (const Result<double> a = Quantity(p["CuttingEdgeAngle"], unit, true); a && a.Value() > 0 && a.Value() < 180)
                t.VbitAngle = a.Value();
        if (p.contains("TipDiameter"))
            if (const Result<double> tip = Quantity(p["TipDiameter"], unit, false);
                tip && tip.Value() >= 0 && tip.Value() <= 1e6)
                t.VbitTip = tip.Value();
    }
    t.Source = "a FreeCAD tool bit";
    return t;
}

// The path up to its last slash of either kind, or "." when there is none.
std::string Parent(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Fixed(double v, int decimals)
{
    std::string t;
    AppendDecimal(t, v, decimals);
    return t;
}

} // namespace

// The one entry for files: reads the text, lets the extension choose the parser, and puts the
// library's path before any error. tableUnit matters only for a .tbl file, whose diameters are
// taken in the unit the caller names.
Result<ToolLibrary> LoadToolLibrary(const std::string& path, Unit tableUnit)
{
    auto fail = [&path](const std::string& why) {
        return Status::Failure("the tool library \"" + Shortened(path) + "\": " + why);
    };
    Result<std::string> text = ReadSmallFile(path, kLargestLibrary);
    if (!text) return fail(text.Error());
    const std::string extension = Extension(path);
    // A placeholder failure; each branch below either assigns lib or returns.
    Result<ToolLibrary> lib = Status::Failure("");
    if (extension == ".tbl") {
        lib = ParseLinuxCncTable(text.Value(), tableUnit);
    } else if (extension == ".fctb") {
        // Bits are converted to millimetres while being read, so the library's Units must say
        // millimetres as well.
        Result<LibraryTool> bit = ParseFreeCadBit(text.Value(), Unit::Millimetre, "the bit");
        if (!bit) return fail(bit.Error());
        ToolLibrary one;
        one.Units = Unit::Millimetre;
        one.Tools.push_back(bit.Value());
        lib = one;
    } else if (extension == ".fctl") {
        const json doc = json::parse(text.Value(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("tools") || !doc["tools"].is_array())
            return fail("not a FreeCAD tool library (no \"tools\" list)");
        ToolLibrary all;
        all.Units = Unit::Millimetre;
        // The bits lie in a folder beside the library's own: "cam/Library/x.fctl" looks in
        // "cam/Bit/".
        const std::string bits = Parent(Parent(path)) + "/Bit/";
        for (const json& entry : doc["tools"]) {
            if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string())
                return fail("a tool without its bit's \"path\"");
            std::string name = entry["path"].get<std::string>();
            // The entry's path is joined to the Bit folder as plain text, so it has to be a bare
            // file name. Any ".." is refused, even within a name such as "a..b.fctb".
            if (name.find("..") != std::string::npos || name.find_first_of("/\\") != std::string::npos)
                return fail("the bit \"" + Shortened(name) + "\" is not a file of the Bit folder");
            Result<std::string> bit = ReadSmallFile(bits + name, kLargestLibrary);
            if (!bit) return fail("its bit \"" + Shortened(name) + "\": " + bit.Error());
            Result<LibraryTool> t = ParseFreeCadBit(bit.Value(), Unit::Millimetre, "the bit \"" + Shortened(name) + "\"");
            if (!t) return fail(t.Error());
            // Must come before the name test, since a repeated name is told apart by this number.
            if (entry.contains("nr") && entry["nr"].is_number_integer()) t.Value().Number = entry["nr"].get<int>();
            if (all.Find(t.Value().Name) != nullptr) t.Value().Name += " (" + std::to_string(t.Value().Number) + ")";
            all.Tools.push_back(t.Value());
        }
        if (all.Tools.empty()) return fail("the library holds no tool");
        lib = all;
    } else {
        // Any other extension, or none, is read as this program's own JSON library.
        lib = ParseToolLibrary(text.Value());
    }
    if (!lib) return fail(lib.Error());
    return lib;
}

// Writes one line per tool, in the form ParseLinuxCncTable reads. Shape, flutes and feeds are not
// written, so a tool read back from the table is flat and without feeds.
std::string LinuxCncToolTable(const ToolLibrary& lib)
{
    const int decimals = lib.Units == Unit::Millimetre ? 3 : 4;
    std::string t = std::string("; Grovanta tool library: diameters in ") + FactsOf(lib.Units).Plural +
                    ", the machine's unit must be the same\n";
    int pocket = 0;
    // Pockets run from 1 in the library's order. A tool without a number takes its pocket's, so an
    // unnumbered third tool is "T3 P3".
    for (const LibraryTool& tool : lib.Tools) {
        ++pocket;
        std::string name = tool.Name;
        // The name is the remark that ends the line; a line break inside it would start a new line
        // of the table.
        for (char& c : name)
            if (c == '\n' || c == '\r') c = ' ';
        t += "T" + std::to_string(tool.Number > 0 ? tool.Number : pocket) + " P" + std::to_string(pocket) + " D" +
             Fixed(tool.Diameter, decimals) + " Z0 ;" + name + "\n";
    }
    return t;
}

// Writes a Bit folder with one file per tool and a Library folder with the list that names them,
// the layout LoadToolLibrary expects. Lengths are always written in millimetres, whatever the
// library's unit.
Status WriteFreeCadTools(const ToolLibrary& lib, const std::string& folder, const std::string& name)
{
    std::error_code ec;
    std::filesystem::create_directories(folder + "/Bit", ec);
    std::filesystem::create_directories(folder + "/Library", ec);
    if (ec) return Status::Failure("cannot make the folders of \"" + Shortened(folder) + "\": " + ec.message());
    // The factor to millimetres: a 0.25 inch diameter is written as 6.35.
    const double mm = lib.Units == Unit::Millimetre ? 1 : 25.4;
    json tools = json::array();
    int n = 0;
    for (const LibraryTool& t : lib.Tools) {
        ++n;
        json bit = json::object();
        bit["version"] = 2;
        bit["name"] = t.Name;
        // Both spellings must stay ones that ParseFreeCadBit knows after lowercasing: "VBit"
        // becomes "vbit", and "v-bit" is accepted as well.
        const char* shape = t.Shape == ToolShape::Ball ? "ballend" : t.Shape == ToolShape::VBit ? "v-bit" : "endmill";
        const char* kind = t.Shape == ToolShape::Ball ? "Ballend" : t.Shape == ToolShape::VBit ? "VBit" : "Endmill";
        bit["shape"] = std::string(shape) + ".fcstd";
        bit["shape-type"] = kind;
        json p = json::object();
        p["Diameter"] = Fixed(t.Diameter * mm, 4) + " mm";
        p["Flutes"] = t.Flutes;
        p["Units"] = "Metric";
        if (t.Shape == ToolShape::VBit) {
            p["CuttingEdgeAngle"] = Fixed(t.VbitAngle, 4) + " \u00b0";
            p["TipDiameter"] = Fixed(t.VbitTip * mm, 4) + " mm";
        }
        bit["parameter"] = p;
        bit["attribute"] = json::object();
        // Named by a counter and not by the tool, so characters in a tool's name never reach the
        // file system and the names within one library differ.
        const std::string file = "grovanta_" + std::to_string(n) + ".fctb";
        // The bits are written before the library that lists them, so a failed bit ends the export
        // with no new list naming it. The false given to dump keeps characters beyond ASCII as
        // they are instead of escaping them.
        if (const Status s = WriteWholeFile(folder + "/Bit/" + file, bit.dump(2, ' ', false) + "\n"); !s) return s;
        json entry = json::object();
        entry["nr"] = t.Number > 0 ? t.Number : n;
        // Only the bare file name, because the loader refuses a path with a slash.
        entry["path"] = file;
        tools.push_back(entry);
    }
    json library = json::object();
    library["label"] = name;
    library["tools"] = tools;
    library["version"] = 1;
    return WriteWholeFile(folder + "/Library/" + name + ".fctl", library.dump(2, ' ', false) + "\n");
}

// The built-in text takes the same way as a user's library; if it did not parse, the caller would
// get a library without tools and no error.
ToolLibrary StarterLibrary()
{
    // (Read when asked for; the tests read it.)
    Result<ToolLibrary> lib = ParseToolLibrary(tools::kStarterLibrary);
    return lib ? lib.Value() : ToolLibrary{};
}

// Enters the tool's values into the design's fields as if they had been typed. A value that a
// field refuses ends it with a failure; one that was clamped or rounded is kept and reported in
// warnings.
Status ApplyTool(const LibraryTool& tool, Unit libraryUnit, Material material, Entries& e,
                 std::vector<std::string>& warnings)
{
    const ToolFeeds& feeds = tool.Feeds[size_t(material)];
    bool anyFeeds = false;
    for (const ToolFeeds& f : tool.Feeds) anyFeeds = anyFeeds || f.Given;
    // (A library of ours holds a tool's feeds, or says which are missing;
    // a table or a FreeCAD bit has none.)
    if (!feeds.Given && anyFeeds)
        return Status::Failure("the tool \"" + tool.Name + "\" has no feeds for " + kMaterials[size_t(material)]);
    if (!anyFeeds)
        warnings.push_back("the tool \"" + tool.Name + "\" has no feeds: the feed, plunge and spindle speed stay as they were");
    // There are two units, so when they differ the library's own tells the direction. Feeds are
    // scaled like lengths; angle, counts and spindle speed are not.
    const double scale = libraryUnit == UnitOf(e.Millimetres) ? 1 : libraryUnit == Unit::Inch ? 25.4 : 1 / 25.4;
    const std::vector<std::pair<const char*, std::string>> values = {
        {"tool-shape", ShapeOf(tool.Shape).Key},
        {"tool-diameter", words::Short(tool.Diameter * scale)},
        {"vbit-angle", words::Short(tool.VbitAngle)},
        {"vbit-tip", words::Short(tool.VbitTip * scale)},
        {"flutes", words::Short(tool.Flutes)},
        {"tool-number", words::Short(tool.Number)},
        {"feed", words::Short(feeds.Feed * scale)},
        {"plunge", words::Short(feeds.Plunge * scale)},
        {"spindle", words::Short(feeds.Spindle)},
    };
    for (const auto& [key, text] : values) {
        // The angle and tip belong to V-bits only, so for other shapes the design's entries are
        // left alone.
        if (tool.Shape != ToolShape::VBit && (std::string_view(key) == "vbit-angle" || std::string_view(key) == "vbit-tip"))
            continue;
        const std::string_view k(key);
        // Without feeds these three values mean nothing, and entering them would overwrite the
        // speeds the warning says are kept.
        if (!anyFeeds && (k == "feed" || k == "plunge" || k == "spindle")) continue;
        if (k == "tool-number" && tool.Number <= 0) continue;
        const Field& f = *FindField(key);
        const FieldInput in = EnterField(f, text, e);
        if (!in.Ok()) return Status::Failure("the tool \"" + tool.Name + "\": " + f.Key + " " + text + " is not taken");
        if (in.Adjusted())
            warnings.push_back("the tool \"" + tool.Name + "\": " + f.Key + " " + text + (in.Clamped ? " is outside its range" : " was rounded"));
    }
    return {};
}

// Like ApplyTool for the roughing cutter, but it fills only diameter, number and feed. Missing
// feeds for the material are never a refusal here, even if the tool has them for other materials.
Status ApplyRoughingTool(const LibraryTool& tool, Unit libraryUnit, Material material, Entries& e,
                         std::vector<std::string>& warnings)
{
    if (tool.Shape != ToolShape::Flat)
        return Status::Failure("the roughing tool is an end mill; \"" + tool.Name + "\" is not (--tool-shape " +
                               ShapeOf(tool.Shape).Key + ")");
    const ToolFeeds& feeds = tool.Feeds[size_t(material)];
    const double scale = libraryUnit == UnitOf(e.Millimetres) ? 1 : libraryUnit == Unit::Inch ? 25.4 : 1 / 25.4;
    // Starts with the one value that is always entered; number and feed join only when the tool
    // has them, so the loop below needs no exceptions.
    std::vector<std::pair<const char*, std::string>> values = {{"roughing-diameter", words::Short(tool.Diameter * scale)}};
    if (tool.Number > 0) values.push_back({"roughing-tool-number", words::Short(tool.Number)});
    if (feeds.Given) values.push_back({"roughing-feed", words::Short(feeds.Feed * scale)});
    else warnings.push_back("the tool \"" + tool.Name + "\" has no feeds for " + kMaterials[size_t(material)] +
                            ": the roughing feed stays as it was");
    for (const auto& [key, text] : values) {
        const Field& f = *FindField(key);
        const FieldInput in = EnterField(f, text, e);
        if (!in.Ok()) return Status::Failure("the tool \"" + tool.Name + "\": " + f.Key + " " + text + " is not taken");
        if (in.Adjusted())
            warnings.push_back("the tool \"" + tool.Name + "\": " + f.Key + " " + text +
                               (in.Clamped ? " is outside its range" : " was rounded"));
    }
    return {};
}

} // namespace grovanta
