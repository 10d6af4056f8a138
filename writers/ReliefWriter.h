#pragma once
#include <functional>

#include "writers/OutputFormats.h"
#include "cam/ReliefPicture.h"
#include "base/SafeFile.h"

namespace grovanta {

// The relief of the carved panel as PNG files: the shaded picture (8-bit
// RGB) and the height map (16-bit grey, 65535 the panel's top, 0 the
// deepest cut; the depth, unit and pixel size in text chunks), and the
// height map again in 8 bits (255 the top).
size_t WriteReliefFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

// The shaded picture as PNG bytes, handed to `out` as they are made
// (false from `out` stops it).
bool EncodeShadedPng(const RgbImage& picture, double pixelsPerUnit, Unit unit,
                     const std::function<bool(const void*, size_t)>& out);
// The files into writers already open (not committed).
bool WriteShadedPng(const RgbImage& picture, double pixelsPerUnit, Unit unit, SafeFileWriter& out);
bool WriteHeightPng(const HeightMap& map, Unit unit, int bits, SafeFileWriter& out); // bits: 16 or 8

} // namespace grovanta
