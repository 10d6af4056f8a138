#pragma once
#include <string>
#include <vector>

#include "writers/OutputFormats.h"

namespace grovanta {

// The file set's writer of the report.
size_t WriteReportFiles(const SaveContext& c, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

} // namespace grovanta
