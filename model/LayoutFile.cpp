/*
 * Moves a panel layout between text, CSV or design files, and the design's entries. Text from a
 * CSV row or a caller goes through one entry path, so names, numbers and outlines meet the same
 * rules whichever way they arrive. The parsers build a local copy and hand it over only once it
 * has passed. Loading only yields a layout; applying it to the entries is a separate step, which
 * checks it again and makes the panel width and height fields follow the front. A unit switch
 * converts the panels and then goes through that same apply step.
 */
#include "model/LayoutFile.h"

#include <algorithm>
#include <cctype>

#include "model/Design.h"
#include "model/Fields.h"
#include "model/FloatEntry.h"
#include "base/NumberFormat.h"
#include "base/Text.h"

namespace grovanta {

namespace {

// The "%.3f" formats and the 0.0005 tolerances below go with this number: change one and the
// others have to follow.
constexpr int kDecimals = 3; // as the panel fields show lengths

// The panel width field's range holds a panel's sizes and the front's.
float LargestLength() { return FindField("panel-width")->Max; }

// One value by its field's rules: converted, refused outside the entry's
// range, rounded to the digits shown through single precision.
bool TakeLength(const std::string& text, char sep, bool position, double& out, std::string& why)
{
    // The result is read back from the entry's text rather than taken from the typed number, so
    // the caller gets what a field would show: 600.0004 becomes 600.
    const std::string t = Trimmed(text);
    FloatEntry e = PanelValueEntry(position, sep);
    switch (EnterNumberText(e, t, true).Refused) {
    case Refusal::None: out = e.Value(); return true;
    case Refusal::OutsideRange:
        why = Shortened(t) + " is outside its range, " + ShortNumber(e.MinValue, '.') + " to " + ShortNumber(e.MaxValue, '.');
        return false;
    default: why = "\"" + Shortened(t) + "\" is not a number"; return false;
    }
}

// Commas split first and quotes come off afterwards, so a quoted name cannot hold a comma: "Left,
// top" in quotes makes two cells, each keeping its one quote.
std::vector<std::string> SplitCsvLine(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            cells.push_back(Trimmed(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    // What follows the last comma counts even when empty: "Left,600,720,0,0," gives six cells,
    // which is how a row leaves its outline blank.
    cells.push_back(Trimmed(cell));
    // A name may stand in double quotes, as spreadsheets write text.
    for (std::string& c : cells)
        if (c.size() >= 2 && c.front() == '"' && c.back() == '"') c = c.substr(1, c.size() - 2);
    return cells;
}

} // namespace

Status EnterPanel(const PanelText& t, char sep, LayoutPanel& out)
{
    // Filled here and copied to `out` only at the end, so a refused value leaves the caller's
    // panel as it was.
    LayoutPanel p;
    p.Name = Trimmed(t.Name);
    if (const Status s = CheckPanelName(p.Name); !s) return s;
    struct Value {
        const char* What;
        const std::string& Text;
        bool Position;
        double& Out;
    };
    // Each row refers to the text it reads and the member of `p` it fills, so the loop writes
    // straight into the panel. The first value refused ends the loop and is the one named.
    const Value values[] = {{"width", t.Width, false, p.Width},
                            {"height", t.Height, false, p.Height},
                            {"x", t.X, true, p.X},
                            {"y", t.Y, true, p.Y}};
    for (const Value& v : values) {
        std::string why;
        if (!TakeLength(v.Text, sep, v.Position, v.Out, why))
            return Status::Failure("panel \"" + p.Name + "\": its " + v.What + " " + why);
    }
    // An empty outline leaves `p.Outline` unset, which stands for the design's own outline; keys
    // are matched in any case.
    if (const std::string outline = Trimmed(t.Outline); !outline.empty()) {
        const Field& field = *FindField("outline");
        std::string lower = outline;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const int shape = field.ChoiceIndex(lower);
        if (shape < 0) {
            std::string keys;
            // Joins the keys as a sentence would: three keys a, b and c read "a, b or c".
            for (int k = 0; k < field.ChoiceCount(); ++k)
                keys += std::string(k == 0 ? "" : k + 1 == field.ChoiceCount() ? " or " : ", ") + field.ChoiceKey(k);
            return Status::Failure("panel \"" + p.Name + "\": its outline \"" + Shortened(outline) + "\" is none of " + keys);
        }
        // The cast relies on the outline field listing its choices in the order of the enum.
        p.Outline = OutlineShape(shape);
    }
    out = p;
    return {};
}

FloatEntry PanelValueEntry(bool position, char sep)
{
    FloatEntry e;
    e.DecimalSeparator = sep;
    e.SetFormatStr("%.3f");
    // Heights take the width field's limits too; only the lower limit differs between a size and a
    // position.
    e.MinValue = position ? 0 : FindField("panel-width")->Min;
    e.MaxValue = LargestLength();
    return e;
}

// The reverse of EnterPanel: with the same separator the texts can be entered again, an unset
// outline coming out as empty text.
PanelText PanelTextOf(const LayoutPanel& p, char sep)
{
    return {p.Name, FormatFixed(p.Width, kDecimals, 0, sep), FormatFixed(p.Height, kDecimals, 0, sep),
            FormatFixed(p.X, kDecimals, 0, sep), FormatFixed(p.Y, kDecimals, 0, sep),
            p.Outline ? std::string(FindField("outline")->ChoiceKey(int(*p.Outline))) : std::string()};
}

Status ParseLayoutCsv(const std::string& text, Layout& out)
{
    std::string body = text;
    // Left in place, the mark would become part of the first header name and the header would not
    // match.
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
    Layout layout;
    bool header = false;
    size_t columns = 5;
    size_t lineNo = 0;
    // Lines end in LF, CR LF or CR alone (as an old spreadsheet writes them).
    for (size_t at = 0; at <= body.size();) {
        size_t end = body.find_first_of("\r\n", at);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(at, end - at);
        // CR LF is skipped as one end, so it doesn't count as two lines. At the end of the text
        // this steps past the size, which ends the loop.
        at = end + (body.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++lineNo;
        // Blank lines are skipped after being counted, so the errors give the line number an
        // editor shows.
        if (Trimmed(line).empty()) continue;
        const std::vector<std::string> cells = SplitCsvLine(line);
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (!header) {
            std::string lower = line;
            // Blanks and case don't matter in the header: "Name, Width, Height, X, Y" is taken as
            // well.
            lower.erase(std::remove_if(lower.begin(), lower.end(), [](char c) { return c == ' ' || c == '\t'; }),
                        lower.end());
            for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (lower != "name,width,height,x,y" && lower != "name,width,height,x,y,outline")
                return Status::Failure(where + "the first line must be the header \"name,width,height,x,y\" (or with "
                                       "\",outline\"), not \"" + Shortened(line) + "\"");
            header = true;
            columns = lower.ends_with(",outline") ? 6 : 5;
            continue;
        }
        if (cells.size() != columns)
            return Status::Failure(where + (columns == 5 ? "a panel is five values, name,width,height,x,y; \""
                                                         : "a panel is six values, name,width,height,x,y,outline; \"") +
                                   Shortened(line) + "\" has " + std::to_string(cells.size()));
        LayoutPanel p;
        // (A CSV's comma separates the values: its numbers take a point.)
        if (const Status s = EnterPanel({cells[0], cells[1], cells[2], cells[3], cells[4], columns == 6 ? cells[5] : ""}, '.', p);
            !s)
            return Status::Failure(where + s.Error());
        layout.Panels.push_back(p);
    }
    if (!header) return Status::Failure("the layout is empty: not even the header \"name,width,height,x,y\"");
    if (layout.Empty()) return Status::Failure("the layout has no panels: only the header line");
    // Rows were checked one by one; this checks the panels together, before `out` is touched.
    if (const Status s = CheckLayout(layout); !s) return s;
    out = std::move(layout);
    return {};
}

Status LoadLayout(const std::string& path, char sep, bool millimetres, Layout& out)
{
    constexpr size_t kLargestLayout = size_t{1} << 20;
    const Result<std::string> read = ReadSmallFile(path, kLargestLayout);
    if (!read) return read;
    const std::string& text = read.Value();
    // The first character past blanks and a byte order mark decides the format: a brace means a
    // design file, anything else is read as CSV.
    const size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && text[first] == '{') {
        const DesignLoad d = ParseDesignFile(text, sep);
        if (!d.Ok()) return Status::Failure("\"" + Shortened(path) + "\": " + d.Error());
        if (d.Result.Settings.PanelLayout.Empty())
            return Status::Failure("\"" + Shortened(path) + "\": the design has no layout");
        // The panels may leave their ranges when converted; that is not checked here but in
        // ApplyLayout.
        out = d.Result.Settings.PanelLayout;
        // A design kept in the other unit: its panels as the unit switch converts them.
        if (d.Result.Settings.Millimetres != millimetres) out = ConvertedLayout(out, UnitSwitchFactor(millimetres));
        return {};
    }
    if (const Status s = ParseLayoutCsv(text, out); !s)
        return Status::Failure("\"" + Shortened(path) + "\": " + s.Error());
    return {};
}

// Every check comes before the first change to `e`, so a refused layout leaves the entries as they
// were. ConvertLayout counts on this.
Status ApplyLayout(Entries& e, const Layout& layout)
{
    if (layout.Empty()) {
        e.PanelLayout = layout;
        return {};
    }
    if (const Status s = CheckLayout(layout); !s) return s;
    // Each value within its field's range (a layout converted from the other
    // unit may not be).
    for (const LayoutPanel& p : layout.Panels) {
        const struct {
            const char* What;
            double Value;
            bool Position;
        } values[] = {{"width", p.Width, false}, {"height", p.Height, false}, {"x", p.X, true}, {"y", p.Y, true}};
        for (const auto& v : values) {
            const FloatEntry range = PanelValueEntry(v.Position, '.');
            // (Half the last digit: values are shown with three decimals.)
            if (v.Value < range.MinValue - 0.0005 || v.Value > range.MaxValue + 0.0005)
                return Status::Failure("panel \"" + p.Name + "\": its " + v.What + " " + FormatFixed(v.Value, kDecimals) +
                                       " is outside its range, " + ShortNumber(range.MinValue, '.') + " to " +
                                       ShortNumber(range.MaxValue, '.') + " in the design's unit");
        }
    }
    const LayoutFront front = FrontOf(layout);
    const double most = LargestLength();
    // Half the last digit: the front's size is shown with three decimals.
    if (front.Width > most + 0.0005 || front.Height > most + 0.0005) {
        // When both sizes are too large, the width is reported. The panel named is the one
        // reaching furthest: with right edges at 2000 and 3500 it is the second, and on a tie the
        // earlier one.
        const bool wide = front.Width > most + 0.0005;
        const LayoutPanel* far = &layout.Panels[0];
        for (const LayoutPanel& p : layout.Panels)
            if (wide ? p.X + p.Width > far->X + far->Width : p.Y + p.Height > far->Y + far->Height) far = &p;
        return Status::Failure("the panel \"" + far->Name + "\" lies outside the page: the front from the " +
                               (wide ? "leftmost panel's left edge to its right edge is " : "lowest panel's bottom edge to its top edge is ") +
                               FormatFixed(wide ? front.Width : front.Height, kDecimals) + ", and a page's panel is at most " +
                               ShortNumber(float(most), '.'));
    }
    // Both texts are written with the width field's separator, so the two fields must share it.
    const char sep = e.PanelWidth.DecimalSeparator;
    EnterNumber(e.PanelWidth, FormatFixed(front.Width, kDecimals, 0, sep));
    EnterNumber(e.PanelHeight, FormatFixed(front.Height, kDecimals, 0, sep));
    e.PanelLayout = layout;
    return {};
}

Layout ConvertedLayout(const Layout& layout, long double factor)
{
    Layout converted = layout;
    for (LayoutPanel& p : converted.Panels)
        for (double* v : {&p.Width, &p.Height, &p.X, &p.Y}) {
            // The entry keeps its equal limits, which mean no limit, so a converted value is
            // rounded but never clamped. Rounding makes a round trip inexact: 600 divided by 25.4
            // is kept as 23.622, and times 25.4 that gives 599.999.
            FloatEntry entry;
            entry.SetFormatStr("%.3f");
            entry.SetValue(static_cast<float>(static_cast<long double>(float(*v)) * factor));
            *v = entry.Value();
        }
    return converted;
}

void ConvertLayout(Entries& e, long double factor)
{
    if (e.PanelLayout.Empty()) return;
    // A layout that is none in the new unit (a panel below the smallest
    // size) is kept as converted: the Layout page says why, and nothing is
    // saved until it is one.
    const Layout converted = ConvertedLayout(e.PanelLayout, factor);
    // In the fallback only the layout is replaced; the panel width and height fields don't take
    // the new front's size.
    if (!ApplyLayout(e, converted)) e.PanelLayout = converted;
}

std::string LayoutDescription(const Layout& layout)
{
    std::string s = "layout:";
    for (const LayoutPanel& p : layout.Panels) {
        const PanelText t = PanelTextOf(p, '.');
        // The address tells the first panel from the rest, even when two panels hold equal values.
        // With no panels the text is just "layout:".
        s += (&p == &layout.Panels.front() ? " " : "; ") + p.Name + " " + t.Width + " x " + t.Height + " at " + t.X +
             ", " + t.Y;
    }
    return s;
}

} // namespace grovanta
