#pragma once
// The one road from a text to a field's value. The window, the command
// line, design files and layouts all enter what they read here; each only
// words its own messages from what comes back.
#include <string>

#include "base/Status.h"
#include "model/Entries.h"
#include "model/FloatEntry.h"

namespace grovanta {

struct Field;

// How a typed number was taken by its field.
struct EnteredNumber {
    bool Ok = false;      // false: the text is no number; the field is unchanged
    bool Clamped = false; // outside the range: the nearer limit was taken
    bool Rounded = false; // more digits than the field shows: rounded
};
// Enters text into the field as if typed and committed (the focus left the
// field): converted, limited to the range, shown in the field's format. A
// number is taken with a point whatever the separator, and with the
// separator.
EnteredNumber EnterNumber(FloatEntry& field, const std::string& text);

// Why a text was not taken.
enum class Refusal {
    None,
    NotANumber,   // a number field's text is no number
    OutsideRange, // a strict number field's value lies outside its range
    NotASwitch,   // not "yes"/"no", "true"/"false", "on"/"off" or "1"/"0"
    NotAChoice,   // not one of the choice's keys
    Unacceptable, // the field's own check refused it (Reason says why)
};

// What became of a text given to a field: taken, perhaps clamped to the
// range or rounded to the digits shown (a warning then), or refused and the
// field left as it was.
struct FieldInput {
    Refusal Refused = Refusal::None;
    Status Reason; // with Refusal::Unacceptable
    bool Clamped = false;
    bool Rounded = false;
    bool Ok() const { return Refused == Refusal::None; }
    bool Adjusted() const { return Clamped || Rounded; }
};

// A number: refused outside the entry's range when `strict` (the exact
// value, before any rounding), else clamped to it.
FieldInput EnterNumberText(FloatEntry& entry, const std::string& text, bool strict);

// Any field of the table from its text: numbers as typed (with a point or
// the entry's separator), switches as yes/no words, choices by their keys,
// texts as they are once the field's check allows them.
FieldInput EnterField(const Field& f, const std::string& text, Entries& e);

} // namespace grovanta
