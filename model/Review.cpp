/*
 * Collects refusals, warnings and notes about a design by asking the checks of other layers and
 * sorting their answers into plain structs. One review needs only the entries, the other a drawn
 * pattern with its machining and layout, and neither keeps state between calls. A refusal is a
 * Status that tests false, and a further refusal check is made only while the Status still passes.
 * The last function rewrites message text, looking up option names in the same field table that
 * the range check walks.
 */
#include "model/Review.h"

#include <cctype>
#include <string_view>

#include "cam/MachiningWarnings.h"
#include "engine/Report.h"
#include "model/Fields.h"
#include "model/Translate.h"
#include "writers/OutputFormats.h"

namespace grovanta {

SettingsReview ReviewSettings(const Entries& e, const FormatSet& formats) { return ReviewSettings(e, ToolPathsOf(formats)); }

SettingsReview ReviewSettings(const Entries& e, ToolPathUse use)
{
    SettingsReview r;
    const MachiningSettings m = MachiningOf(e);
    const Unit unit = UnitOf(e.Millimetres);
    r.Refusal = ToolPathRefusal(m, unit, use);
    // (A shaped door against the panel's own size, as it hangs.)
    if (r.Refusal && use != ToolPathUse::None && Shaped(m.Outline))
        if (const Status s = CheckOutline(m.Outline, e.PanelWidth.Value(), e.PanelHeight.Value(), FactsOf(unit)); !s)
            r.Refusal = Status::Failure(std::string(kNoToolPaths) + ": " + s.Error());
    // From here on the findings are gathered even when the tool paths are refused, so a refusal
    // can be shown beside a likely cause such as a wrong unit.
    r.UnitSlips = UnitSlips(unit, e.PanelWidth.Value(), e.PanelHeight.Value(), m);
    for (const std::string& line : GrooveHeightWarnings(ReadParameters(e)))
        r.HeightWarnings.push_back(line.substr(line.find_first_not_of(' ')));
    // AtMost holds the key of the field that is this one's upper partner; it must be a key of the
    // table, since high is used at once. Equal values are no reversal: 2 and 2 pass, 3 above 2 is
    // reported.
    for (const Field& low : kFields) {
        if (low.AtMost == nullptr) continue;
        const Field* high = FindField(low.AtMost);
        if ((e.*(low.Entry)).Value() > (e.*(high->Entry)).Value())
            r.ReversedRanges.push_back(std::string("--") + low.Key + " is above --" + high->Key +
                                       ": the pattern takes the smaller as the minimum");
    }
    return r;
}

PatternReview ReviewPattern(const Pattern& p, const MachiningSettings& m, const Layout& layout, ToolPathUse use)
{
    PatternReview r;
    r.Refusal = JobRefusal(p, layout.Empty() ? m : FrontMachining(m), use);
    // The whole front has passed by now; each panel is then judged with its own machining. The
    // panel patterns must stand in the layout's order, as index k pairs both lists. Fail turns
    // r.Refusal false, which ends the loop at the first refused panel.
    if (r.Refusal && !layout.Empty() && DrawnOver(p, layout, m)) {
        const std::vector<Pattern> panels = PanelPatterns(p, layout, m);
        for (size_t k = 0; k < panels.size() && r.Refusal; ++k)
            if (const Status refused = JobRefusal(panels[k], PanelMachining(m, layout.Panels[k]), use); !refused)
                r.Refusal.Fail("panel \"" + layout.Panels[k].Name + "\": " + refused.Error());
    }
    if (!r.Refusal) return r;
    r.Warnings = MachiningWarnings(p, m);
    r.Notes.push_back(ChipLoadLine(m, p.Units));
    return r;
}

std::string InWindowWords(const std::string& message)
{
    // The casts matter for bytes above 127, as in UTF-8 text: a negative char is undefined for
    // islower and isdigit.
    auto keyChar = [](char c) { return std::islower((unsigned char)c) || std::isdigit((unsigned char)c) || c == '-'; };
    std::string out;
    size_t i = 0;
    while (i < message.size()) {
        // An option starts at "--" with no key character before it and a lowercase letter after
        // it, so the dashes in "a--b" or "---" are copied as they are.
        const bool option = message.compare(i, 2, "--") == 0 && (i == 0 || !keyChar(message[i - 1])) &&
                            i + 2 < message.size() && std::islower((unsigned char)message[i + 2]);
        if (!option) {
            out += message[i++];
            continue;
        }
        size_t end = i + 2;
        while (end < message.size() && keyChar(message[end])) ++end;
        const std::string key = message.substr(i + 2, end - i - 2);
        if (key == "out" || key == "machine" || key == "outline-file") {
            out += key == "out" ? "\"Select Save Path ...\"" : key == "machine" ? "Machine" : "the command line's outline file";
            i = end;
            continue;
        }
        const Field* f = FindField(key);
        if (f == nullptr) {
            out += message.substr(i, end - i);
            i = end;
            continue;
        }
        out += f->Label;
        i = end;
        if (f->Kind != FieldKind::Choice) continue;
        // The choices named after it, each by its caption: "ball or vbit".
        std::string choices;
        // Looks ahead from the end of the option. For " ball or vbit)" the first round takes
        // "ball" after a space, the second "vbit" after " or ", and the third stops at ")".
        // Position at moves only past a word that is a choice, so in "ball or larger" the " or
        // larger" stays for the main loop to copy.
        size_t at = i;
        for (bool first = true;; first = false) {
            size_t word = at;
            std::string joint;
            if (!first) {
                if (message.compare(at, 4, " or ") == 0) joint = " or ", word = at + 4;
                else if (message.compare(at, 2, ", ") == 0) joint = ", ", word = at + 2;
                else break;
            } else if (message.compare(at, 1, " ") == 0) {
                word = at + 1;
            } else {
                break;
            }
            size_t stop = word;
            while (stop < message.size() && keyChar(message[stop])) ++stop;
            const int index = f->ChoiceIndex(std::string_view(message).substr(word, stop - word));
            if (stop == word || index < 0) break;
            choices += joint + f->ChoiceLabel(index);
            at = stop;
        }
        if (!choices.empty()) {
            out += ": " + choices;
            i = at;
        }
    }
    return out;
}

} // namespace grovanta
