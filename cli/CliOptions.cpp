#include "cli/CliOptions.h"
#include "base/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "model/Fields.h"
#include "model/LayoutFile.h"
#include "base/NumberFormat.h"

namespace grovanta {

namespace {

void PadTo(std::string& line, size_t column)
{
    line.resize(std::max(line.size() + 1, column), ' ');
}

// Options of the program itself (the fields' options come from the table).
const char* const kValueOptions[] = {"--out",   "--formats", "--design", "--layout",   "--save-design",
                                     "--seeds", "--jobs",    "-j",       "--lock-wait"};
const char* const kFlagOptions[] = {"--mm", "--report", "--help", "-h", "--version", "--force"};

bool TakesValue(const std::string& name)
{
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), name) != std::end(kValueOptions)) return true;
    if (name.rfind("--", 0) != 0) return false;
    const Field* f = FindField(std::string_view(name).substr(2));
    return f != nullptr && f->Kind != FieldKind::Units;
}

bool IsFlag(const std::string& name)
{
    return std::find(std::begin(kFlagOptions), std::end(kFlagOptions), name) != std::end(kFlagOptions);
}

bool ParseFormats(const std::string& v, FormatSet& formats, std::string* error)
{
    formats = FormatSet::None();
    size_t start = 0;
    while (start <= v.size()) {
        const size_t comma = std::min(v.find(',', start), v.size());
        const std::string one = v.substr(start, comma - start);
        const OutputFormat* f = FindFormat(one);
        if (f == nullptr || !f->Choosable) {
            *error = "--formats: \"" + Printable(Shortened(one)) + "\" is not one of " + ChoosableFormatKeys(", ");
            return false;
        }
        formats.Set(one, true);
        start = comma + 1;
    }
    return true;
}

bool ParseInt(const std::string& s, long& out)
{
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stol(s);
    return true;
}

// One field's option: as typed into the field (numbers clamped and rounded
// with a warning, strict ones refused outside their range), switches as
// yes/no words, choices by their keys, texts as they are.
bool TakeField(const Field& f, const std::string& option, const std::string& v, CliRequest& q, char sep,
               std::string* error)
{
    switch (f.Kind) {
    case FieldKind::Number: {
        FloatEntry& e = q.entries.*(f.Entry);
        if (f.Strict) {
            FloatEntry probe = e;
            probe.MinValue = -1e9f;
            probe.MaxValue = 1e9f;
            if (!EnterNumber(probe, v).Ok || probe.Value() < f.Min || probe.Value() > f.Max) {
                *error = option + ": \"" + Printable(Shortened(v)) + "\" is not a " + (f.Length ? "length" : "number") + " from " +
                         ShortNumber(f.Min, sep) + " to " + ShortNumber(f.Max, sep);
                return false;
            }
        }
        const EnteredNumber n = EnterNumber(e, v);
        if (!n.Ok) {
            *error = option + ": \"" + Printable(Shortened(v)) + "\" is not a number (decimal separator '" + std::string(1, sep) +
                     "'" + (sep != '.' ? " or '.'" : "") + ")";
            return false;
        }
        if (n.Clamped)
            q.warnings.push_back(option + ": " + Printable(Shortened(v)) + " is outside " + ShortNumber(e.MinValue, sep) + " to " +
                                 ShortNumber(e.MaxValue, sep) + "; using " + e.Text + ZeroNote(f, e.Value()));
        else if (n.Rounded)
            q.warnings.push_back(option + ": " + Printable(Shortened(v)) + " was rounded by the field; using " + e.Text +
                                 ZeroNote(f, e.Value()));
        return true;
    }
    case FieldKind::Switch:
        if (ParseSwitch(v, q.entries.*(f.Flag))) return true;
        *error = option + ": \"" + Printable(Shortened(v)) + "\" is not true/false, yes/no, on/off or 1/0";
        return false;
    case FieldKind::Choice: {
        const int i = f.ChoiceIndex(v);
        if (i >= 0) {
            q.entries.*(f.Choice) = i;
            return true;
        }
        std::string keys;
        for (int k = 0; k < f.ChoiceCount; ++k) keys += std::string(k ? ", " : "") + f.Choices[k];
        *error = option + ": \"" + Printable(Shortened(v)) + "\" is not one of " + keys;
        return false;
    }
    case FieldKind::Text: q.entries.*(f.Text) = v; return true;
    case FieldKind::Units: break;
    }
    return false;
}

} // namespace

