#pragma once
#include "writers/OutputFormats.h"

namespace grovanta {

// The carved panel as a 3MF package (NAME.3mf): the STL file's solid as
// one mesh, each corner once, in the design's unit, which the package says.
// Built where the 3MF library is (GROVANTA_HAVE_3MF).
size_t Write3mfFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

} // namespace grovanta
