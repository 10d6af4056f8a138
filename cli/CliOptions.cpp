/*
 * Turns the command line into a CliRequest and builds the help text, both from one table of
 * program options plus the field table. ParseCli splits the arguments into names and values, then
 * works in passes: help and version, the design or metric start, library tools and a drawn
 * outline, the remaining options from left to right, and last the layout and the review of the
 * result. The passes write into the same q.entries, so a later one overrides an earlier one and
 * their order decides which value stands. The first failure ends the parse, while warnings gather
 * in q.warnings. CliHelp walks the same two tables, so a new row or field shows up in parsing and
 * help together.
 */
#include "cli/CliOptions.h"

#include "writers/Post.h"
#include "model/ToolLibrary.h"
#include "cam/MachineProfile.h"
#include "model/OutlineFile.h"
#include "base/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "cam/JobSize.h"
#include "model/FieldInput.h"
#include "model/Fields.h"
#include "model/LayoutFile.h"
#include "model/Review.h"
#include "model/Translate.h"
#include "base/NumberFormat.h"

namespace grovanta {

namespace {

// Fills with spaces up to `column`, and adds at least one even when the line is already that long,
// so an option never runs into its summary: 12 characters padded to 30 become 30, 35 become 36.
void PadTo(std::string& line, size_t column)
{
    line.resize(std::max(line.size() + 1, column), ' ');
}

// Starts from no formats, so the list replaces the default choice instead of adding to it. One bad
// name refuses the whole list.
Result<FormatSet> ParseFormats(const std::string& v)
{
    FormatSet formats = FormatSet::None();
    size_t start = 0;
    // Runs while start <= size, so the piece after the last comma is looked up too, even an empty
    // one. For "a,b" start goes 0, 2, 4, and 4 > 3 ends it; without a comma left, min() turns npos
    // into the end of the text.
    while (start <= v.size()) {
        const size_t comma = std::min(v.find(',', start), v.size());
        const std::string one = v.substr(start, comma - start);
        const OutputFormat* f = FindFormat(one);
        // A format can be known and still not be choosable here; both cases get the same message,
        // which lists the choosable keys.
        if (f == nullptr || !f->Choosable)
            return Status::Failure("--formats: \"" + Printable(Shortened(one)) + "\" is not one of " +
                                   ChoosableFormatKeys(", "));
        formats.Set(one, true);
        start = comma + 1;
    }
    return formats;
}

// A count from `lo` to `hi` for an option.
Result<int> CountOption(const std::string& option, const std::string& v, long lo, long hi, const char* what)
{
    long n;
    // ParseDigits has to come first: n has no value until it succeeds, and the range checks after
    // it are skipped when it fails.
    if (!ParseDigits(v, n) || n < lo || n > hi)
        return Status::Failure(option + ": \"" + Printable(Shortened(v)) + "\" is not " + what + " from " +
                               std::to_string(lo) + " to " + std::to_string(hi));
    return int(n);
}

// The options of the program itself, in the order its help lists them (the
// fields' options come from the field table). An option without Take is
// handled on its own: --design (like --mm) first wherever it stands,
// --layout after the fields, --help and --version alone.
struct ProgramOption {
    // Spelled with its dashes, as FindProgramOption compares it to the whole argument.
    const char* Name = "";
    const char* Alias = nullptr; // a short name
    // Besides naming the value in the help, this decides the parsing: when set, the next argument
    // is consumed as the value whatever it looks like; when null, a value given with "=" is
    // refused.
    const char* Value = nullptr; // what its value is called; none: a switch
    // Its help, lines after the first indented; "{formats}", "{default
    // formats}" and "{longest job}" stand for what they name.
    const char* Help = "";
    // Gets the option's name as typed, so an error about -j says "-j" and not "--jobs". A failure
    // returned here ends the parse.
    Status (*Take)(const std::string& option, const std::string& value, CliRequest& q) = nullptr;
    // The fields of the saved files are listed after it in the help.
    bool OutputFieldsAfter = false;
};

// The rows' order matters for the help alone; parsing looks them up by name. A new row without
// Take also needs its own handling in ParseCli, since the loop over the options accepts it and
// does nothing with it.
const ProgramOption kProgramOptions[] = {
    {.Name = "--design",
     .Value = "FILE",
     .Help = "start from a design file (.grovanta) or the report (.txt)\n"
             "of an earlier save; the other options override it"},
    {.Name = "--layout",
     .Value = "FILE",
     .Help = "panels sharing the pattern (a design file's layout, or a CSV file\n"
             "with the header name,width,height,x,y): drawn over their front,\n"
             "SVG, DXF, G-code and relief written per panel as NAME_<panel>_...,\n"
             "with NAME_Layout.png and the cut list NAME_Layout.txt"},
    {.Name = "--save-design",
     .Value = "FILE",
     .Help = "keep the design (fields, unit system, output choices, layout)",
     .Take = [](const std::string&, const std::string& v, CliRequest& q) {
         // An empty value can arrive as "--save-design=" or as an empty quoted argument, both of
         // which pass the splitting step.
         if (v.empty()) return Status::Failure("--save-design needs a file name");
         q.saveDesign = v;
         return Status();
     }},
    {.Name = "--out",
     .Value = "DIR",
     .Help = "folder to write into, made if missing (default: current folder)",
     .Take = [](const std::string&, const std::string& v, CliRequest& q) {
         if (v.empty()) return Status::Failure("--out needs a folder");
         q.outDir = v;
         return Status();
     }},
    {.Name = "--report",
     .Help = "also print the parameter report",
     .Take = [](const std::string&, const std::string&, CliRequest& q) {
         q.printReport = true;
         return Status();
     }},
    {.Name = "--force",
     .Help = "write G-code even when it would cut for more than {longest job} minutes,\n"
             "or when its sizes look typed in the other unit",
     .Take = [](const std::string&, const std::string&, CliRequest& q) {
         q.force = true;
         return Status();
     }},
    {.Name = "--formats",
     .Value = "LIST",
     .Help = "files besides the report, from {formats} (default: {default formats})",
     .Take = [](const std::string&, const std::string& v, CliRequest& q) -> Status {
         const Result<FormatSet> formats = ParseFormats(v);
         // q.formats is replaced only by a list that parsed whole, so of two --formats the later
         // one counts alone.
         if (formats) q.formats = formats.Value();
         return formats;
     },
     .OutputFieldsAfter = true},
    {.Name = "--post",
     .Value = "FILE",
     .Help = "write the programs with this post file (the controller's start and\n"
             "end blocks, language and extension) instead of --dialect's",
     .Take = [](const std::string&, const std::string& v, CliRequest& q) -> Status {
         if (v.empty()) return Status::Failure("--post needs a post file");
         // The file's text lands in q.postText beside the parsed post. The two belong together:
         // ParseCli also sets both from a design, and drops both when --dialect overrides the
         // design's post.
         Result<Post> post = LoadPost(v, &q.postText);
         if (!post) return post;
         q.post = std::make_shared<const Post>(post.Value());
         return Status();
     }},
    {.Name = "--machine",
     .Value = "NAME|FILE",
     .Help = "the machine the programs are for: its controller, and a job beyond its\n"
             "travel refused (grbl-router, linuxcnc-router, or a profile file)",
     .Take = [](const std::string&, const std::string& v, CliRequest& q) -> Status {
         if (v.empty()) return Status::Failure("--machine needs a machine's name or a profile file");
         std::string text;
         // Built-in profiles are tried before the file system, so a file that shares a built-in
         // key has to be given with a path, such as ./NAME.
         for (const MachineProfileRow& row : MachineProfiles())
             if (v == row.Key) text = row.Text;
         if (text.empty()) {
             Result<std::string> read = ReadSmallFile(v, 64 * 1024);
             if (!read)
                 return Status::Failure("--machine: \"" + Printable(Shortened(v)) +
                                        "\" is neither grbl-router nor linuxcnc-router, nor a profile file: " +
                                        read.Error());
             text = read.Value();
         }
         Result<MachineProfile> m = ParseMachineProfile(text);
         if (!m) return Status::Failure("--machine: the profile \"" + Printable(Shortened(v)) + "\": " + m.Error());
         // Its controller, as --dialect would set it (a later --dialect wins).
         if (!m.Value().Controller.empty()) {
             // Dereferenced without a check, so the field table must keep a field with the key
             // "dialect".
             const Field& dialect = *FindField("dialect");
             // Writes into q.entries at once, like a typed option. As options are taken from left
             // to right, a --dialect standing before --machine is replaced by the profile's
             // controller.
             if (!EnterField(dialect, m.Value().Controller, q.entries).Ok())
                 return Status::Failure("--machine: the profile's controller \"" + Printable(m.Value().Controller) +
                                        "\" is not one of the controllers");
         }
         // Set last, after the profile has parsed and its controller was accepted.
         q.machine = std::make_shared<const MachineProfile>(m.Value());
         return Status();
     }},
    {.Name = "--tool",
     .Value = "NAME",
     .Help = "take a library tool's shape, sizes, flutes and feeds (for --material) into\n"
             "the tool's fields, before the other options (see --tool-library)"},
    {.Name = "--roughing-tool",
     .Value = "NAME|DIAMETER",
     .Help = "carving: rough first with a library end mill (its diameter and feed for\n"
             "--material) or an end mill of this diameter (--roughing-diameter)"},
    {.Name = "--outline-file",
     .Value = "FILE",
     .Help = "the door's outline drawn in a CAD program, door.dxf or door.svg: its largest\n"
             "closed outline is the door, those inside it are left uncarved (--outline drawn)"},
    {.Name = "--tool-library",
     .Value = "FILE",
     .Help = "the tools --tool names (a JSON library; the starter library of common\n"
             "router bits unless given)"},
    {.Name = "--export-tools",
     .Value = "PATH",
     .Help = "write the tool library (--tool-library's, or the starter library) as a\n"
             "LinuxCNC tool table (PATH ending in .tbl) or as FreeCAD's tool bits and\n"
             "library in a Tools folder (PATH/Bit, PATH/Library/grovanta.fctl), and stop",
     .Take = [](const std::string&, const std::string& v, CliRequest& q) {
         if (v.empty()) return Status::Failure("--export-tools needs a file or a folder");
         q.exportTools = v;
         return Status();
     }},
    {.Name = "--material",
     .Value = "NAME",
     .Help = "whose feeds --tool takes: hardwood (default), softwood, mdf or plastic"},
    {.Name = "--seeds",
     .Value = "LIST",
     .Help = "one set per seed, named NAME_S0042...: 100-199 or 7,42,300",
     .Take = [](const std::string&, const std::string& v, CliRequest& q) -> Status {
         const Result<std::vector<int>> seeds = ParseSeeds(v);
         if (!seeds) return Status::Failure("--seeds: " + seeds.Error());
         q.seeds = seeds.Value();
         return Status();
     }},
    {.Name = "--jobs",
     .Alias = "-j",
     .Value = "N",
     .Help = "sets drawn at once with --seeds (default: one per core)",
     .Take = [](const std::string& option, const std::string& v, CliRequest& q) -> Status {
         const Result<int> n = CountOption(option, v, 1, 256, "a count");
         // jobs is left as it was when the count is refused; returning n then passes its error on
         // as the Status.
         if (n) q.jobs = n.Value();
         return n;
     }},
    {.Name = "--lock-wait",
     .Value = "SECONDS",
     .Help = "wait at most this long for another save of the same set (default: 600)",
     .Take = [](const std::string& option, const std::string& v, CliRequest& q) -> Status {
         const Result<int> n = CountOption(option, v, 0, 86400, "a number of seconds");
         if (n) q.lockWaitSeconds = n.Value();
         return n;
     }},
    {.Name = "--help", .Alias = "-h", .Help = "this help"},
    {.Name = "--version", .Help = "the program's name and version"},
};

const ProgramOption* FindProgramOption(const std::string& name)
{
    // Whole names only: no abbreviations, and "--name=value" must be split before it gets here.
    // The pointer goes into the static table, so it stays valid.
    for (const ProgramOption& o : kProgramOptions)
        if (name == o.Name || (o.Alias != nullptr && name == o.Alias)) return &o;
    return nullptr;
}

// Tells the splitting step whether to consume the next argument. Program options are asked first,
// then the fields. A field of kind Switch does take a value (yes/no words); one of kind Units
// stands alone.
bool TakesValue(const std::string& name)
{
    if (const ProgramOption* o = FindProgramOption(name)) return o->Value != nullptr;
    if (name.rfind("--", 0) != 0) return false;
    const Field* f = FindField(std::string_view(name).substr(2));
    return f != nullptr && f->Kind != FieldKind::Units;
}

bool IsFlag(const std::string& name)
{
    // --mm has no row in kProgramOptions, so it is named here.
    if (name == "--mm") return true;
    const ProgramOption* o = FindProgramOption(name);
    return o != nullptr && o->Value == nullptr;
}

// "50,000".
std::string Grouped(long n)
{
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // gets one at 4, then at 1, giving "1,234,567". n must not be negative, as the sign would be
    // counted like a digit.
    std::string t = std::to_string(n);
    for (int i = int(t.size()) - 3; i > 0; i -= 3) t.insert(size_t(i), ",");
    return t;
}

// The help of one program option, its lines after the first indented.
std::string OptionHelp(const ProgramOption& o)
{
    // An alias of an option with a value comes first and repeats the value, "-j N, --jobs N"; an
    // alias of a switch follows the name, "--help, -h".
    std::string line = "  ";
    line += o.Alias != nullptr && o.Value != nullptr ? std::string(o.Alias) + " " + o.Value + ", " : "";
    line += o.Name;
    if (o.Value != nullptr) line += std::string(" ") + o.Value;
    if (o.Alias != nullptr && o.Value == nullptr) line += std::string(", ") + o.Alias;
    PadTo(line, 30);
    std::string help = o.Help;
    // Replaces the first occurrence of a mark and leaves a help text without it alone. "{formats}"
    // cannot match inside "{default formats}", because the brace is part of the mark.
    auto put = [&](const std::string& mark, const std::string& text) {
        if (const size_t at = help.find(mark); at != std::string::npos) help.replace(at, mark.size(), text);
    };
    put("{formats}", ChoosableFormatKeys(","));
    put("{default formats}", FormatKeys(FormatSet()));
    put("{longest job}", Grouped(long(kLongestJobMinutes)));
    // Indents each further line to column 30, where PadTo put the first. The step of 31 passes the
    // newline and the 30 spaces just inserted: a newline at 10 puts spaces at 11 to 40, and the
    // search goes on at 41.
    for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += 31) help.insert(at + 1, 30, ' ');
    return line + help + "\n";
}

// One field's option: as typed into the field (numbers clamped and rounded
// with a warning, strict ones refused outside their range), switches as
// yes/no words, choices by their keys, texts as they are.
Status TakeField(const Field& f, const std::string& option, const std::string& v, CliRequest& q, char sep)
{
    // EnterField does the checking and the writing into q.entries; the rest of this method only
    // words the outcome. A refusal becomes a failure that ends the parse, an adjustment becomes a
    // warning and the parse goes on.
    const FieldInput in = EnterField(f, v, q.entries);
    const std::string quoted = option + ": \"" + Printable(Shortened(v)) + "\"";
    switch (in.Refused) {
    case Refusal::None: break;
    case Refusal::OutsideRange:
        return Status::Failure(quoted + " is not a " + (f.Length ? "length" : "number") + " from " +
                               ShortNumber(f.Min, sep) + " to " + ShortNumber(f.Max, sep));
    case Refusal::NotANumber:
        // The message offers '.' as well when the locale's separator is another one, since both
        // are accepted.
        return Status::Failure(quoted + " is not a number (decimal separator '" + std::string(1, sep) + "'" +
                               (sep != '.' ? " or '.'" : "") + ")");
    case Refusal::NotASwitch: return Status::Failure(quoted + " is not true/false, yes/no, on/off or 1/0");
    case Refusal::NotAChoice: {
        std::string keys;
        for (int k = 0; k < f.ChoiceCount(); ++k) keys += std::string(k ? ", " : "") + f.ChoiceKey(k);
        return Status::Failure(quoted + " is not one of " + keys);
    }
    case Refusal::Unacceptable: return Status::Failure(option + ": " + in.Reason.Error());
    }
    if (in.Adjusted()) {
        // Read after EnterField, so the warning shows the range and the text the field holds now,
        // not what was typed.
        const FloatEntry& e = q.entries.*(f.Entry);
        // A value that was clamped is reported with its range, even if it was rounded as well; the
        // rounding text is for values that were adjusted without being clamped.
        q.warnings.push_back(option + ": " + Printable(Shortened(v)) +
                             (in.Clamped ? " is outside " + ShortNumber(e.MinValue, sep) + " to " + ShortNumber(e.MaxValue, sep)
                                         : std::string(" was rounded by the field")) +
                             "; using " + e.Text + ZeroNote(f, e.Value()));
    }
    return {};
}

} // namespace