std::string Printable(const std::string& text)
{
    std::string out;
    auto escape = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                escape(c);
            else
                out += char(c);
            ++i;
            continue;
        }
        // UTF-8 passes (names in other scripts) but for the C1 controls
        // (U+0080-U+009F), which terminals obey; other bytes are escaped.
        const int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool valid = length > 0 && i + size_t(length) <= text.size();
        unsigned long code = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
                !(code >= 0xD800 && code <= 0xDFFF) && !(code >= 0x80 && code <= 0x9F);
        if (!valid) {
            escape(c);
            ++i;
            continue;
        }
        out.append(text, i, size_t(length));
        i += size_t(length);
    }
    return out;
}

std::string SavePathOf(const std::string& dir)
{
    if (dir.empty()) return "./";
    return dir.back() == '/' ? dir : dir + "/";
}

bool ParseSeeds(const std::string& text, std::vector<int>& seeds, std::string* error)
{
    const FloatEntry seedField = InitialEntries().Seed;
    const long lo = long(seedField.MinValue), hi = long(seedField.MaxValue);
    seeds.clear();
    std::set<int> seen;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const size_t dash = item.find('-');
        long a, b;
        const bool ok = dash == std::string::npos ? ParseInt(item, a) && ParseInt(item, b)
                                                  : ParseInt(item.substr(0, dash), a) && ParseInt(item.substr(dash + 1), b);
        if (!ok) {
            *error = "--seeds: \"" + Printable(Shortened(item)) + "\" is not a seed or a range like 100-199";
            return false;
        }
        if (a > b) {
            *error = "--seeds: the range " + Printable(Shortened(item)) + " runs backwards";
            return false;
        }
        if (a < lo || b > hi) {
            *error = "--seeds: " + Printable(Shortened(item)) + " is outside the seeds " + std::to_string(lo) + " to " +
                     std::to_string(hi);
            return false;
        }
        for (long s = a; s <= b; ++s)
            if (seen.insert(int(s)).second) seeds.push_back(int(s));
        start = comma + 1;
    }
    return true;
}

std::string SeedBaseName(const std::string& baseName, int seed)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "_S%04d", seed);
    return baseName + buf;
}

