#include "CliOptions.h"

#include <algorithm>
#include <cctype>

#include "NumberFormat.h"

namespace {

enum class Unit { Length, Count, Percent, Seed, Wobbles };

struct NumericOption {
    const char* name;
    FloatEntry Entries::*entry;
    Unit unit;
    const char* what;
};

struct BoolOption {
    const char* name;
    bool Entries::*flag;
    const char* what;
};

const NumericOption kNumeric[] = {
    {"--panel-width", &Entries::PanelXCtl, Unit::Length, "Panel width (X)"},
    {"--panel-height", &Entries::PanelYCtl, Unit::Length, "Panel height (Y)"},
    {"--border-x", &Entries::LR_BorderCtl, Unit::Length, "Border left and right"},
    {"--border-y", &Entries::TB_BorderCtl, Unit::Length, "Border below and above"},
    {"--groove-sets", &Entries::GrooveSetsCtl, Unit::Count, "Groove sets (one groove per layer each)"},
    {"--min-cycle-width", &Entries::MinCycleLengthCtl, Unit::Length, "Minimum cycle width"},
    {"--max-cycle-width", &Entries::MaxCycleLengthCtl, Unit::Length, "Maximum cycle width"},
    {"--min-height", &Entries::MinGrooveHeightCtl, Unit::Length, "Minimum groove height"},
    {"--max-height", &Entries::MaxGrooveHeightCtl, Unit::Length, "Maximum groove height"},
    {"--seed", &Entries::SeedCtl, Unit::Seed, "Random seed"},
    {"--wobbles-per-line", &Entries::WobblesPerLineCtl, Unit::Wobbles, "Wobbles per line (signed)"},
    {"--wobble-amplitude", &Entries::WobbleAmpCtl, Unit::Percent, "Wobble amplitude, % of maximum height"},
    {"--cycle-width", &Entries::CycleWidthFactorCtl, Unit::Percent, "Cycle width spread, % of mean width"},
    {"--cycle-height", &Entries::CycleAmpFactorCtl, Unit::Percent, "Cycle height spread, % of height range"},
    {"--groove-x-offset", &Entries::GrooveOffsetFactorCtl, Unit::Percent, "Groove X offset, % of mean width"},
};

const BoolOption kBool[] = {
    {"--three-layers", &Entries::Use3layersCtl, "Three layers (three grooves per set)"},
    {"--progressive-wobble-shift", &Entries::LinearWobbleShiftCtl, "Progressive wobble shift"},
    {"--symmetric-left-right", &Entries::LR_SymmetricCtl, "Symmetric left/right edges"},
    {"--variable-heights", &Entries::VariableheightsCtl, "Variable heights"},
    {"--symmetric-top-bottom", &Entries::TB_SymmetricCtl, "Symmetric top/bottom edges"},
    {"--evolutionary", &Entries::EvolutionCtl, "Evolutionary pattern"},
};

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

const char* UnitText(Unit u, bool mm)
{
    switch (u) {
    case Unit::Length: return mm ? "mm" : "inch";
    case Unit::Percent: return "%";
    case Unit::Count: return "sets";
    case Unit::Wobbles: return "periods";
    case Unit::Seed: return "";
    }
    return "";
}

// A limit as a person writes it: no trailing zeros.
std::string Short(float v, char sep)
{
    std::string t = FormatFixed(v, 3, 0, sep);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == sep) t.pop_back();
    return t;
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
        const auto num = std::find_if(std::begin(kNumeric), std::end(kNumeric),
                                      [&](const NumericOption& o) { return a.name == o.name; });
        if (num != std::end(kNumeric)) {
            std::string v;
            if (!value(v)) return fail(a.name + " needs a value");
            FloatEntry& e = q.entries.*(num->entry);
            const auto converted = FloatEntry::Convert(v, sep);
            if (!converted)
                return fail(a.name + ": \"" + v + "\" is not a number (decimal separator '" + std::string(1, sep) +
                            "')");
            const float f = static_cast<float>(*converted);
            e.Text = v;
            e.SetValue(e.Value()); // as when the focus leaves the field
            if (e.MinValue != e.MaxValue && (f < e.MinValue || f > e.MaxValue))
                q.warnings.push_back(a.name + ": " + v + " is outside " + Short(e.MinValue, sep) + " to " +
                                     Short(e.MaxValue, sep) + "; using " + e.Text);
            continue;
        }
        const auto flag = std::find_if(std::begin(kBool), std::end(kBool),
                                       [&](const BoolOption& o) { return a.name == o.name; });
        if (flag != std::end(kBool)) {
            std::string v;
            if (!value(v)) return fail(a.name + " needs a value (true/false, yes/no, on/off, 1/0)");
            bool b;
            if (!ParseBool(v, b)) return fail(a.name + ": \"" + v + "\" is not true/false, yes/no, on/off or 1/0");
            q.entries.*(flag->flag) = b;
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
        "\n"
        "Draws a groove pattern and saves its file set (report, BMP previews, EPS\n"
        "documents) as the window's \"Save All Files\" does. Each value is taken as if\n"
        "typed into its field: out-of-range values are clamped (with a warning) and\n"
        "shown in the field's format.\n"
        "\n"
        "  --mm                        millimetre start-up state (lengths in mm)\n"
        "  --out DIR                   folder to write into (default: current folder)\n"
        "  --basename NAME             base of the file names (default: SaveFile)\n"
        "  --report                    also print the parameter report\n"
        "  --help, --version\n"
        "\n"
        "Numeric options: range, default (inch; with --mm), unit\n";
    for (const NumericOption& o : kNumeric) {
        const FloatEntry& a = inch.*(o.entry);
        const FloatEntry& b = metric.*(o.entry);
        std::string line = "  " + std::string(o.name) + " V";
        PadTo(line, 32);
        line += std::string(o.what) + ": " + Short(a.MinValue, sep) + " to " + Short(a.MaxValue, sep) + ", default " +
                a.Text;
        if (a.Text != b.Text) line += " (" + b.Text + ")";
        const char* unit = UnitText(o.unit, false);
        if (o.unit == Unit::Length)
            line += " inch (mm)";
        else if (*unit != 0)
            line += std::string(" ") + unit;
        h += line + "\n";
    }
    h += "\nSwitches: true/false, yes/no, on/off or 1/0\n";
    for (const BoolOption& o : kBool) {
        std::string line = "  " + std::string(o.name) + " B";
        PadTo(line, 32);
        line += std::string(o.what) + ", default " + (inch.*(o.flag) ? "true" : "false");
        h += line + "\n";
    }
    h += "\nExit codes: 0 saved, 1 a file could not be written, 2 bad arguments.\n";
    return h;
}