std::string SavePathOf(const std::string& dir)
{
    // Makes a prefix a file name can be appended to: "" gives "./", "out" gives "out/", and "out/"
    // stays as it is.
    if (dir.empty()) return "./";
    return dir.back() == '/' ? dir : dir + "/";
}


std::string SeedBaseName(const std::string& baseName, int seed)
{
    char buf[16];
    // Four digits are the least, not the most: 42 gives "_S0042", 12345 gives "_S12345". The
    // longest int takes 11 characters, so with "_S" and the final zero 14 of the 16 bytes are
    // used.
    std::snprintf(buf, sizeof buf, "_S%04d", seed);
    return baseName + buf;
}

CliParse ParseCli(const std::vector<std::string>& args, char sep)
{
    CliParse r;
    CliRequest& q = r.request;
    // Start values in inches, until a design replaces them or --mm converts them below.
    q.entries = InitialEntries(sep);
    // Marks the result as failed and returns a copy of it, so that each check can be written as
    // "return fail(...)".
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
    // Complete before the passes below start. They keep pointers to its elements, so nothing may
    // be added to or removed from it afterwards.
    std::vector<Arg> list;
    // Starts at 1 because args[0] is the program's own name.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // No option-free arguments are accepted, so whatever follows "--" is an error; a "--"
            // at the very end is harmless.
            if (i + 1 < args.size()) return fail("unexpected argument \"" + Printable(Shortened(args[i + 1])) + "\" (see --help)");
            break;
        }
        // Splits at the first '=', so a value may hold more of them: "--out=a=b" gives the folder
        // "a=b". The name is not checked here; the loop over the options refuses unknown ones. A
        // short alias has no such form: "-j=4" ends below as an unknown option.
        const size_t eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            list.push_back({a.substr(0, eq), a.substr(eq + 1), true});
            continue;
        }
        if (TakesValue(a)) {
            if (i + 1 >= args.size()) return fail(a + " needs a value");
            // ++i steps over the value, so the loop does not read it again as an option.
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
        // These are collected first because they change how the rest is read: help and version
        // stop the parse, while --design and --mm set the values the other options start from.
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
    // Returns before any file is read or field value checked, so a bad number elsewhere on the
    // line does not keep the help from being shown.
    if (q.help || q.version) {
        return r;
    }
    if (design != nullptr) {
        if (mm) return fail("--mm and --design cannot be combined: the design names its unit system");
        DesignLoad d = LoadDesign(design->value, sep);
        if (!d.Ok()) return fail("--design: " + Printable(d.Error()));
        // Replaces all entries at once, so it has to come before anything that writes a single
        // one.
        q.entries = d.Result.Settings;
        q.formats = d.Result.Formats;
        if (!d.Result.OwnPost.empty()) {
            // (Read and checked with the design.)
            q.postText = d.Result.OwnPost;
            q.post = std::make_shared<const Post>(ParsePost(q.postText).Value());
        }
        for (const std::string& w : d.Warnings) q.warnings.push_back("--design: " + Printable(w));
        if (d.PatternOnly)
            q.warnings.push_back("--design: a report holds only the pattern; the machining and output settings are the "
                                 "start values unless given as options");
    }
    // Must precede the library, the outline file and the layout, which are read by the unit in
    // q.entries.Millimetres.
    if (mm) ApplyMetricStartup(q.entries);

    // A library tool fills the tool's fields first; the options after it
    // may change any of them.
    const Arg *tool = nullptr, *library = nullptr, *material = nullptr, *roughing = nullptr, *outline = nullptr;
    for (Arg& a : list) {
        // Picks the variable that remembers this argument, so one test for "given twice" serves
        // all five options.
        const Arg** slot = a.name == "--outline-file"    ? &outline
                           : a.name == "--tool"          ? &tool
                           : a.name == "--tool-library"  ? &library
                           : a.name == "--material"      ? &material
                           : a.name == "--roughing-tool" ? &roughing
                                                         : nullptr;
        if (slot == nullptr) continue;
        if (*slot != nullptr) return fail(a.name + " is given twice");
        *slot = &a;
    }
    // (The library to export: the one given, or the starter library.)
    if (library != nullptr) {
        // Read after the unit system is settled, because the call is given the entries' unit.
        Result<ToolLibrary> loaded = LoadToolLibrary(library->value, UnitOf(q.entries.Millimetres));
        if (!loaded) return fail("--tool-library: " + Printable(loaded.Error()));
        // q.library stays null without --tool-library; the code below takes that to mean the
        // starter library.
        q.library = std::make_shared<const ToolLibrary>(loaded.Value());
    }
    bool exporting = false;
    for (const Arg& a : list) exporting = exporting || a.name == "--export-tools";
    // A drawn outline, in the design's unit, before the options that may change the outline.
    if (outline != nullptr) {
        Result<std::vector<Outline>> read = ReadOutlineFile(outline->value, UnitOf(q.entries.Millimetres));
        if (!read) return fail("--outline-file: " + Printable(read.Error()));
        q.entries.DrawnOutline = std::move(read.Value());
        // Set ahead of the options, so an --outline anywhere on the line can still choose another
        // shape; the warning near the end covers that case.
        q.entries.Outline = OutlineShape::Drawn;
    }
    // (A number is the roughing end mill's diameter, a name a library's end mill.)
    char* numberEnd = nullptr;
    // A number is a value strtod reads to its very end: "6.35" is a diameter, while "6mm" stops at
    // the 'm' and is looked up as a tool's name. An empty value counts as a name too, which sends
    // it to the library lookup.
    const bool roughingByName =
        roughing != nullptr && (roughing->value.empty() || (std::strtod(roughing->value.c_str(), &numberEnd), *numberEnd != 0));
    // Both options are of use to --tool, to --roughing-tool with a name, or beside --export-tools.
    // A roughing tool given as a diameter needs no library or material, so it does not lift this
    // refusal.
    if (tool == nullptr && !roughingByName && !exporting && (library != nullptr || material != nullptr))
        return fail(std::string(library != nullptr ? "--tool-library" : "--material") +
                    " names what --tool takes: give --tool NAME");
    Material chosen = Material::Hardwood;
    if (material != nullptr) {
        // The index found is cast straight to Material, so MaterialKeys() must list its keys in
        // the order of that enum. Reaching kMaterialCount means no key matched.
        size_t m = 0;
        while (m < kMaterialCount && material->value != MaterialKeys()[m]) ++m;
        if (m == kMaterialCount)
            return fail("--material: \"" + Printable(Shortened(material->value)) +
                        "\" is not one of hardwood, softwood, mdf, plastic");
        chosen = Material(m);
        q.material = MaterialKeys()[m];
    }
    if (roughing != nullptr) {
        // Renaming the argument in the list leaves the work to the loop over the options: it is
        // checked like a typed field, and a later --roughing-diameter still overrides it. Its
        // messages then name --roughing-diameter.
        if (!roughingByName) {
            // A diameter: as --roughing-diameter, where it stands among the options.
            for (Arg& a : list)
                if (&a == roughing) a.name = "--roughing-diameter";
        } else {
            // A copy that lives to the end of this block, so `found` stays usable through the call
            // below.
            const ToolLibrary lib = q.library != nullptr ? *q.library : StarterLibrary();
            const LibraryTool* found = lib.Find(roughing->value);
            if (found == nullptr)
                return fail("--roughing-tool: the library has no tool \"" + Printable(Shortened(roughing->value)) +
                            "\"; its tools: " + Printable(lib.Names()));
            if (const Status applied = ApplyRoughingTool(*found, lib.Units, chosen, q.entries, q.warnings); !applied)
                return fail("--roughing-tool: " + Printable(applied.Error()));
        }
    }
    // Runs after the roughing tool and before the other options, so a size or feed typed as an
    // option wins over the library's, wherever it stands on the line.
    if (tool != nullptr) {
        const ToolLibrary lib = q.library != nullptr ? *q.library : StarterLibrary();
        const LibraryTool* found = lib.Find(tool->value);
        if (found == nullptr)
            return fail("--tool: the library has no tool \"" + Printable(Shortened(tool->value)) +
                        "\"; its tools: " + Printable(lib.Names()));
        if (const Status applied = ApplyTool(*found, lib.Units, chosen, q.entries, q.warnings); !applied)
            return fail("--tool: " + Printable(applied.Error()));
    }

    const Arg* layoutFile = nullptr;
    bool panelSize = false; // --panel-width or --panel-height given
    for (const Arg& a : list) {
        // Already dealt with by the passes above.
        if (a.name == "--mm" || a.name == "--design" || a.name == "--tool" || a.name == "--tool-library" ||
            a.name == "--material" || a.name == "--roughing-tool" || a.name == "--outline-file")
            continue;
        if (a.name == "--layout") {
            if (a.value.empty()) return fail("--layout needs a file: a design file or a CSV file");
            // Only remembered here: the layout sets the panel's size, so it is applied once all
            // options are in. Of two --layout the last is used.
            layoutFile = &a;
            continue;
        }
        // Remembered for the warning that a layout replaces these sizes.
        panelSize = panelSize || a.name == "--panel-width" || a.name == "--panel-height";
        const Field* field = a.name.rfind("--", 0) == 0 ? FindField(std::string_view(a.name).substr(2)) : nullptr;
        // The program's own options come before the fields, so a field whose key equals one of
        // their names could not be reached.
        if (const ProgramOption* o = FindProgramOption(a.name)) {
            // Catches a switch written with a value, such as "--report=yes".
            if (o->Value == nullptr && a.hasValue) return fail(a.name + " takes no value");
            if (o->Take != nullptr)
                if (const Status s = o->Take(a.name, a.value, q); !s) return fail(s.Error());
        } else if (field == nullptr || field->Kind == FieldKind::Units) {
            // Reached by the "--name=value" form, whose names the splitting step lets through
            // unchecked.
            return fail("unknown option \"" + Printable(Shortened(a.name)) + "\" (see --help)");
        } else if (const Status s = TakeField(*field, a.name, a.value, q, sep); !s) {
            return fail(s.Error());
        }
    }
    // The layout's front is the panel, whatever else was given.
    Layout layout = q.entries.PanelLayout;
    // `layout` starts as the design's own; a file from --layout is loaded into it.
    if (layoutFile != nullptr)
        if (const Status s = LoadLayout(layoutFile->value, sep, q.entries.Millimetres, layout); !s)
            return fail("--layout: " + Printable(s.Error()));
    // With no panels in the layout, the panel keeps the size from the options.
    if (!layout.Empty()) {
        if (const Status s = ApplyLayout(q.entries, layout); !s)
            return fail((layoutFile != nullptr ? "--layout: " : "--design: ") + Printable(s.Error()));
        if (panelSize)
            q.warnings.push_back("the panel's size is the layout's front, " + q.entries.PanelWidth.Text + " x " +
                                 q.entries.PanelHeight.Text + "; --panel-width and --panel-height are not used");
    }
    // The tool paths the formats ask for, refused in the same words
    // whichever format asks.
    const SettingsReview review = ReviewSettings(q.entries, q.formats);
    // The review is made once entries and formats are final, since an option, a tool or the layout
    // could each change its outcome. The same result supplies the warnings at the end.
    if (!review.Refusal) return fail(review.Refusal.Error());
    // No option does nothing in silence: those of the other strategy or tool
    // shape are named (once each, as given).
    std::set<std::string> named;
    for (const Arg& a : list) {
        const Field* f = a.name.rfind("--", 0) == 0 ? FindField(std::string_view(a.name).substr(2)) : nullptr;
        // insert() has to stay last in this chain: it records the name, and a name should be
        // recorded only when a warning follows. An option given twice then warns once, and the
        // --dialect check further down sees whether it was already reported.
        if (f == nullptr || f->Applies == nullptr || f->Applies(q.entries) || !named.insert(a.name).second) continue;
        q.warnings.push_back(a.name + " is not used: " + NotApplying(*f, q.entries));
    }
    // The shape was set to Drawn before the options were taken, so another one here means it was
    // changed afterwards.
    if (outline != nullptr && q.entries.Outline != OutlineShape::Drawn)
        q.warnings.push_back("--outline-file is not used: --outline " +
                             std::string(FindField("outline")->ChoiceKey(int(q.entries.Outline))) + " is given after it");
    // A post is the programs' whole controller: --dialect then says nothing.
    if (q.post != nullptr) {
        bool given = false, dialect = false; // (not given: the design's own)
        // `given` tells a post from the command line from one that came with the design: --post
        // wins over --dialect, but --dialect wins over a design's post.
        for (const Arg& a : list) given = given || a.name == "--post", dialect = dialect || a.name == "--dialect";
        if (!given && dialect) {
            // An option overrides the design: the controller's post, not the design's.
            q.post = nullptr;
            // Cleared together with the post, so that the text of a dropped post does not stay in
            // the request.
            q.postText.clear();
        } else {
            // Only a --post typed on the line is reported; a post that came with the design passes
            // without a word.
            if (given && ToolPathsOf(q.formats) != ToolPathUse::Programs)
                q.warnings.push_back("--post is not used: no programs are written (--formats gcode)");
            if (dialect && named.insert("--dialect").second)
                q.warnings.push_back("--dialect is not used: the programs are written with --post's \"" + q.post->Name +
                                     "\"");
        }
    }
    // The design is asked first because --mm cannot be combined with it, so advice about --mm
    // would not help there.
    const std::string fix = design != nullptr   ? "is the design file in the other unit?"
                            : q.entries.Millimetres ? "for inches leave out --mm"
                                                    : "for millimetres add --mm";
    for (const std::string& slip : review.UnitSlips) q.warnings.push_back(slip + "; " + fix);
    for (const std::string& reversed : review.ReversedRanges) q.warnings.push_back(reversed);
    return r;
}

