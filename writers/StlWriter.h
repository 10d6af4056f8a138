#pragma once
#include <optional>

#include "cam/ReliefSolid.h"
#include "writers/OutputFormats.h"

namespace grovanta {

// The carved panel as a binary STL solid (NAME.stl): the relief model on
// top, the stock's thickness below, in the design's unit (said in the
// header), the origin at the material's lower-left bottom corner.
size_t WriteStlFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

// The carved panel's solid the STL and 3MF files hold, of the material
// alone (none, and `target` refused, where the file set made no relief).
std::optional<ReliefSolid> CarvedSolid(const WriterInput& in, SafeFileWriter& target);

// How far the solid's top may lie from the relief model: 0.001 in, 0.02 mm.

} // namespace grovanta
