#include "FileSet.h"

#include <memory>
#include <new>
#include <system_error>
#include <thread>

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

bool SaveText(const std::string& text, const std::string& fileName, std::string* error)
{
    SafeFileWriter out;
    const bool ok = out.Open(fileName) && out.Write(text.data(), text.size()) && out.Commit();
    if (!ok && error != nullptr) *error = out.Error();
    return ok;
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

// The documents of the set, written together when the first of them is
// due: each groove is formatted once for the all-layers document and its
// layer's document. Each is committed in its turn.
class DocumentBatch {
public:
    void Prepare(const Pattern& p, const std::vector<const FileSetEntry*>& set, size_t from, const std::string& stem)
    {
        try {
            Write(p, set, from, stem);
        } catch (const std::bad_alloc&) {
            Writers.clear(); // abandons the temporary files
            Index.clear();
            FailedAt = from;
            FailError = "Cannot write file \"" + stem + set[from]->Suffix + "\": not enough memory";
        }
    }

    // Commits the document of set entry i.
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
    void Write(const Pattern& p, const std::vector<const FileSetEntry*>& set, size_t from, const std::string& stem)
    {
        std::vector<int> which;
        std::vector<SafeFileWriter*> targets;
        for (size_t i = from; i < set.size(); ++i) {
            if (set[i]->Kind != FileKind::Document) continue;
            auto w = std::make_unique<SafeFileWriter>();
            if (!w->Open(stem + set[i]->Suffix)) {
                FailedAt = i;
                FailError = w->Error();
                break;
            }
            Index.push_back(i);
            which.push_back(set[i]->Layer);
            targets.push_back(w.get());
            Writers.push_back(std::move(w));
        }
        const size_t ok = WriteEpsDocuments(p, which.data(), targets.data(), targets.size());
        if (ok < targets.size()) {
            FailedAt = Index[ok];
            FailError = Writers[ok]->Error();
        }
    }

    std::vector<size_t> Index; // set entry of each writer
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

    // The machining geometry of each layer, made once for its SVG and DXF.
    const int layerCount = threeLayers ? 3 : 2;
    std::vector<std::unique_ptr<LayerGeometry>> geometry(Pattern::kLayers);
    auto vectorDocument = [&](int which) {
        VectorDocument v;
        v.Source = &d.Grooves;
        v.Description = options.Description;
        for (int k = 0; k < layerCount; ++k) {
            if (which != kAllLayers && which != k) continue;
            if (!geometry[k])
                geometry[k] = std::make_unique<LayerGeometry>(BuildLayerGeometry(d.Grooves, k, options.Geometry));
            v.Layers[k] = geometry[k].get();
        }
        return v;
    };

    // The documents are formatted and written to their temporary files on a
    // second thread while the report and the previews are written here;
    // each is committed in its turn below.
    size_t firstDocument = set.size();
    for (size_t i = 0; i < set.size() && firstDocument == set.size(); ++i)
        if (set[i]->Kind == FileKind::Document) firstDocument = i;
    DocumentBatch documents;
    std::jthread worker;
    if (firstDocument < set.size()) {
        auto prepare = [&] { documents.Prepare(d.Grooves, set, firstDocument, stem); };
        try {
            worker = std::jthread(prepare);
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
            if (worker.joinable()) worker.join();
            ok = documents.Commit(i, &error);
            break;
        case FileKind::Svg:
            ok = SaveText(SvgText(vectorDocument(e.Layer)), name, &error);
            break;
        case FileKind::Dxf:
            ok = SaveText(DxfText(vectorDocument(e.Layer)), name, &error);
            break;
        }
        if (ok) {
            r.Written.push_back(name);
        } else {
            r.Ok = false;
            r.Error = error;
        }
    }
    return r;
}
