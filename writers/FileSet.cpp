#include "FileSet.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "BmpWriter.h"
#include "EpsWriter.h"
#include "VectorWriters.h"
#include "SafeFile.h"

const FileSetEntry kFileSet[16] = {
    {".txt", FileKind::Report, 0, false},           {"_L1.BMP", FileKind::Preview, 0, false},
    {"_L2.BMP", FileKind::Preview, 1, false},       {"_All.EPS", FileKind::Document, kAllLayers, false},
    {"_L1.EPS", FileKind::Document, 0, false},      {"_L2.EPS", FileKind::Document, 1, false},
    {"_L3.BMP", FileKind::Preview, 2, true},        {"_L3.EPS", FileKind::Document, 2, true},
    {"_L1.svg", FileKind::Svg, 0, false},           {"_L2.svg", FileKind::Svg, 1, false},
    {"_L3.svg", FileKind::Svg, 2, true},            {"_All.svg", FileKind::Svg, kAllLayers, false},
    {"_L1.dxf", FileKind::Dxf, 0, false},           {"_L2.dxf", FileKind::Dxf, 1, false},
    {"_L3.dxf", FileKind::Dxf, 2, true},            {"_All.dxf", FileKind::Dxf, kAllLayers, false},
};

bool FileSetOptions::Writes(FileKind kind) const
{
    switch (kind) {
    case FileKind::Report: return true;
    case FileKind::Preview: return Bmp;
    case FileKind::Document: return Eps;
    case FileKind::Svg: return Svg;
    case FileKind::Dxf: return Dxf;
    }
    return false;
}


bool SaveReport(const std::vector<std::string>& lines, const std::string& fileName, std::string* error)
{
    SafeFileWriter out;
    bool ok = out.Open(fileName);
    for (size_t i = 0; ok && i < lines.size(); ++i) ok = out.Write(lines[i].data(), lines[i].size()) && out.Write("\r\n", 2);
    ok = ok && out.Commit();
    if (!ok && error != nullptr) *error = out.Error();
    return ok;
}

namespace {

// Files of the set written together on a second thread, each committed in
// its turn: the EPS documents (each groove formatted once for its layer and
// the all-layers document) and the vector documents (each layer's geometry
// built and formatted once).
class StreamedBatch {
public:
    using Stream = std::function<size_t(const std::vector<const FileSetEntry*>& entries,
                                        SafeFileWriter* const* targets, size_t n)>;

    StreamedBatch(const std::vector<const FileSetEntry*>& set, std::function<bool(FileKind)> member, Stream stream)
        : Set(set), Member(std::move(member)), Write(std::move(stream))
    {
        for (size_t i = 0; i < set.size(); ++i)
            if (Member(set[i]->Kind)) Members.push_back(i);
    }

    bool Empty() const { return Members.empty(); }
    bool Holds(FileKind kind) const { return Member(kind); }

    void Prepare(const std::string& stem)
    {
        try {
            Open(stem);
        } catch (const std::bad_alloc&) {
            Writers.clear(); // abandons the temporary files
            Index.clear();
            FailedAt = Members.front();
            FailError = "Cannot write file \"" + stem + Set[FailedAt]->Suffix + "\": not enough memory";
        }
    }

    // Commits the file of set entry i.
    bool Commit(size_t i, std::string* error)
    {
        if (i >= FailedAt) {
            *error = FailError;
            return false;
        }
        for (size_t k = 0; k < Index.size(); ++k) {
            if (Index[k] != i) continue;
            if (Writers[k]->Commit()) return true;
            *error = Writers[k]->Error();
            return false;
        }
        return false;
    }

private:
    void Open(const std::string& stem)
    {
        std::vector<const FileSetEntry*> entries;
        std::vector<SafeFileWriter*> targets;
        for (size_t i : Members) {
            auto w = std::make_unique<SafeFileWriter>();
            if (!w->Open(stem + Set[i]->Suffix)) {
                FailedAt = i;
                FailError = w->Error();
                break;
            }
            Index.push_back(i);
            entries.push_back(Set[i]);
            targets.push_back(w.get());
            Writers.push_back(std::move(w));
        }
        const size_t ok = Write(entries, targets.data(), targets.size());
        if (ok < targets.size()) {
            FailedAt = Index[ok];
            FailError = Writers[ok]->Error();
        }
    }

