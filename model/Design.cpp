#include "Design.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Fields.h"
#include "SafeFile.h"

using nlohmann::json;

namespace {

constexpr int kFormatVersion = 1;
constexpr const char* kFormatName = "grovanta-design";

// A field's text with a point for the separator, as design files keep it.
std::string WithPoint(std::string text, char sep)
{
    for (char& c : text)
        if (c == sep) c = '.';
    return text;
}

const char* FormatName(FileKind k)
{
    switch (k) {
    case FileKind::Preview: return "bmp";
    case FileKind::Document: return "eps";
    case FileKind::Svg: return "svg";
    case FileKind::Dxf: return "dxf";
    case FileKind::Report: return "txt";
    case FileKind::Gcode: return "gcode";
    }
    return "";
}

DesignLoad Fail(std::string why)
{
    DesignLoad r;
    r.Error = std::move(why);
    return r;
}

} // namespace

Design StartDesign(bool mm, char sep)
{
    Design d;
    d.Fields = InitialEntries(sep);
    if (mm) ApplyMetricStartup(d.Fields);
    return d;
}

EnteredNumber EnterNumber(FloatEntry& field, const std::string& text)
{
    EnteredNumber r;
    const char sep = field.DecimalSeparator;
    std::string t = text;
    auto converted = FloatEntry::Convert(t, sep);
    if (!converted && sep != '.' && t.find(sep) == std::string::npos) {
        for (char& c : t)
            if (c == '.') c = sep;
        converted = FloatEntry::Convert(t, sep);
    }
    if (!converted) return r;
    r.Ok = true;
    const float typed = static_cast<float>(*converted);
    field.Text = t;
    field.SetValue(field.Value()); // as when the focus leaves the field
    r.Clamped = field.MinValue != field.MaxValue && (typed < field.MinValue || typed > field.MaxValue);
    r.Rounded = !r.Clamped && field.Value() != typed;
    return r;
}

std::string DesignFileText(const Design& d)
{
    const Entries& e = d.Fields;
    json fields = json::object();
    for (const Field& f : kFields) {
        if (f.Kind == FieldKind::Number) fields[f.Key] = WithPoint((e.*f.Entry).Text, (e.*f.Entry).DecimalSeparator);
        if (f.Kind == FieldKind::Switch) fields[f.Key] = e.*f.Flag;
    }
    json formats = json::array();
    for (FileKind k : {FileKind::Document, FileKind::Preview, FileKind::Svg, FileKind::Dxf, FileKind::Gcode})
        if (d.Files.Writes(k)) formats.push_back(FormatName(k));
    json out = json::object();
    out["format"] = kFormatName;
    out["version"] = kFormatVersion;
    out["units"] = e.UseMMCtl ? "mm" : "inch";
    out["fields"] = fields;
    out["output"] = {{"formats", formats},
                     {"merge", d.Files.Geometry.Merge},
                     {"trim", TrimModeName(d.Files.Geometry.Trim)},
                     {"overcut", WithPoint(FormatFixed(d.Files.Geometry.Overcut, 3, 0, '.'), '.')},
                     {"basename", d.BaseName}};
    return out.dump(2) + "\n";
}

