/*
 * Writes a design as JSON text and reads it back, and rebuilds the pattern part of a design from
 * the text report of a saved set. Both readers find the unit first, take a fresh Design from
 * StartDesign in that unit, and put values into its Entries through the shared entering functions.
 * A value that can't be used ends the reading with an error alone, while an adjusted value or an
 * unknown key adds a warning and reading goes on. LoadDesign picks the reader by the text's first
 * visible character, and SaveDesign is its counterpart for the JSON form. The last functions check
 * the base name of a set and get it back from a file's name.
 */
#include "model/Design.h"

#include "writers/FileSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Report.h"
#include "model/Fields.h"
#include "model/LayoutFile.h"
#include "writers/OutputFormats.h"
#include "model/OutlineFile.h"
#include "writers/Post.h"
#include "base/SafeFile.h"
#include "base/Text.h"

namespace grovanta {

using nlohmann::json;

namespace {

// ParseDesignFile takes exactly this number and refuses lower ones as well as higher, so raising
// it shuts out files already saved unless the reader learns the earlier number too.
constexpr int kFormatVersion = 1;
// Written by DesignFileText and compared by ParseDesignFile; a change here makes saved designs
// unreadable.
constexpr const char* kFormatName = "grovanta-design";

// A field's text with a point for the separator, as design files keep it.
std::string WithPoint(std::string text, char sep)
{
    // With a comma as separator "1,5" becomes "1.5"; with a point the loop changes nothing.
    for (char& c : text)
        if (c == sep) c = '.';
    return text;
}

// Builds a fresh result, so whatever a reader had filled in or warned about before the error is
// dropped and the caller gets the reason alone.
DesignLoad Fail(std::string why)
{
    DesignLoad r;
    r.Fail(std::move(why));
    return r;
}

} // namespace

// The metric start values are laid over the initial entries, so this has to run before any field
// is entered: run afterwards it could overwrite what the file said.
Design StartDesign(bool mm, char sep)
{
    Design d;
    d.Settings = InitialEntries(sep);
    if (mm) ApplyMetricStartup(d.Settings);
    return d;
}

// Walks the field table instead of naming fields, so a new row of a known kind is saved without a
// change here. The JSON library keeps an object's keys sorted, which makes the text independent of
// the order of insertion: equal designs give equal text, and the save-and-reopen comparison relies
// on that.
std::string DesignFileText(const Design& d)
{
    const Entries& e = d.Settings;
    json fields = json::object(), output = json::object();
    for (const Field& f : kFields) {
        json& section = f.Output ? output : fields;
        switch (f.Kind) {
        // The entry's text is kept, not its float value, so the digits come back as they were
        // entered; the point makes the file independent of the separator in use when it was saved.
        case FieldKind::Number: section[f.Key] = WithPoint((e.*f.Entry).Text, (e.*f.Entry).DecimalSeparator); break;
        case FieldKind::Switch: section[f.Key] = e.*f.Flag; break;
        case FieldKind::Choice: section[f.Key] = f.ChoiceKey(f.ChoiceOf(e)); break;
        case FieldKind::Text: section[f.Key] = e.*f.Text; break;
        // The unit is not a field in the file but the top-level "units", because the reader needs
        // it before it can enter any field.
        case FieldKind::Units: break;
        }
    }
    // Written even when no format is chosen: an empty list reads back as no formats, whereas a
    // missing key would leave the formats a new design starts with.
    json formats = json::array();
    for (const OutputFormat& f : OutputFormats())
        if (f.Choosable && d.Formats.Has(f)) formats.push_back(f.Key);
    output["formats"] = formats;
    if (!d.OwnPost.empty()) output["post"] = d.OwnPost;
    json out = json::object();
    out["format"] = kFormatName;
    out["version"] = kFormatVersion;
    out["units"] = FactsOf(UnitOf(e.Millimetres)).Name;
    out["fields"] = fields;
    out["output"] = output;
    if (!e.DrawnOutline.empty()) {
        // The drawn outline itself: the design opens when its file is gone.
        json outlines = json::array();
        for (const Outline& o : e.DrawnOutline) {
            json points = json::array();
            // The braces make a two-element array, so the point (1.5, 2) is stored as [1.5,2.0],
            // the shape ParseDesignFile demands.
            for (const Point2& q : o) points.push_back({q.x, q.y});
            outlines.push_back(points);
        }
        // The inner braces hold a text and a value, which the JSON library takes as a key and its
        // value: the result is an object with the one key "outline".
        out["door"] = {{"outline", outlines}};
    }
    if (!e.Favourites.empty()) out["favourites"] = e.Favourites;
    // An empty layout must leave the key out, since ParseDesignFile refuses a "layout" without
    // panels.
    if (!e.PanelLayout.Empty()) {
        json panels = json::array();
        for (const LayoutPanel& p : e.PanelLayout.Panels) {
            // Formatted with a point whatever separator the entries use; the reader hands the same
            // point to EnterPanel.
            const PanelText t = PanelTextOf(p, '.');
            json panel = {{"name", t.Name}, {"width", t.Width}, {"height", t.Height}, {"x", t.X}, {"y", t.Y}};
            if (!t.Outline.empty()) panel["outline"] = t.Outline;
            panels.push_back(std::move(panel));
        }
        out["layout"] = panels;
    }
    return out.dump(2) + "\n";
}

namespace {

// A value as a message quotes it, however large.
std::string Shown(const json& value) { return Shortened(value.dump()); }

// How deep a design file's lists and objects may nest: a design needs
// three levels; deeper text is refused before it is parsed (its values
// would be taken apart and shown by recursion).
constexpr int kDeepest = 32;

// Scans the raw text and counts open brackets outside strings, without recursion. It does not
// check that brackets match or that the text is JSON; that is left to the parser that runs next.
bool NestedTooDeep(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string. Without this,
            // brackets later in the same string would be counted as nesting.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counted before comparing: 32 open levels pass, and the 33rd opening bracket is
            // refused.
            if (++depth > kDeepest) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The first few warnings of a kind, then how many more there were.
class WarningList {
public:
    // Keeps a reference to the caller's list, which must outlive this object; warnings added
    // directly to that list do not count towards the limit here.
    explicit WarningList(std::vector<std::string>& out) : FOut(out) {}
    // To be called once after the last Add, or the warnings beyond the limit go unmentioned. With
    // 13 unknown keys the list gets ten lines and then "... and 3 more unknown keys ignored". A
    // second call adds nothing, as the count is cleared.
    void Finish()
    {
        if (FMore > 0) FOut.push_back("... and " + std::to_string(FMore) + " more unknown keys ignored");
        FMore = 0;
    }
    void Add(std::string w)
    {
        if (FShown < kShown) {
            FOut.push_back(std::move(w));
            ++FShown;
        } else {
            ++FMore;
        }
    }

private:
    static constexpr int kShown = 10;
    std::vector<std::string>& FOut;
    int FShown = 0;
    long FMore = 0;
};

// Takes one field's value from a design file; an empty text or the reason
// it cannot be taken. `where` names the value in messages. The file keeps
// switches as JSON's true and false and everything else as text.
Status TakeField(const Field& f, const json& value, const std::string& where, Entries& e,
                 std::vector<std::string>& warnings)
{
    // Joins the allowed keys the way a sentence does: three keys give "a", "b" or "c", and a
    // single key stands alone. It serves both a value that is no text and a text that is no key,
    // so the two read alike.
    auto notAChoice = [&]() -> Status {
        std::string keys;
        for (int k = 0; k < f.ChoiceCount(); ++k)
            keys += std::string(k == 0 ? "" : k + 1 == f.ChoiceCount() ? " or " : ", ") + "\"" + f.ChoiceKey(k) + "\"";
        return Status::Failure(where + " must be " + keys + ", not " + Shown(value));
    };
    std::string text;
    switch (f.Kind) {
    case FieldKind::Switch:
        if (!value.is_boolean()) return Status::Failure(where + " must be true or false, not " + Shown(value));
        // Turned into a word so that a switch goes through EnterField like the other kinds.
        text = value.get<bool>() ? "true" : "false";
        break;
    case FieldKind::Choice:
        if (!value.is_string()) return notAChoice();
        text = value.get<std::string>();
        break;
    case FieldKind::Text:
        if (!value.is_string()) return Status::Failure(where + " must be a text");
        text = value.get<std::string>();
        break;
    case FieldKind::Number:
        // A bare JSON 1.5 is refused here, while the panels of a layout do take JSON numbers.
        if (!value.is_string()) return Status::Failure(where + " must be a text such as \"1.5\", not " + Shown(value));
        text = value.get<std::string>();
        break;
    // Succeeds without touching the entries: the unit was settled by StartDesign.
    case FieldKind::Units: return {};
    }
    // From here on the kinds share one path: EnterField puts the text into the entries, and the
    // switch below turns each kind of refusal into a message that names the place in the file.
    const FieldInput in = EnterField(f, text, e);
    switch (in.Refused) {
    case Refusal::None: break;
    case Refusal::NotAChoice: return notAChoice();
    case Refusal::Unacceptable: return Status::Failure(where + ": " + in.Reason.Error());
    case Refusal::NotANumber:
        // A strict field falls through to the next case, so its message gives the allowed range as
        // well; the others say just that the text is no number.
        if (!f.Strict) return Status::Failure(where + ": \"" + Shortened(text) + "\" is not a number");
        [[fallthrough]];
    case Refusal::OutsideRange:
        return Status::Failure(where + " must be a text with a " + (f.Length ? "length" : "number") + " from " + ShortNumber(f.Min, '.') +
               " to " + ShortNumber(f.Max, '.') + ", not " + Shown(value));
    case Refusal::NotASwitch: return Status::Failure(where + " must be true or false, not " + Shown(value));
    }
    // The value was taken, though not as written. The message quotes the file's text and then the
    // entry's own, which is what the design now holds.
    if (in.Adjusted())
        warnings.push_back(where + ": " + Shortened(text) + (in.Clamped ? " is outside its range" : " was rounded") +
                           "; using " + (e.*f.Entry).Text + ZeroNote(f, (e.*f.Entry).Value()));
    return {};
}

} // namespace

// Works from the outside in: nesting, syntax, repeated keys, then format, version and unit, and
// after that the sections. The sections may be missing, and what they would have set stays as
// StartDesign left it. The order of the sections is fixed here and does not follow the file: the
// outline check needs the unit, and the layout has to come after the fields it overrides.
DesignLoad ParseDesignFile(const std::string& text, char sep)
{
    if (NestedTooDeep(text))
        return Fail("not a design file: lists or objects nested more than " + std::to_string(kDeepest) + " deep");
    json doc;
    // A key given twice in one object would be taken silently, the last
    // winning (a second "units", a second "fields" resetting the others):
    // refused, naming it.
    std::vector<std::set<std::string>> keys; // of each object open while parsing
    // Holds the first repeated key found; later ones are not recorded, so the message names one
    // key.
    std::string twice;
    // Watches the parser without filtering: returning true keeps each value. There is one set of
    // keys per open object, so {"a":1,"b":{"a":2}} passes, as the inner "a" lands in a set of its
    // own, while {"a":1,"a":2} fails to insert the second "a" and is remembered. Lists open no
    // set, and so the panels of a layout may all have a "name".
    const json::parser_callback_t notTwice = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) keys.emplace_back();
        if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        if (event == json::parse_event_t::key && !keys.empty() && twice.empty()) {
            if (!keys.back().insert(parsed.get<std::string>()).second) twice = parsed.get<std::string>();
        }
        return true;
    };
    try {
        doc = json::parse(text, notTwice);
    } catch (const json::exception& e) { // a syntax error, or a number beyond any range
        return Fail("not a design file: " + Shortened(e.what())); // (it quotes a number whole)
    }
    if (!twice.empty()) return Fail("the key " + Shown(json(twice)) + " is given twice in one object");
    if (!doc.is_object()) return Fail("not a design file: the text is no JSON object");
    // contains() is asked first because [] on a JSON object that can be changed would insert a
    // missing key as null. The comparison is also unequal when the value is no text, so that needs
    // no test of its own.
    if (!doc.contains("format") || doc["format"] != kFormatName)
        return Fail("not a design file: \"format\" is not \"" + std::string(kFormatName) + "\"");
    // A version written as 1.0 is a floating number to the JSON library and is refused here.
    if (!doc.contains("version") || !doc["version"].is_number_integer())
        return Fail("\"version\" is missing or not a whole number");
    if (doc["version"].get<long long>() != kFormatVersion)
        return Fail("design file version " + Shown(doc["version"]) + " is not known here (this program reads version " +
                    std::to_string(kFormatVersion) + ")");
    // A file without "units" is read as inches.
    bool mm = false;
    if (doc.contains("units")) {
        const json& u = doc["units"];
        const char* const inch = FactsOf(Unit::Inch).Name;
        const char* const metric = FactsOf(Unit::Millimetre).Name;
        if (u == metric)
            mm = true;
        else if (u != inch)
            return Fail("\"units\" must be \"" + std::string(inch) + "\" or \"" + metric + "\", not " + Shown(u));
    }
    DesignLoad r;
    // Must come before any value is entered, since the entries start out in the file's unit and
    // with the caller's separator.
    r.Result = StartDesign(mm, sep);
    Entries& e = r.Result.Settings;
    // One list serves the top level, the fields, the output and the panels, so its limit holds for
    // the unknown keys of the whole file together. Adjusted values go straight to r.Warnings and
    // are not limited.
    WarningList unknown(r.Warnings);
    for (const auto& [key, value] : doc.items())
        if (key != "format" && key != "version" && key != "units" && key != "fields" && key != "output" &&
            key != "layout" && key != "door" && key != "favourites")
            unknown.Add("unknown key \"" + Shortened(key) + "\" ignored");

