#include "CliOptions.h"

#include <algorithm>
#include <cctype>

#include "Fields.h"
#include "NumberFormat.h"

namespace {

bool ParseBool(std::string v, bool& out)
{
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (v == "true" || v == "yes" || v == "on" || v == "1") {
        out = true;
        return true;
    }
    if (v == "false" || v == "no" || v == "off" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

void PadTo(std::string& line, size_t column)
{
    line.resize(std::max(line.size() + 1, column), ' ');
}

} // namespace

std::string SavePathOf(const std::string& dir)
{
    if (dir.empty()) return "./";
    return dir.back() == '/' ? dir : dir + "/";
}

CliParse ParseCli(const std::vector<std::string>& args, char sep)
{
    CliParse r;
    CliRequest& q = r.request;
    q.entries = InitialEntries(sep);
    auto fail = [&](std::string msg) {
        r.ok = false;
        r.error = std::move(msg);
        return r;
    };

    // Split "--name=value" and find the switches that act before the rest.
    struct Arg {
        std::string name, value;
        bool hasValue;
    };
    std::vector<Arg> list;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const size_t eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos)
            list.push_back({a.substr(0, eq), a.substr(eq + 1), true});
        else
            list.push_back({a, "", false});
    }
    bool mm = false;
    for (const Arg& a : list) {
        if (a.name == "--help" || a.name == "-h") q.help = true;
        if (a.name == "--version") q.version = true;
        if (a.name == "--mm" && !a.hasValue) mm = true;
    }
    if (q.help || q.version) {
        r.ok = true;
        return r;
    }
    if (mm) ApplyMetricStartup(q.entries);

    for (size_t i = 0; i < list.size(); ++i) {
        const Arg& a = list[i];
        auto value = [&](std::string& out) {
            if (a.hasValue) {
                out = a.value;
                return true;
            }
            if (i + 1 >= list.size()) return false;
            const std::string& next = args[i + 2]; // the raw argument after this one
            out = next;
            ++i;
            return true;
        };
        if (a.name == "--mm") {
            if (a.hasValue) return fail("--mm takes no value");
            continue;
        }
        if (a.name == "--report") {
            if (a.hasValue) return fail("--report takes no value");
            q.printReport = true;
            continue;
        }
        if (a.name == "--formats" || a.name == "--merge" || a.name == "--trim" || a.name == "--overcut") {
            std::string v;
            if (!value(v)) return fail(a.name + " needs a value");
            FileSetOptions& f = q.files;
            if (a.name == "--formats") {
                f.Eps = f.Bmp = f.Svg = f.Dxf = false;
                size_t start = 0;
                while (start <= v.size()) {
                    const size_t comma = std::min(v.find(',', start), v.size());
                    const std::string one = v.substr(start, comma - start);
                    if (one == "eps") f.Eps = true;
                    else if (one == "bmp") f.Bmp = true;
                    else if (one == "svg") f.Svg = true;
                    else if (one == "dxf") f.Dxf = true;
                    else return fail("--formats: \"" + one + "\" is not one of eps, bmp, svg, dxf");
                    start = comma + 1;
                }
            } else if (a.name == "--merge") {
                if (!ParseBool(v, f.Geometry.Merge))
                    return fail("--merge: \"" + v + "\" is not true/false, yes/no, on/off or 1/0");
            } else if (a.name == "--trim") {
                if (!ParseTrimMode(v, f.Geometry.Trim))
                    return fail("--trim: \"" + v + "\" is not one of page, material, none");
            } else {
                const auto converted = FloatEntry::Convert(v, sep);
                if (!converted || *converted < 0 || *converted > 1000)
                    return fail("--overcut: \"" + v + "\" is not a length from 0 to 1000");
                f.Geometry.Overcut = *converted;
            }
            continue;
        }
        if (a.name == "--out" || a.name == "--basename") {
            std::string v;
            if (!value(v)) return fail(a.name + " needs a value");
            if (a.name == "--out") {
                if (v.empty()) return fail("--out needs a folder");
                q.outDir = v;
            } else {
                q.baseName = v;
            }
            continue;
        }
        const Field* field = a.name.rfind("--", 0) == 0 ? FindField(std::string_view(a.name).substr(2)) : nullptr;
        if (field != nullptr && field->Kind == FieldKind::Number) {
            std::string v;
            if (!value(v)) return fail(a.name + " needs a value");
            FloatEntry& e = q.entries.*(field->Entry);
            const auto converted = FloatEntry::Convert(v, sep);
            if (!converted)
                return fail(a.name + ": \"" + v + "\" is not a number (decimal separator '" + std::string(1, sep) +
                            "')");
            const float f = static_cast<float>(*converted);
            e.Text = v;
            e.SetValue(e.Value()); // as when the focus leaves the field
            if (e.MinValue != e.MaxValue && (f < e.MinValue || f > e.MaxValue))
                q.warnings.push_back(a.name + ": " + v + " is outside " + ShortNumber(e.MinValue, sep) + " to " +
                                     ShortNumber(e.MaxValue, sep) + "; using " + e.Text);
            continue;
        }
        if (field != nullptr && field->Kind == FieldKind::Switch) {
            std::string v;
            if (!value(v)) return fail(a.name + " needs a value (true/false, yes/no, on/off, 1/0)");
            bool b;
            if (!ParseBool(v, b)) return fail(a.name + ": \"" + v + "\" is not true/false, yes/no, on/off or 1/0");
            q.entries.*(field->Flag) = b;
            continue;
        }
        return fail("unknown option \"" + a.name + "\" (see --help)");
    }
    r.ok = true;
    return r;
}