DesignLoad ParseDesignFile(const std::string& text, char sep)
{
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) { // a syntax error, or a number beyond any range
        return Fail(std::string("not a design file: ") + e.what());
    }
    if (!doc.is_object()) return Fail("not a design file: the text is no JSON object");
    if (!doc.contains("format") || doc["format"] != kFormatName)
        return Fail("not a design file: \"format\" is not \"" + std::string(kFormatName) + "\"");
    if (!doc.contains("version") || !doc["version"].is_number_integer())
        return Fail("\"version\" is missing or not a whole number");
    if (doc["version"].get<long long>() != kFormatVersion)
        return Fail("design file version " + doc["version"].dump() + " is not known here (this program reads version " +
                    std::to_string(kFormatVersion) + ")");
    bool mm = false;
    if (doc.contains("units")) {
        const json& u = doc["units"];
        if (u == "mm")
            mm = true;
        else if (u != "inch")
            return Fail("\"units\" must be \"inch\" or \"mm\", not " + u.dump());
    }
    DesignLoad r;
    r.Result = StartDesign(mm, sep);
    Entries& e = r.Result.Fields;
    for (const auto& [key, value] : doc.items())
        if (key != "format" && key != "version" && key != "units" && key != "fields" && key != "output")
            r.Warnings.push_back("unknown key \"" + key + "\" ignored");

    if (doc.contains("fields")) {
        const json& fields = doc["fields"];
        if (!fields.is_object()) return Fail("\"fields\" is not an object");
        for (const auto& [key, value] : fields.items()) {
            const Field* f = FindField(key);
            if (f == nullptr || f->Kind == FieldKind::Units) {
                r.Warnings.push_back("unknown field \"" + key + "\" ignored");
                continue;
            }
            if (f->Kind == FieldKind::Switch) {
                if (!value.is_boolean()) return Fail("field \"" + key + "\" must be true or false, not " + value.dump());
                e.*f->Flag = value.get<bool>();
                continue;
            }
            if (!value.is_string()) return Fail("field \"" + key + "\" must be a text such as \"1.5\", not " + value.dump());
            const std::string t = value.get<std::string>();
            const EnteredNumber n = EnterNumber(e.*f->Entry, t);
            if (!n.Ok) return Fail("field \"" + key + "\": \"" + t + "\" is not a number");
            if (n.Clamped || n.Rounded)
                r.Warnings.push_back("field \"" + key + "\": " + t + (n.Clamped ? " is outside its range" : " was rounded") +
                                     "; using " + (e.*f->Entry).Text);
        }
    }
    if (doc.contains("output")) {
        const json& o = doc["output"];
        if (!o.is_object()) return Fail("\"output\" is not an object");
        FileSetOptions& files = r.Result.Files;
        for (const auto& [key, value] : o.items()) {
            if (key == "formats") {
                if (!value.is_array()) return Fail("\"output\".\"formats\" is not a list");
                files.Eps = files.Bmp = files.Svg = files.Dxf = files.Gcode = false;
                for (const json& v : value) {
                    if (v == "eps") files.Eps = true;
                    else if (v == "bmp") files.Bmp = true;
                    else if (v == "svg") files.Svg = true;
                    else if (v == "dxf") files.Dxf = true;
                    else if (v == "gcode") files.Gcode = true;
                    else return Fail("\"output\".\"formats\": " + v.dump() + " is not one of eps, bmp, svg, dxf, gcode");
                }
            } else if (key == "merge") {
                if (!value.is_boolean()) return Fail("\"output\".\"merge\" must be true or false");
                files.Geometry.Merge = value.get<bool>();
            } else if (key == "trim") {
                if (!value.is_string() || !ParseTrimMode(value.get<std::string>(), files.Geometry.Trim))
                    return Fail("\"output\".\"trim\" must be \"page\", \"material\" or \"none\", not " + value.dump());
            } else if (key == "overcut") {
                const auto c = value.is_string() ? FloatEntry::Convert(value.get<std::string>(), '.') : std::nullopt;
                if (!c || *c < 0 || *c > 1000)
                    return Fail("\"output\".\"overcut\" must be a text with a length from 0 to 1000, not " + value.dump());
                files.Geometry.Overcut = *c;
            } else if (key == "basename") {
                if (!value.is_string()) return Fail("\"output\".\"basename\" must be a text");
                const std::string b = value.get<std::string>();
                const std::string problem = BaseNameProblem(b);
                if (!problem.empty()) return Fail("\"output\".\"basename\": " + problem);
                r.Result.BaseName = b;
            } else {
                r.Warnings.push_back("unknown key \"output\".\"" + key + "\" ignored");
            }
        }
    }
    r.Ok = true;
    return r;
}

namespace {

// The report's lines without their line ends.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// The text after `prefix` on the line that starts with it, or nullptr.
const std::string* LineAfter(const std::vector<std::string>& lines, const std::string& prefix, std::string& rest)
{
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) {
            rest = l.substr(prefix.size());
            return &l;
        }
    return nullptr;
}

std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> w;
    std::istringstream in(s);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

} // namespace

