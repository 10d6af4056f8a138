#pragma once
#include <string>
#include <vector>

#include "model/Entries.h"
#include "model/FieldInput.h"
#include "writers/FormatSet.h"
#include "base/Status.h"

namespace grovanta {

// A design as it can be kept: every field, the unit system and the seed
// (the entries), and the formats a save writes.
struct Design {
    Entries Settings; // every field's value
    FormatSet Formats;
    // A post of the design's own for its programs, as its file's text
    // (empty: the controller's of the settings). Kept whole, so that the
    // design still writes its programs when the post file is gone.
    std::string OwnPost;
};

// The start state in inches, or the metric start-up state.
Design StartDesign(bool millimetres, char decimalSeparator);

// What opening a design or an earlier report gave: the design, or an error
// saying what is wrong (and then nothing is to change).
struct DesignLoad : Status {
    std::vector<std::string> Warnings; // unknown keys, values clamped or rounded
    Design Result;
    // An earlier report: it holds the pattern's fields alone, and the
    // machining and output settings of Result are the start values.
    bool PatternOnly = false;
};

// The design file (JSON): a format version, the unit system, every field as
// the text the field holds (with a point), the output choices.
std::string DesignFileText(const Design& d);
DesignLoad ParseDesignFile(const std::string& text, char decimalSeparator);

// The parameter report of a saved set (the .txt file): every parameter and
// the seed. Decimal points or commas, CR LF or LF.
DesignLoad ParseReport(const std::string& text, char decimalSeparator);

// A design file or a report, told apart by their content.
DesignLoad LoadDesign(const std::string& path, char decimalSeparator);

// Writes the design file through a temporary file, as the file set is.
Status SaveDesign(const Design& d, const std::string& path);

// Whether a base name can name the files of a set: not empty, no path
// separator, no control character.
Status CheckBaseName(const std::string& baseName);

// The base name of a set from the name of one of its files ("Panel1.txt",
// "Panel1_L2.BMP" give "Panel1"); other names stay as they are.
std::string BaseNameOfSetFile(const std::string& fileName);

} // namespace grovanta