std::string CliHelp(char sep)
{
    const Entries inch = InitialEntries(sep);
    Entries metric = InitialEntries(sep);
    ApplyMetricStartup(metric);
    std::string h =
        "Usage: grovanta-cli [--mm] [--OPTION VALUE ...] [--out DIR] [--basename NAME] [--report]\n"
        "                    [--formats LIST] [--merge B] [--trim MODE] [--overcut LENGTH]\n"
        "\n"
        "Draws a groove pattern and saves its file set (report, BMP previews, EPS\n"
        "documents) as the window's \"Save All Files\" does. Each value is taken as if\n"
        "typed into its field: out-of-range values are clamped (with a warning) and\n"
        "shown in the field's format.\n"
        "\n";
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Units) continue;
        std::string line = "  --" + std::string(f.Key);
        PadTo(line, 30);
        h += line + f.Summary + "\n";
    }
    h += "  --out DIR                   folder to write into (default: current folder)\n"
         "  --basename NAME             base of the file names (default: SaveFile)\n"
         "  --report                    also print the parameter report\n"
         "  --formats LIST              files besides the report, from eps,bmp,svg,dxf (default: eps,bmp)\n"
         "  --merge B                   SVG/DXF: merge overlapping grooves of a layer (default: true)\n"
         "  --trim page|material|none   SVG/DXF: trim to the page, the panel or not at all (default: page)\n"
         "  --overcut LENGTH            SVG/DXF: grow the panel by this much for --trim material (default: 0)\n"
         "  --help, --version\n"
         "\n"
         "Numeric options: range, default (inch; with --mm), unit\n";
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Number) continue;
        const FloatEntry& a = inch.*(f.Entry);
        const FloatEntry& b = metric.*(f.Entry);
        std::string line = "  --" + std::string(f.Key) + " V";
        PadTo(line, 32);
        line += std::string(f.Summary) + ": " + ShortNumber(a.MinValue, sep) + " to " + ShortNumber(a.MaxValue, sep) +
                ", default " + a.Text;
        if (a.Text != b.Text) line += " (" + b.Text + ")";
        if (f.Length)
            line += " inch (mm)";
        else if (*f.Unit != 0)
            line += std::string(" ") + f.Unit;
        h += line + "\n";
    }
    h += "\nSwitches: true/false, yes/no, on/off or 1/0\n";
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Switch) continue;
        std::string line = "  --" + std::string(f.Key) + " B";
        PadTo(line, 32);
        line += std::string(f.Summary) + ", default " + (inch.*(f.Flag) ? "true" : "false");
        h += line + "\n";
    }
    h += "\nExit codes: 0 saved, 1 a file could not be written, 2 bad arguments.\n";
    return h;
}