    if (doc.contains("fields")) {
        const json& fields = doc["fields"];
        if (!fields.is_object()) return Fail("\"fields\" is not an object");
        for (const auto& [key, value] : fields.items()) {
            const Field* f = FindField(key);
            // An output field placed under "fields" counts as unknown too, as does the unit; the
            // "output" section applies the opposite test.
            if (f == nullptr || f->Kind == FieldKind::Units || f->Output) {
                unknown.Add("unknown field \"" + Shortened(key) + "\" ignored");
                continue;
            }
            // Fields are entered in the sorted order of their keys, not in the order the file
            // lists them.
            if (const Status s = TakeField(*f, value, "field \"" + key + "\"", e, r.Warnings); !s) return Fail(s.Error());
        }
    }
    if (doc.contains("output")) {
        const json& o = doc["output"];
        if (!o.is_object()) return Fail("\"output\" is not an object");
        for (const auto& [key, value] : o.items()) {
            if (key == "formats") {
                if (!value.is_array()) return Fail("\"output\".\"formats\" is not a list");
                // The list replaces the starting formats and does not add to them, so they are
                // cleared before the first key is read.
                r.Result.Formats = FormatSet::None();
                for (const json& v : value) {
                    // An entry that is no text becomes nullptr as well and shares the message for
                    // an unknown key.
                    const OutputFormat* f = v.is_string() ? FindFormat(v.get<std::string>()) : nullptr;
                    if (f == nullptr || !f->Choosable)
                        return Fail("\"output\".\"formats\": " + Shown(v) + " is not one of " + ChoosableFormatKeys(", "));
                    r.Result.Formats.Set(f->Key, true);
                }
                continue;
            }
            if (key == "post") {
                if (!value.is_string()) return Fail("\"output\".\"post\" is not a post's text");
                // Parsed just to see that it can be read. The design keeps the text itself, so
                // saving it again writes the same post.
                if (const Result<Post> post = ParsePost(value.get<std::string>()); !post)
                    return Fail("\"output\".\"post\": " + post.Error());
                r.Result.OwnPost = value.get<std::string>();
                continue;
            }
            const Field* f = FindField(key);
            if (f == nullptr || !f->Output) {
                unknown.Add("unknown key \"output\".\"" + Shortened(key) + "\" ignored");
                continue;
            }
            if (const Status s = TakeField(*f, value, "\"output\".\"" + key + "\"", e, r.Warnings); !s)
                return Fail(s.Error());
        }
    }
    if (doc.contains("favourites")) {
        // The seeds marked in the gallery; one outside the seeds' range is
        // left out and said.
        const json& list = doc["favourites"];
        if (!list.is_array()) return Fail("\"favourites\" is not a list of seeds");
        const FloatEntry& seed = e.Seed;
        for (const json& v : list) {
            if (!v.is_number_integer()) return Fail("\"favourites\": " + Shown(v) + " is not a seed");
            const long long s = v.get<long long>();
            // Checked while still a long long, before the cast to int below could cut a large
            // number down to one that looks like a seed.
            if (s < seed.MinValue || s > seed.MaxValue) {
                r.Warnings.push_back("favourite seed " + std::to_string(s) + " is outside the seeds " +
                                     std::to_string(int(seed.MinValue)) + " to " + std::to_string(int(seed.MaxValue)) +
                                     "; left out");
                continue;
            }
            e.Favourites.push_back(int(s));
        }
        // Sorted first because unique drops only equal neighbours: 7, 3, 7 becomes 3, 7, 7 and
        // then 3, 7.
        std::sort(e.Favourites.begin(), e.Favourites.end());
        e.Favourites.erase(std::unique(e.Favourites.begin(), e.Favourites.end()), e.Favourites.end());
    }
    if (doc.contains("door")) {
        const json& door = doc["door"];
        if (!door.is_object() || !door.contains("outline") || !door["outline"].is_array())
            return Fail("\"door\" is not an object with an \"outline\": a list of outlines, each a list of [x, y]");
        std::vector<Outline> outlines;
        size_t points = 0;
        for (const json& o : door["outline"]) {
            if (!o.is_array()) return Fail("\"door\".\"outline\": " + Shown(o) + " is not a list of [x, y]");
            Outline ol;
            for (const json& q : o) {
                // The size is tested before the elements are read, so a list with one number or
                // none is refused without reaching past its end.
                if (!q.is_array() || q.size() != 2 || !q[0].is_number() || !q[1].is_number())
                    return Fail("\"door\".\"outline\": " + Shown(q) + " is not a point [x, y]");
                // The count runs over all outlines together and is tested before the point is
                // stored, so memory use stops at the limit.
                if (++points > kMostOutlinePoints)
                    return Fail("\"door\".\"outline\" has more than " + std::to_string(kMostOutlinePoints) + " points");
                ol.push_back({q[0].get<double>(), q[1].get<double>()});
            }
            outlines.push_back(std::move(ol));
        }
        // The outlines go through CheckedOutlines in the design's unit before they are kept, so
        // coordinates edited by hand meet the same test as saved ones.
        Result<std::vector<Outline>> checked = CheckedOutlines(outlines, UnitOf(e.Millimetres));
        if (!checked) return Fail("\"door\".\"outline\": " + checked.Error());
        e.DrawnOutline = std::move(checked.Value());
    }
    // Last: the layout's front becomes the panel whatever the fields said.
    if (doc.contains("layout")) {
        const json& list = doc["layout"];
        if (!list.is_array()) return Fail("\"layout\" is not a list of panels");
        Layout layout;
        for (const json& panel : list) {
            // Counted from one: each earlier panel has either been stored or ended the reading, so
            // the size plus one is this panel's place in the list.
            const std::string where = "\"layout\", panel " + std::to_string(layout.Panels.size() + 1);
            if (!panel.is_object()) return Fail(where + " is not an object");
            PanelText t;
            for (const auto& [key, value] : panel.items()) {
                // Maps the key to the text it fills; nullptr marks a key that is not known. A new
                // panel key needs a line here, one in DesignFileText and, if it is required, one
                // in the list of keys below.
                std::string* slot = key == "name"      ? &t.Name
                                    : key == "width"   ? &t.Width
                                    : key == "height"  ? &t.Height
                                    : key == "x"       ? &t.X
                                    : key == "y"       ? &t.Y
                                    : key == "outline" ? &t.Outline
                                                       : nullptr;
                if (slot == nullptr) {
                    unknown.Add("unknown key " + where + ".\"" + Shortened(key) + "\" ignored");
                    continue;
                }
                // Numbers as the fields keep them (texts), or as JSON numbers.
                if (value.is_string())
                    *slot = value.get<std::string>();
                else if (value.is_number() && slot != &t.Name && slot != &t.Outline)
                    *slot = value.dump();
                else
                    return Fail(where + ": \"" + key + "\" must be a text, not " + Shown(value));
            }
            // "outline" is not asked for, because DesignFileText leaves it out when a panel has
            // none.
            for (const char* key : {"name", "width", "height", "x", "y"})
                if (!panel.contains(key)) return Fail(where + " has no \"" + std::string(key) + "\"");
            LayoutPanel p;
            // The point is right for both forms a number can take: the texts were saved with it,
            // and dump() writes it whatever the locale.
            if (const Status s = EnterPanel(t, '.', p); !s) return Fail("\"layout\": " + s.Error());
            layout.Panels.push_back(p);
        }
        if (layout.Empty()) return Fail("\"layout\" has no panels (a design without a layout leaves the key out)");
        if (const Status s = ApplyLayout(e, layout); !s) return Fail("\"layout\": " + s.Error());
    }
    // Has to follow the layout, the last section that can add an unknown key.
    unknown.Finish();
    return r;
}

