#pragma once
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cam/MachiningSettings.h"
#include "model/Entries.h"
#include "base/Status.h"

namespace grovanta {

enum class FieldKind {
    Number, // a numeric entry field
    Switch, // a check box
    Units,  // the unit switch: millimetres when set, inches otherwise
    Choice, // one of a few named values
    Text,   // a line of text
};

// One choice of a choice field: its key (the command line's and the design
// file's) and the window's caption.
struct ChoiceRow {
    const char* Key;
    const char* Label;
};

// A choice field's choices, read from the table that holds them (the
// strategies', the tool shapes', the controllers' or a list of ChoiceRows),
// and the member of Entries they set, whatever its enum: by index.
struct ChoiceColumn {
    int (*Count)() = nullptr;
    const char* (*Key)(int index) = nullptr;
    const char* (*Label)(int index) = nullptr;
    int (*Get)(const Entries& e) = nullptr;
    void (*Set)(Entries& e, int index) = nullptr;
};

// The column of a choice field: `Member` of Entries, its choices the rows
// (with Key and Label) that `Rows()` gives, in the order of the enum.
template <auto Member, auto Rows> constexpr ChoiceColumn ChoicesOf()
{
    return {
        [] { return int(Rows().size()); },
        [](int i) { return Rows()[size_t(i)].Key; },
        [](int i) { return Rows()[size_t(i)].Label; },
        [](const Entries& e) { return int(e.*Member); },
        [](Entries& e, int i) { e.*Member = std::remove_reference_t<decltype(e.*Member)>(i); },
    };
}

// One field of the design as every front shows it: the window's caption and
// tooltip, the command line's option and help, the design file's key.
struct Field {
    const char* Key = "";   // command-line option without "--", design-file key
    const char* Label = ""; // the window's caption
    FieldKind Kind = FieldKind::Number;
    const char* Format = ""; // numbers: the display format
    float Min = 0, Max = 0;  // numbers: the range; choices: 0 to the last
    bool Length = false;     // a length, converted by the unit switch
    bool PerMinute = false;  // a length per minute (the feeds)
    float StartInch = 0;     // start value in the inch start state (switches: 0 or 1)
    float StartMM = 0;       // start value in the metric start state
    const char* Unit = "";   // numbers that are not lengths: "%", "sets", "periods" or ""
    const char* Summary = ""; // a few words, for the command line's help
    const char* Help = "";    // one sentence, for tooltips
    FloatEntry Entries::*Entry = nullptr; // numbers
    // A machining number the tool paths take as it is (MachiningOf).
    double MachiningSettings::*Setting = nullptr;
    bool Entries::*Flag = nullptr;        // switches and the unit switch
    bool Machining = false;     // a setting of the tool paths, not of the pattern
    // Settings of the saved files rather than of the pattern: kept under
    // "output" in design files, named after the formats on a command line.
    bool Output = false;
    bool Strict = false; // a number outside the range is refused, not clamped
    ChoiceColumn Choice = {}; // choices
    std::string Entries::*Text = nullptr;
    const char* StartText = "";
    // Whether a text can be taken.
    Status (*Check)(const std::string& text) = nullptr;
    // Numbers whose 0 stands for something else: what (said when a
    // value is clamped or rounded to 0).
    const char* ZeroMeans = nullptr;
    // Whether the setting matters for the entries (null: always); the
    // equivalent command line names it only then.
    bool (*Applies)(const Entries& e) = nullptr;
    // Left out of the equivalent command line at its start value (a newer
    // setting: the lines of designs without it stay as they were).
    bool QuietAtStart = false;
    // How the window answers a change, beside what the kind and the flags
    // above decide: drawn at once instead of once the typing pauses (the
    // seed); the minimum of the field named (a value above that one's is
    // said); other fields apply or not by it (the machining fields do too).
    bool DrawsAtOnce = false;
    const char* AtMost = nullptr;
    bool DecidesApplying = false;
    // A change re-reads the window's parameters at once (the groove
    // spacing shown follows it); the others enter at the next read.
    bool RereadsParameters = false;

    // Whether a change can change the drawn pattern.
    bool ShapesPattern() const { return !Machining && !Output; }
    // The index of a choice's key, or -1.
    int ChoiceIndex(std::string_view key) const;
    int ChoiceCount() const { return Choice.Count(); }
    const char* ChoiceKey(int index) const { return Choice.Key(index); }
    const char* ChoiceLabel(int index) const { return Choice.Label(index); }
    int ChoiceOf(const Entries& e) const { return Choice.Get(e); }
    void SetChoice(Entries& e, int index) const { Choice.Set(e, index); }
};

// The fields of the pattern, then the machining settings, then those of the
// saved files, in the order the command line lists them.
extern const std::span<const Field> kFields;

const Field* FindField(std::string_view key);

// Why a field whose Applies is false for the entries does nothing, for the
// command line's warning: "only pocketing uses it (--strategy pocket), ...".
std::string NotApplying(const Field& f, const Entries& e);

// The unit of a field as text: "inch" or "mm" for lengths, else Unit.
std::string FieldUnit(const Field& f, bool millimetres);
// Whether a length field is one per minute (the feeds).
bool PerMinute(const Field& f);
// The unit as written beside a field: "in" or "mm", "in/min" or "mm/min", else Unit.
std::string ShortFieldUnit(const Field& f, bool millimetres);
// Sets one field of `to` to its value in `from`.
void CopyField(const Field& f, const Entries& from, Entries& to);
// What a number taken as "value" means, for a warning that names it: " (0:
// the depth of every layer)" where a field's 0 stands for something else.
std::string ZeroNote(const Field& f, float value);

// A tooltip: the help sentence, the unit and the range.
std::string FieldTooltip(const Field& f, bool millimetres, char decimalSeparator);

// A limit or start value as a person writes it: no trailing zeros.
std::string ShortNumber(float v, char decimalSeparator);

// "yes"/"no", "true"/"false", "on"/"off" or "1"/"0", any case.
bool ParseSwitch(std::string text, bool& value);

// The length fields, in the order the unit switch converts them.
std::vector<const Field*> LengthFields();
// The fields the metric start-up sets, in the order it sets them: the
// lengths, then the other fields whose metric start value differs.
std::vector<const Field*> MetricStartupFields();

} // namespace grovanta
