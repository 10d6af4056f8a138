/*
 * Writes the report to each target in turn and returns how many were written whole; at the first
 * failed write that target and the ones after it are abandoned, and the earlier ones are left
 * alone.
 */
#include "writers/ReportWriter.h"

#include "base/SafeFile.h"

namespace grovanta {

namespace {

// The report as saved: each line followed by CR LF.
bool WriteReport(const std::vector<std::string>& lines, SafeFileWriter& out)
{
    bool ok = true;
    for (size_t i = 0; ok && i < lines.size(); ++i)
        ok = out.Write(lines[i].data(), lines[i].size()) && out.Write("\r\n", 2);
    return ok;
}

} // namespace

size_t WriteReportFiles(const WriterInput& in, const FileOfSet*, SafeFileWriter* const* targets, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!WriteReport(in.Report, *targets[i])) {
            for (size_t k = i; k < n; ++k) targets[k]->Abandon();
            return i;
        }
    return n;
}

} // namespace grovanta