namespace {

// The text after `prefix` on the line that starts with it, or nullptr.
const std::string* LineAfter(const std::vector<std::string>& lines, const std::string& prefix, std::string& rest)
{
    // The first matching line wins. `rest` is left alone when there is none, and keeps any blanks
    // after the prefix; the pointer leads into `lines`, though the callers just test it.
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) {
            rest = l.substr(prefix.size());
            return &l;
        }
    return nullptr;
}

// Splits at any run of white space, so columns padded with several blanks still give one word for
// each number.
std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> w;
    std::istringstream in(s);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

} // namespace

// Finds each line by its label and not by its place, so other lines in between do no harm. The
// size, groove and switch lines must all be there; the one for upright grooves may be missing.
// Formats, post, favourites, outline and layout are not read and stay as in a new design, which
// PatternOnly tells the caller.
DesignLoad ParseReport(const std::string& text, char sep)
{
    const std::vector<std::string> lines = TextLines(text);
    std::string rest;
    // The seed line doubles as the mark of a report, so any text without it is turned away here.
    if (!LineAfter(lines, ReportLabel(ReportLine::Seed), rest))
        return Fail("not a report of a saved set: no \"Random Seed\" line");
    // Copied, because the next LineAfter that finds its line overwrites `rest`.
    const std::string seed = rest;
    bool mm;
    if (LineAfter(lines, PanelUnitsLine(Unit::Inch), rest))
        mm = false;
    else if (LineAfter(lines, PanelUnitsLine(Unit::Millimetre), rest))
        mm = true;
    else
        return Fail("the report names no unit system (\"< all in inch >\" or \"< all in mm >\")");

    DesignLoad r;
    r.Result = StartDesign(mm, sep);
    r.PatternOnly = true;
    Entries& e = r.Result.Settings;
    // Enters one number and returns false if it can't be read, with the reason left in r for the
    // caller to pass to Fail. Both marks are turned into the local separator: "12,5" becomes
    // "12.5" where that is a point. A value out of range or rounded is still taken, with a
    // warning. `value` is a copy, so the rewriting does not reach the caller's words.
    auto number = [&](FloatEntry Entries::*field, std::string value, const char* what) {
        // The report carries the separator of the machine that saved it.
        for (char& c : value)
            if (c == ',' || c == '.') c = sep;
        const EnteredNumber n = EnterNumber(e.*field, value);
        if (!n.Ok) r.Fail(std::string("the report's ") + what + " \"" + Shortened(value) + "\" is not a number");
        if (n.Clamped || n.Rounded)
            r.Warnings.push_back(std::string("the report's ") + what + ": " + Shortened(value) +
                                 (n.Clamped ? " is outside its range" : " was rounded") + "; using " + (e.*field).Text);
        return n.Ok;
    };
    // A report line that holds two numbers, with the entries they go into in the order they are
    // printed.
    struct Pair {
        ReportLine prefix;
        FloatEntry Entries::*a;
        FloatEntry Entries::*b;
        const char* what;
    };
    const Pair pairs[] = {
        {ReportLine::PanelSize, &Entries::PanelWidth, &Entries::PanelHeight, "panel size"},
        {ReportLine::Borders, &Entries::BorderX, &Entries::BorderY, "borders"},
        {ReportLine::GrooveHeights, &Entries::MinHeight, &Entries::MaxHeight, "groove heights"},
        {ReportLine::CycleWidths, &Entries::MinCycleWidth, &Entries::MaxCycleWidth, "cycle widths"},
    };
    if (!number(&Entries::Seed, seed, "seed")) return Fail(r.Error());
    for (const Pair& p : pairs) {
        if (!LineAfter(lines, ReportLabel(p.prefix), rest))
            return Fail(std::string("the report has no line for the ") + p.what);
        const std::vector<std::string> w = Words(rest);
        // Exactly two words are demanded, so a line with a number missing, or with text after the
        // numbers, is refused.
        if (w.size() != 2) return Fail(std::string("the report's line for the ") + p.what + " does not hold two numbers");
        if (!number(p.a, w[0], p.what) || !number(p.b, w[1], p.what)) return Fail(r.Error());
    }
    // A report line that holds one number.
    struct Single {
        ReportLine prefix;
        FloatEntry Entries::*field;
        const char* what;
    };
    const Single singles[] = {
        {ReportLine::GrooveSets, &Entries::GrooveSets, "groove sets"},
        {ReportLine::WobbleAmplitude, &Entries::WobbleAmplitude, "wobble amplitude"},
        {ReportLine::WobblesPerLine, &Entries::WobblesPerLine, "wobbles per line"},
        {ReportLine::CycleWidth, &Entries::CycleWidth, "cycle width"},
        {ReportLine::CycleHeight, &Entries::CycleHeight, "cycle height"},
        {ReportLine::GrooveXOffset, &Entries::GrooveXOffset, "groove X offset"},
    };
    for (const Single& s : singles) {
        if (!LineAfter(lines, ReportLabel(s.prefix), rest))
            return Fail(std::string("the report has no line for the ") + s.what);
        const std::vector<std::string> w = Words(rest);
        // Only the first word is read, and text after it is ignored. An empty line never reaches
        // number(), so r has no error yet and the message is made here.
        if (w.empty() || !number(s.field, w[0], s.what)) return Fail(r.Error().empty() ? "bad " + std::string(s.what) : r.Error());
    }
    // A report line that holds one of the two words for on and off.
    struct Switch {
        ReportLine prefix;
        bool Entries::*flag;
        const char* what;
    };
    const Switch switches[] = {
        {ReportLine::ThreeLayers, &Entries::ThreeLayers, "three layers"},
        {ReportLine::ProgressiveWobbleShift, &Entries::ProgressiveWobbleShift, "progressive wobble shift"},
        {ReportLine::LeftRightSymmetric, &Entries::SymmetricLeftRight, "left/right symmetry"},
        {ReportLine::TopBottomSymmetric, &Entries::SymmetricTopBottom, "top/bottom symmetry"},
        {ReportLine::VariableHeights, &Entries::VariableHeights, "variable heights"},
        {ReportLine::Evolutionary, &Entries::Evolutionary, "evolutionary pattern"},
    };
    // (The panel of an upright texture is given as it hangs.)
    if (LineAfter(lines, ReportLabel(ReportLine::Upright), rest)) {
        if (rest != kUprightWords) return Fail("the report's line for the grooves' direction is not \"" +
                                               std::string(kUprightWords) + "\"");
        e.Orientation = GrooveDirection::AlongY;
    }
    for (const Switch& s : switches) {
        if (!LineAfter(lines, ReportLabel(s.prefix), rest))
            return Fail(std::string("the report has no line for the ") + s.what);
        // The whole rest of the line is compared, so a stray blank or further text ends in the
        // refusal below instead of being guessed at.
        if (rest == ReportChecked(true))
            e.*s.flag = true;
        else if (rest == ReportChecked(false))
            e.*s.flag = false;
        else
            return Fail(std::string("the report's line for the ") + s.what + " is neither CHECKED nor UN-CHECKED");
    }
    return r;
}

