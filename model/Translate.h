#pragma once
// What the entries mean to the layers below them: the parameters a draw
// reads, the machining settings, how the regions are made, what a save
// writes, and the command line that makes the same design again.
#include <string>
#include <vector>

#include "engine/DesignParameters.h"
#include "engine/Draw.h"
#include "model/Entries.h"
#include "writers/FileSet.h"

namespace grovanta {

// Copies the entries into a new parameter record and derives the rest.
// SavePath is not read here; it is left empty.
DesignParameters ReadParameters(const Entries& e);

// The Draw command: read the entries, rewrite the report, draw. Returns the
// parameters read.
DesignParameters DrawDesign(Drawing& d, const Entries& e, char decimalSeparator);

// The command line that makes the same design and files again.
std::string EquivalentCommandLine(const Entries& e, const FormatSet& formats);

// What the vector documents keep of their design: the report, then the
// equivalent command line.
std::vector<std::string> DesignDescription(const Entries& e, const std::vector<std::string>& report,
                                           const FormatSet& formats);

// The machining settings of the entries: a layer's depth is its own field
// when that is above 0, else the depth of every layer.
MachiningSettings MachiningOf(const Entries& e);

// How the regions are made: merge, trim and overcut.
GeometryOptions GeometryOf(const Entries& e);

// What a save of the entries' pattern writes: the formats, the regions,
// the tool paths and the seed (the description is the caller's).
FileSetOptions SaveOptionsOf(const Entries& e, const FormatSet& formats);

} // namespace grovanta