CliParse ParseCli(const std::vector<std::string>& args, char sep)
{
    CliParse r;
    CliRequest& q = r.request;
    q.entries = InitialEntries(sep);
    auto fail = [&](std::string msg) {
        r.Fail(std::move(msg));
        return r;
    };

    // Split into options and their values first, so a value that looks like
    // an option ("--basename --mm") is only ever a value.
    struct Arg {
        std::string name, value;
        bool hasValue;
    };
    std::vector<Arg> list;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            if (i + 1 < args.size()) return fail("unexpected argument \"" + Printable(Shortened(args[i + 1])) + "\" (see --help)");
            break;
        }
        const size_t eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            list.push_back({a.substr(0, eq), a.substr(eq + 1), true});
            continue;
        }
        if (TakesValue(a)) {
            if (i + 1 >= args.size()) return fail(a + " needs a value");
            list.push_back({a, args[++i], true});
            continue;
        }
        if (IsFlag(a)) {
            list.push_back({a, "", false});
            continue;
        }
        if (a.rfind("-", 0) == 0) return fail("unknown option \"" + Printable(Shortened(a)) + "\" (see --help)");
        return fail("unexpected argument \"" + Printable(Shortened(a)) + "\" (see --help)");
    }

    bool mm = false;
    const Arg* design = nullptr;
    for (const Arg& a : list) {
        if (a.name == "--help" || a.name == "-h") q.help = true;
        if (a.name == "--version") q.version = true;
        if (a.name == "--mm") {
            if (a.hasValue) return fail("--mm takes no value");
            mm = true;
        }
        if (a.name == "--design") {
            if (design != nullptr) return fail("--design is given twice");
            design = &a;
        }
    }
    if (q.help || q.version) {
        return r;
    }
    if (design != nullptr) {
        if (mm) return fail("--mm and --design cannot be combined: the design names its unit system");
        DesignLoad d = LoadDesign(design->value, sep);
        if (!d.Ok()) return fail("--design: " + Printable(d.Error()));
        q.entries = d.Result.Fields;
        q.formats = d.Result.Formats;
        for (const std::string& w : d.Warnings) q.warnings.push_back("--design: " + Printable(w));
        if (d.PatternOnly)
            q.warnings.push_back("--design: a report holds only the pattern; the machining and output settings are the "
                                 "start values unless given as options");
    }
    if (mm) ApplyMetricStartup(q.entries);

    const Arg* layoutFile = nullptr;
    bool panelSize = false; // --panel-width or --panel-height given
    for (const Arg& a : list) {
        if (a.name == "--mm" || a.name == "--design") continue;
        if (a.name == "--layout") {
            if (a.value.empty()) return fail("--layout needs a file: a design file or a CSV file");
            layoutFile = &a;
            continue;
        }
        panelSize = panelSize || a.name == "--panel-width" || a.name == "--panel-height";
        if (a.name == "--report") {
            if (a.hasValue) return fail("--report takes no value");
            q.printReport = true;
            continue;
        }
        if (a.name == "--force") {
            if (a.hasValue) return fail("--force takes no value");
            q.force = true;
            continue;
        }
        const std::string& v = a.value;
        std::string error;
        const Field* field = a.name.rfind("--", 0) == 0 ? FindField(std::string_view(a.name).substr(2)) : nullptr;
        if (a.name == "--formats") {
            if (!ParseFormats(v, q.formats, &error)) return fail(error);
        } else if (a.name == "--out") {
            if (v.empty()) return fail("--out needs a folder");
            q.outDir = v;
        } else if (a.name == "--save-design") {
            if (v.empty()) return fail("--save-design needs a file name");
            q.saveDesign = v;
        } else if (a.name == "--seeds") {
            if (!ParseSeeds(v, q.seeds, &error)) return fail(error);
        } else if (a.name == "--jobs" || a.name == "-j") {
            long n;
            if (!ParseInt(v, n) || n < 1 || n > 256) return fail(a.name + ": \"" + Printable(Shortened(v)) + "\" is not a count from 1 to 256");
            q.jobs = int(n);
        } else if (a.name == "--lock-wait") {
            long n;
            if (!ParseInt(v, n) || n < 0 || n > 86400)
                return fail("--lock-wait: \"" + Printable(Shortened(v)) + "\" is not a number of seconds from 0 to 86400");
            q.lockWaitSeconds = int(n);
        } else if (field == nullptr || field->Kind == FieldKind::Units) {
            return fail("unknown option \"" + Printable(Shortened(a.name)) + "\" (see --help)");
        } else if (!TakeField(*field, a.name, v, q, sep, &error)) {
            return fail(error);
        }
    }
    // The layout's front is the panel, whatever else was given.
    Layout layout = q.entries.PanelLayout;
    if (layoutFile != nullptr)
        if (const Status s = LoadLayout(layoutFile->value, sep, q.entries.Millimetres, layout); !s)
            return fail("--layout: " + Printable(s.Error()));
    if (!layout.Empty()) {
        if (const Status s = ApplyLayout(q.entries, layout); !s)
            return fail((layoutFile != nullptr ? "--layout: " : "--design: ") + Printable(s.Error()));
        if (panelSize)
            q.warnings.push_back("the panel's size is the layout's front, " + q.entries.PanelWidth.Text + " x " +
                                 q.entries.PanelHeight.Text + "; --panel-width and --panel-height are not used");
    }
    if (q.formats.Has("gcode"))
        if (const Status usable = CheckPrograms(MachiningOf(q.entries), q.entries.Millimetres); !usable) return fail(usable.Error());
    // The relief is what the programs would carve: refused where they would be.
    if (q.formats.Has("relief"))
        if (const Status usable = CheckMachining(MachiningOf(q.entries)); !usable)
            return fail("--formats relief: " + usable.Error());
    // No option does nothing in silence: those of the other strategy or tool
    // shape are named (once each, as given).
    std::set<std::string> named;
    for (const Arg& a : list) {
        const Field* f = a.name.rfind("--", 0) == 0 ? FindField(std::string_view(a.name).substr(2)) : nullptr;
        if (f == nullptr || f->Applies == nullptr || f->Applies(q.entries) || !named.insert(a.name).second) continue;
        q.warnings.push_back(a.name + " is not used: " + NotApplying(*f, q.entries));
    }
    const Entries& e = q.entries;
    for (const std::string& w :
         UnitSlipWarnings(e.Millimetres, e.PanelWidth.Value(), e.PanelHeight.Value(), MachiningOf(e),
                          design != nullptr ? std::string("is the design file in the other unit?")
                          : e.Millimetres ? std::string("for inches leave out --mm")
                                          : std::string("for millimetres add --mm")))
        q.warnings.push_back(w);
    for (const Field& f : kFields)
        if (f.Kind == FieldKind::Text && f.Check != nullptr)
            if (const Status s = f.Check(q.entries.*f.Text); !s) return fail("--" + std::string(f.Key) + ": " + s.Error());
    return r;
}

