#include "ReportWriter.h"

#include "SafeFile.h"

namespace {

bool WriteReport(const std::vector<std::string>& lines, SafeFileWriter& out)
{
    bool ok = true;
    for (size_t i = 0; ok && i < lines.size(); ++i)
        ok = out.Write(lines[i].data(), lines[i].size()) && out.Write("\r\n", 2);
    return ok;
}

} // namespace

bool SaveReport(const std::vector<std::string>& lines, const std::string& fileName, std::string* error,
                const std::string& tag, bool sync)
{
    SafeFileWriter out;
    out.Sync = sync;
    bool ok = out.Open(fileName, tag) && WriteReport(lines, out);
    ok = ok && out.Commit();
    if (!ok && error != nullptr) *error = out.Error();
    return ok;
}

size_t WriteReportFiles(const SaveContext& c, const FileOfSet*, SafeFileWriter* const* targets, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!WriteReport(c.Report, *targets[i])) {
            for (size_t k = i; k < n; ++k) targets[k]->Abandon();
            return i;
        }
    return n;
}
