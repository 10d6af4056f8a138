#pragma once
#include <string>

#include "writers/OutputFormats.h"
#include "engine/Raster.h"
#include "base/SafeFile.h"
#include "base/Status.h"

namespace grovanta {

// Writes the raster as a standard 1-bit BMP (white index 0, black index 1)
// through a temporary file.
Status SaveRasterBmp(const Raster& r, const std::string& fileName);

// The same into a writer already open (not committed).
bool WriteRasterBmp(const Raster& r, SafeFileWriter& out);

// The file set's writer of the layers' previews.
size_t WriteBmpFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

} // namespace grovanta