std::string CliHelp(char sep)
{
    const Entries inch = InitialEntries(sep);
    Entries metric = InitialEntries(sep);
    ApplyMetricStartup(metric);
    std::string h =
        "Usage: grovanta-cli [--mm | --design FILE] [--OPTION VALUE ...] [--out DIR] [--basename NAME]\n"
        "                    [--report] [--formats LIST] [--merge B] [--trim MODE] [--overcut LENGTH]\n"
        "                    [--seeds LIST [-j N]] [--save-design FILE]\n"
        "\n"
        "Draws a groove pattern and saves its file set (report, BMP previews, EPS\n"
        "documents) as the window's \"Save All Files\" does. Each value is taken as if\n"
        "typed into its field: out-of-range values are clamped and values with more\n"
        "digits than the field shows are rounded (each with a warning). Numbers take a\n"
        "decimal point whatever the locale, and the locale's separator too.\n"
        "\n";
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Units) continue;
        std::string line = "  --" + std::string(f.Key);
        PadTo(line, 30);
        h += line + f.Summary + "\n";
    }
    h += "  --design FILE               start from a design file (.grovanta) or the report (.txt)\n"
         "                              of an earlier save; the other options override it\n"
         "  --layout FILE               panels sharing the pattern (a design file's layout, or a CSV file\n"
         "                              with the header name,width,height,x,y): drawn over their front,\n"
         "                              SVG, DXF, G-code and relief written per panel as NAME_<panel>_...,\n"
         "                              with NAME_Layout.png and the cut list NAME_Layout.txt\n"
         "  --save-design FILE          keep the design (fields, unit system, output choices, layout)\n"
         "  --out DIR                   folder to write into, made if missing (default: current folder)\n"
         "  --report                    also print the parameter report\n"
         "  --force                     write G-code even when it would cut for more than 50,000 minutes\n"
         "  --formats LIST              files besides the report, from " + ChoosableFormatKeys(",") +
         " (default: " + FormatKeys(FormatSet()) + ")\n";
    for (const Field& f : kFields) {
        if (!f.Output) continue;
        std::string line = "  --" + std::string(f.Key);
        switch (f.Kind) {
        case FieldKind::Switch: line += " B"; break;
        case FieldKind::Choice:
            line += " ";
            for (int k = 0; k < f.ChoiceCount; ++k) line += std::string(k ? "|" : "") + f.Choices[k];
            break;
        case FieldKind::Number: line += f.Length ? " LENGTH" : " V"; break;
        case FieldKind::Text: line += " NAME"; break;
        case FieldKind::Units: break;
        }
        PadTo(line, 30);
        line += std::string(f.Summary) + " (default: ";
        switch (f.Kind) {
        case FieldKind::Switch: line += inch.*f.Flag ? "true" : "false"; break;
        case FieldKind::Choice: line += f.Choices[inch.*f.Choice]; break;
        case FieldKind::Number: line += ShortNumber(f.StartInch, sep); break;
        case FieldKind::Text: line += inch.*f.Text; break;
        case FieldKind::Units: break;
        }
        h += line + ")\n";
    }
    h += "                              (G-code pockets the same merged, trimmed regions)\n"
         "  --seeds LIST                one set per seed, named NAME_S0042...: 100-199 or 7,42,300\n"
         "  -j N, --jobs N              sets drawn at once with --seeds (default: one per core)\n"
         "  --lock-wait SECONDS         wait at most this long for another save of the same set (default: 600)\n"
         "  --help, --version\n"
         "  --                          ends the options\n"
         "\n"
         "Numeric options: range, default (inch; with --mm), unit\n";
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Number || f.Output) continue;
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
    h += "\nMachining settings for --formats gcode are numeric options above (--tool-diameter ...) and\n"
         "these choices:\n";
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Choice || f.Output) continue;
        std::string line = "  --" + std::string(f.Key) + " ";
        for (int k = 0; k < f.ChoiceCount; ++k) line += (k ? "|" : "") + std::string(f.Choices[k]);
        PadTo(line, 32);
        if (line.back() != ' ') line += ' ';
        h += line + f.Summary + ", default " + f.Choices[int(f.StartInch)] + "\n";
    }
    h += "\nSwitches: true/false, yes/no, on/off or 1/0\n";
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Switch || f.Output) continue;
        std::string line = "  --" + std::string(f.Key) + " B";
        PadTo(line, 32);
        line += std::string(f.Summary) + ", default " + (inch.*(f.Flag) ? "true" : "false");
        h += line + "\n";
    }
    h += "\nExit codes: 0 saved, 1 a file could not be written, 2 bad arguments or programs refused (through the\n"
         "board, a spindle at 0, a job of weeks without --force; nothing written).\n"
         "With --seeds: the worst of the sets.\n";
    return h;
}

} // namespace grovanta
