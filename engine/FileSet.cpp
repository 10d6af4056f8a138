/*
 * Writes the report, the layer bitmaps and the EPS documents of one drawing, in a fixed order and
 * under a common name stem. Each file goes through one step helper that notes the name on success
 * and stores the error on failure. The first failure turns all later steps into no-ops, while the
 * files written before it stay listed in the result.
 */
#include "FileSet.h"

#include "SafeFile.h"

bool SaveReport(const std::vector<std::string>& lines, const std::string& fileName, std::string* error)
{
    SafeFileWriter out;
    bool ok = out.Open(fileName);
    // The first failed write ends the loop and also prevents the commit.
    for (size_t i = 0; ok && i < lines.size(); ++i) ok = out.Write(lines[i].data(), lines[i].size()) && out.Write("\r\n", 2);
    ok = ok && out.Commit();
    if (!ok && error != nullptr) *error = out.Error();
    return ok;
}

FileSetResult SaveFileSet(Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                          const std::string& baseName, bool threeLayers)
{
    FileSetResult r;
    // Joined without a separator, so savePath has to end in one: "out/" and "A" give "out/A.txt".
    const std::string stem = savePath + baseName;
    auto step = [&](const std::string& suffix, auto&& write) {
        if (!r.Ok) return;
        const std::string name = stem + suffix;
        std::string error;
        if (write(name, &error)) {
            r.Written.push_back(name);
        } else {
            r.Ok = false;
            r.Error = error;
        }
    };
    auto eps = [](TEPSFile& doc) {
        return [&doc](const std::string& name, std::string* error) { return doc.SaveToFile(name, error); };
    };
    // Previews that could not be had are listed, not written.
    auto stepBmp = [&](const std::string& suffix, int layer) {
        // Skipping leaves Ok true, so the documents that follow are still written.
        if (r.Ok && d.PreviewsSkipped()) {
            r.Skipped.push_back(stem + suffix);
            return;
        }
        step(suffix, [&](const std::string& name, std::string* error) {
            return SaveRasterBmp(d.Image[layer], name, error);
        });
    };

    step(".txt", [&](const std::string& name, std::string* error) { return SaveReport(reportLines, name, error); });
    stepBmp("_L1.BMP", 0);
    stepBmp("_L2.BMP", 1);
    step("_All.EPS", eps(*d.AllDoc));
    step("_L1.EPS", eps(*d.Layer1Doc));
    step("_L2.EPS", eps(*d.Layer2Doc));
    if (threeLayers) {
        stepBmp("_L3.BMP", 2);
        step("_L3.EPS", eps(*d.Layer3Doc));
    }
    return r;
}