DesignLoad ParseReport(const std::string& text, char sep)
{
    const std::vector<std::string> lines = SplitLines(text);
    std::string rest;
    if (!LineAfter(lines, "Random Seed : ", rest)) return Fail("not a report of a saved set: no \"Random Seed\" line");
    const std::string seed = rest;
    bool mm;
    if (LineAfter(lines, "Panel Parameters < all in inch >", rest))
        mm = false;
    else if (LineAfter(lines, "Panel Parameters < all in mm >", rest))
        mm = true;
    else
        return Fail("the report names no unit system (\"< all in inch >\" or \"< all in mm >\")");

    DesignLoad r;
    r.Result = StartDesign(mm, sep);
    Entries& e = r.Result.Fields;
    auto number = [&](FloatEntry Entries::*field, std::string value, const char* what) {
        // The report carries the separator of the machine that saved it.
        for (char& c : value)
            if (c == ',' || c == '.') c = sep;
        const EnteredNumber n = EnterNumber(e.*field, value);
        if (!n.Ok) r.Error = std::string("the report's ") + what + " \"" + value + "\" is not a number";
        return n.Ok;
    };
    struct Pair {
        const char* prefix;
        FloatEntry Entries::*a;
        FloatEntry Entries::*b;
        const char* what;
    };
    const Pair pairs[] = {
        {"   Panel Width, Height : ", &Entries::PanelXCtl, &Entries::PanelYCtl, "panel size"},
        {"   L/R and T/B Borders : ", &Entries::LR_BorderCtl, &Entries::TB_BorderCtl, "borders"},
        {"   Minimum & Maximum Groove Height : ", &Entries::MinGrooveHeightCtl, &Entries::MaxGrooveHeightCtl,
         "groove heights"},
        {"   Minimum & Maximum Cycle Widths : ", &Entries::MinCycleLengthCtl, &Entries::MaxCycleLengthCtl,
         "cycle widths"},
    };
    if (!number(&Entries::SeedCtl, seed, "seed")) return Fail(r.Error);
    for (const Pair& p : pairs) {
        if (!LineAfter(lines, p.prefix, rest)) return Fail(std::string("the report has no line for the ") + p.what);
        const std::vector<std::string> w = Words(rest);
        if (w.size() != 2) return Fail(std::string("the report's line for the ") + p.what + " does not hold two numbers");
        if (!number(p.a, w[0], p.what) || !number(p.b, w[1], p.what)) return Fail(r.Error);
    }
    struct Single {
        const char* prefix;
        FloatEntry Entries::*field;
        const char* what;
    };
    const Single singles[] = {
        {"   Groove Sets : ", &Entries::GrooveSetsCtl, "groove sets"},
        {"   Wobble Amplitude : ", &Entries::WobbleAmpCtl, "wobble amplitude"},
        {"   Wobbles per Line : ", &Entries::WobblesPerLineCtl, "wobbles per line"},
        {"   Cycle Width : ", &Entries::CycleWidthFactorCtl, "cycle width"},
        {"   Cycle Height : ", &Entries::CycleAmpFactorCtl, "cycle height"},
        {"   Groove X Offset : ", &Entries::GrooveOffsetFactorCtl, "groove X offset"},
    };
    for (const Single& s : singles) {
        if (!LineAfter(lines, s.prefix, rest)) return Fail(std::string("the report has no line for the ") + s.what);
        const std::vector<std::string> w = Words(rest);
        if (w.empty() || !number(s.field, w[0], s.what)) return Fail(r.Error.empty() ? "bad " + std::string(s.what) : r.Error);
    }
    struct Switch {
        const char* prefix;
        bool Entries::*flag;
        const char* what;
    };
    const Switch switches[] = {
        {"   Three Layers is ", &Entries::Use3layersCtl, "three layers"},
        {"   Progressive Wobble Shift is ", &Entries::LinearWobbleShiftCtl, "progressive wobble shift"},
        {"   Left / Right Symmetric is ", &Entries::LR_SymmetricCtl, "left/right symmetry"},
        {"   Top Bottom Symmetric is ", &Entries::TB_SymmetricCtl, "top/bottom symmetry"},
        {"   Variable Heights is ", &Entries::VariableheightsCtl, "variable heights"},
        {"   Evolutionary is ", &Entries::EvolutionCtl, "evolutionary pattern"},
    };
    for (const Switch& s : switches) {
        if (!LineAfter(lines, s.prefix, rest)) return Fail(std::string("the report has no line for the ") + s.what);
        if (rest == "CHECKED")
            e.*s.flag = true;
        else if (rest == "UN-CHECKED")
            e.*s.flag = false;
        else
            return Fail(std::string("the report's line for the ") + s.what + " is neither CHECKED nor UN-CHECKED");
    }
    r.Ok = true;
    return r;
}

DesignLoad LoadDesign(const std::string& path, char sep)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open \"" + path + "\"");
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return Fail("cannot read \"" + path + "\"");
    const std::string text = ss.str();
    const size_t first = text.find_first_not_of(" \t\r\n");
    DesignLoad r = first != std::string::npos && text[first] == '{' ? ParseDesignFile(text, sep) : ParseReport(text, sep);
    if (!r.Ok) r.Error = "\"" + path + "\": " + r.Error;
    return r;
}

bool SaveDesign(const Design& d, const std::string& path, std::string* error)
{
    const std::string text = DesignFileText(d);
    SafeFileWriter out;
    const bool ok = out.Open(path) && out.Write(text.data(), text.size()) && out.Commit();
    if (!ok && error != nullptr) *error = out.Error();
    return ok;
}

std::string BaseNameProblem(const std::string& b)
{
    if (b.empty()) return "the base name is empty";
    for (unsigned char c : b) {
        if (c == '/') return "the base name holds a path separator '/'; choose the folder with --out";
        if (c < 0x20 || c == 0x7f) return "the base name holds a control character";
    }
    return "";
}

std::string BaseNameOfSetFile(const std::string& name)
{
    for (const FileSetEntry& e : kFileSet) {
        const std::string suffix = e.Suffix;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
    }
    return name;
}