std::string CliHelp(char sep)
{
    // The defaults shown come from the functions ParseCli starts with, so the help follows a
    // changed start value by itself. Both sets are needed to show the inch and the metric default
    // side by side.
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
    // Units fields are printed on their own, before the table, as they are neither in
    // kProgramOptions nor in the lists by kind below.
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Units) continue;
        std::string line = "  --" + std::string(f.Key);
        PadTo(line, 30);
        h += line + f.Summary + "\n";
    }
    // Called from the loop below right after the row marked OutputFieldsAfter. The lists further
    // down skip fields with Output set, so none is printed twice.
    auto outputFields = [&] {
        for (const Field& f : kFields) {
            if (!f.Output) continue;
            std::string line = "  --" + std::string(f.Key);
            switch (f.Kind) {
            case FieldKind::Switch: line += " B"; break;
            // Choices show their keys in place of a value name, joined by '|', in the field's own
            // order.
            case FieldKind::Choice:
                line += " ";
                for (int k = 0; k < f.ChoiceCount(); ++k) line += std::string(k ? "|" : "") + f.ChoiceKey(k);
                break;
            case FieldKind::Number: line += f.Length ? " LENGTH" : " V"; break;
            case FieldKind::Text: line += " NAME"; break;
            case FieldKind::Units: break;
            }
            PadTo(line, 30);
            line += std::string(f.Summary) + " (default: ";
            // Each kind keeps its default elsewhere: switches and texts in the inch entries,
            // choices as an index from ChoiceOf, numbers in the field's StartInch.
            switch (f.Kind) {
            case FieldKind::Switch: line += inch.*f.Flag ? "true" : "false"; break;
            case FieldKind::Choice: line += f.ChoiceKey(f.ChoiceOf(inch)); break;
            case FieldKind::Number: line += ShortNumber(f.StartInch, sep); break;
            case FieldKind::Text: line += inch.*f.Text; break;
            case FieldKind::Units: break;
            }
            h += line + ")\n";
        }
        h += "                              (G-code pockets the same merged, trimmed regions)\n";
    };
    for (const ProgramOption& o : kProgramOptions) {
        h += OptionHelp(o);
        if (o.OutputFieldsAfter) outputFields();
    }
    h += "  --                          ends the options\n"
         "\n"
         "Numeric options: range, default (inch; with --mm), unit\n";
    // The range shown is the inch one; of the metric entries only the default is used.
    for (const Field& f : kFields) {
        if (f.Kind != FieldKind::Number || f.Output) continue;
        const FloatEntry& a = inch.*(f.Entry);
        const FloatEntry& b = metric.*(f.Entry);
        std::string line = "  --" + std::string(f.Key) + " V";
        PadTo(line, 32);
        line += std::string(f.Summary) + ": " + ShortNumber(a.MinValue, sep) + " to " + ShortNumber(a.MaxValue, sep) +
                ", default " + a.Text;
        // The metric default is added where it reads differently, so a number without a unit
        // system, the same in both, shows one value.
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
        for (int k = 0; k < f.ChoiceCount(); ++k) line += (k ? "|" : "") + std::string(f.ChoiceKey(k));
        PadTo(line, 32);
        if (line.back() != ' ') line += ' ';
        // For a choice field StartInch holds the index of the default choice, not a measure.
        h += line + f.Summary + ", default " + f.ChoiceKey(int(f.StartInch)) + "\n";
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
         "board or less of it left than --min-thickness, a spindle at 0, a job of weeks or sizes in the other\n"
         "unit without --force; nothing written).\n"
         "With --seeds: the worst of the sets.\n";
    return h;
}

} // namespace grovanta
