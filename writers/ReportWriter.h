#pragma once
#include <string>
#include <vector>

#include "writers/OutputFormats.h"

namespace grovanta {

// The file set's writer of the report.
size_t WriteReportFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

} // namespace grovanta