// A text that starts with '{' after blanks is a design file and anything else is tried as a
// report. An empty or blank file therefore fails for want of a seed line. The parsers do not know
// the path, so it is put before their message here.
DesignLoad LoadDesign(const std::string& path, char sep)
{
    // A design is about a kilobyte and a report a few: a megabyte is room
    // enough, and a path to something else is refused before it is read.
    constexpr size_t kLargestDesign = size_t{1} << 20;
    Result<std::string> read = ReadSmallFile(path, kLargestDesign);
    if (!read) return Fail(read.Error());
    // A reference, so that removing the mark below changes the text that is parsed.
    std::string& text = read.Value();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3); // a byte order mark some editors put first
    const size_t first = text.find_first_not_of(" \t\r\n");
    DesignLoad r = first != std::string::npos && text[first] == '{' ? ParseDesignFile(text, sep) : ParseReport(text, sep);
    if (!r.Ok()) r.Fail("\"" + Shortened(path) + "\": " + r.Error());
    return r;
}

Status SaveDesign(const Design& d, const std::string& path) { return WriteWholeFile(path, DesignFileText(d)); }

// Returns the first rule the name breaks, or success.
Status CheckBaseName(const std::string& b)
{
    if (b.empty()) return Status::Failure("the base name is empty");
    // Read as unsigned so that the bytes of UTF-8 letters, 0x80 and up, pass: as negative chars
    // they would fall below 0x20 and count as control characters.
    for (unsigned char c : b) {
        if (c == '/') return Status::Failure("the base name holds a path separator '/'; choose the folder with --out");
        if (c < 0x20 || c == 0x7f) return Status::Failure("the base name holds a control character");
    }
    // NAME_Layout.txt is the cut list of a layout named NAME: a set of that
    // name would share its report's name with it (in any case, as Windows
    // does not tell them apart).
    const std::string layout = "_layout";
    // Guards the subtraction below, which would wrap round for a shorter name. "Door_LAYOUT" is
    // refused, as is "_layout" by itself, while "Layout" is too short to match and passes.
    if (b.size() >= layout.size()) {
        std::string tail = b.substr(b.size() - layout.size());
        // The cast is needed because tolower is undefined for negative values other than EOF,
        // which a plain char can hold.
        for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail == layout)
            return Status::Failure("the base name ends in \"_Layout\", which names a layout's cut list and overview "
                                   "(NAME_Layout.txt and .png); choose another");
    }
    return {};
}

// Cuts off the first suffix in the set's list that the name ends with, so the list's order matters
// where one suffix ends in another. A name that matches none comes back unchanged.
std::string BaseNameOfSetFile(const std::string& name)
{
    // (The programs under every extension a post may give them.)
    for (const FileOfSet& f : EveryFileOfSet(false)) {
        const std::string& suffix = f.Suffix;
        // Longer, not equal: a name that is nothing but a suffix would leave an empty base name,
        // which CheckBaseName refuses.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

} // namespace grovanta