    const std::vector<const FileSetEntry*>& Set;
    std::function<bool(FileKind)> Member;
    Stream Write;
    std::vector<size_t> Members; // set entries of this batch
    std::vector<size_t> Index;   // set entry of each open writer
    std::vector<std::unique_ptr<SafeFileWriter>> Writers;
    size_t FailedAt = size_t(-1);
    std::string FailError;
};

} // namespace

FileSetResult SaveFileSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                          const std::string& baseName, bool threeLayers, const FileSetOptions& options)
{
    FileSetResult r;
    const std::string stem = savePath + baseName;
    std::vector<const FileSetEntry*> set;
    for (const FileSetEntry& e : kFileSet)
        if ((threeLayers || !e.ThirdLayerOnly) && options.Writes(e.Kind)) set.push_back(&e);

    const unsigned layerMask = threeLayers ? 7u : 3u;
    StreamedBatch documents(
        set, [](FileKind k) { return k == FileKind::Document; },
        [&](const std::vector<const FileSetEntry*>& entries, SafeFileWriter* const* targets, size_t n) {
            std::vector<int> which;
            for (const FileSetEntry* e : entries) which.push_back(e->Layer);
            return WriteEpsDocuments(d.Grooves, which.data(), targets, n);
        });
    StreamedBatch vectors(
        set, [](FileKind k) { return k == FileKind::Svg || k == FileKind::Dxf; },
        [&](const std::vector<const FileSetEntry*>& entries, SafeFileWriter* const* targets, size_t n) {
            std::vector<VectorDocumentInfo> infos;
            for (const FileSetEntry* e : entries) {
                VectorDocumentInfo info;
                info.Format = e->Kind == FileKind::Svg ? VectorFormat::Svg : VectorFormat::Dxf;
                info.LayerMask = e->Layer == kAllLayers ? layerMask : 1u << e->Layer;
                info.Description = options.Description;
                infos.push_back(std::move(info));
            }
            return WriteVectorDocuments(d.Grooves, options.Geometry, infos.data(), targets, n);
        });

    // Both batches run on threads of their own while the report and the
    // previews are written here; each file is committed in its turn below.
    std::jthread workers[2];
    StreamedBatch* batches[2] = {&documents, &vectors};
    for (int b = 0; b < 2; ++b) {
        if (batches[b]->Empty()) continue;
        auto prepare = [&, b] { batches[b]->Prepare(stem); };
        if (!options.Threads) {
            prepare();
            continue;
        }
        try {
            workers[b] = std::jthread(prepare);
        } catch (const std::system_error&) {
            prepare(); // no thread to be had: in turn
        }
    }
    for (size_t i = 0; i < set.size() && r.Ok; ++i) {
        const FileSetEntry& e = *set[i];
        const std::string name = stem + e.Suffix;
        std::string error;
        bool ok = true;
        switch (e.Kind) {
        case FileKind::Report:
            ok = SaveReport(reportLines, name, &error);
            break;
        case FileKind::Preview:
            // Previews that could not be had are listed, not written.
            if (d.PreviewsSkipped()) {
                r.Skipped.push_back(name);
                continue;
            }
            ok = SaveRasterBmp(d.Image[e.Layer], name, &error);
            break;
        case FileKind::Document:
        case FileKind::Svg:
        case FileKind::Dxf: {
            const int b = documents.Holds(e.Kind) ? 0 : 1;
            if (workers[b].joinable()) workers[b].join();
            ok = batches[b]->Commit(i, &error);
            break;
        }
        }
        if (ok) {
            r.Written.push_back(name);
        } else {
            r.Ok = false;
            r.Error = error;
        }
    }
    if (!r.Ok) return r;
    for (const FileSetEntry& e : kFileSet) {
        const bool written = std::find(set.begin(), set.end(), &e) != set.end() &&
                             !(e.Kind == FileKind::Preview && d.PreviewsSkipped());
        if (written) continue;
        const std::string name = stem + e.Suffix;
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(name.c_str()) == 0)
            r.Removed.push_back(name);
    }
    return r;
}
