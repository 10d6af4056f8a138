#pragma once
#include <string>
#include <vector>

#include "OutputFormats.h"

// The report as saved: each line followed by CR LF.
bool SaveReport(const std::vector<std::string>& lines, const std::string& fileName, std::string* error,
                const std::string& tag = "", bool sync = true);

// The file set's writer of the report.
size_t WriteReportFiles(const SaveContext& c, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);
