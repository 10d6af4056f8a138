#include "FileSet.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include <cerrno>
#include <cstring>
#include <exception>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BmpWriter.h"
#include "EpsWriter.h"
#include "GcodeWriter.h"
#include "Toolpath.h"
#include "VectorWriters.h"
#include "SafeFile.h"

const FileSetEntry kFileSet[19] = {
    {".txt", FileKind::Report, 0, false},           {"_L1.BMP", FileKind::Preview, 0, false},
    {"_L2.BMP", FileKind::Preview, 1, false},       {"_All.EPS", FileKind::Document, kAllLayers, false},
    {"_L1.EPS", FileKind::Document, 0, false},      {"_L2.EPS", FileKind::Document, 1, false},
    {"_L3.BMP", FileKind::Preview, 2, true},        {"_L3.EPS", FileKind::Document, 2, true},
    {"_L1.svg", FileKind::Svg, 0, false},           {"_L2.svg", FileKind::Svg, 1, false},
    {"_L3.svg", FileKind::Svg, 2, true},            {"_All.svg", FileKind::Svg, kAllLayers, false},
    {"_L1.dxf", FileKind::Dxf, 0, false},           {"_L2.dxf", FileKind::Dxf, 1, false},
    {"_L3.dxf", FileKind::Dxf, 2, true},            {"_All.dxf", FileKind::Dxf, kAllLayers, false},
    {"_L1.nc", FileKind::Gcode, 0, false},          {"_L2.nc", FileKind::Gcode, 1, false},
    {"_L3.nc", FileKind::Gcode, 2, true},
};

bool FileSetOptions::Writes(FileKind kind) const
{
    switch (kind) {
    case FileKind::Report: return true;
    case FileKind::Preview: return Bmp;
    case FileKind::Document: return Eps;
    case FileKind::Svg: return Svg;
    case FileKind::Dxf: return Dxf;
    case FileKind::Gcode: return Gcode;
    }
    return false;
}


namespace {

bool WriteReport(const std::vector<std::string>& lines, SafeFileWriter& out)
{
    bool ok = true;
    for (size_t i = 0; ok && i < lines.size(); ++i) ok = out.Write(lines[i].data(), lines[i].size()) && out.Write("\r\n", 2);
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

    void Prepare(const std::string& stem, const std::string& tag, bool sync)
    {
        Sync = sync;
        try {
            Open(stem, tag);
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
    void Open(const std::string& stem, const std::string& tag)
    {
        std::vector<const FileSetEntry*> entries;
        std::vector<SafeFileWriter*> targets;
        for (size_t i : Members) {
            auto w = std::make_unique<SafeFileWriter>();
            w->Sync = Sync;
            if (!w->Open(stem + Set[i]->Suffix, tag)) {
                FailedAt = i;
                FailError = w->Error();
                break;
            }
            Index.push_back(i);
            entries.push_back(Set[i]);
            targets.push_back(w.get());
            Writers.push_back(std::move(w));
        }
        size_t ok = Write(entries, targets.data(), targets.size());
        // Synced here, beside the main thread's work; the commits then only rename.
        for (size_t k = 0; k < ok; ++k)
            if (!Writers[k]->Finish()) ok = k;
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
    bool Sync = true;
};

} // namespace

namespace {

// Two saves of one set wait for each other: an advisory lock on a file
// beside the set, removed when the save ends. A waiter that got the lock
// of a file the holder had already removed tries again with the new one.
class SetLock {
public:
    SetLock(const std::string& folder, const std::string& tag) : FPath(folder + "/.grovanta-" + tag + ".lock")
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            FFd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (FFd < 0) return; // a folder we cannot write to: the save itself will say so
            while (::flock(FFd, LOCK_EX) != 0 && errno == EINTR) {
            }
            struct stat held, named;
            if (::fstat(FFd, &held) == 0 && ::stat(FPath.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                held.st_dev == named.st_dev)
                return;
            ::close(FFd);
            FFd = -1;
        }
    }
    ~SetLock()
    {
        if (FFd < 0) return;
        ::unlink(FPath.c_str());
        ::close(FFd);
    }
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;

private:
    std::string FPath;
    int FFd = -1;
};

// Temporary files of this set that a save killed before its end left.
void RemoveLeftTemporaries(const std::string& folder, const std::string& baseName, const std::string& tag)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = TemporaryPrefix(tag);
    std::vector<std::string> old;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        bool ours = name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 6;
        // Earlier versions named them after the target: "NAME_L1.EPS.tmp-XXXXXX".
        for (const FileSetEntry& f : kFileSet) {
            const std::string legacy = baseName + f.Suffix + ".tmp-";
            ours = ours || (name.rfind(legacy, 0) == 0 && name.size() == legacy.size() + 6);
        }
        if (ours) old.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : old) ::unlink((folder + "/" + name).c_str());
}

// The longest name a file of the folder may have.
size_t NameMax(const std::string& folder)
{
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? size_t(n) : 255;
}

FileSetResult SaveSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                      const std::string& baseName, bool threeLayers, const FileSetOptions& options);

} // namespace

FileSetResult SaveFileSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                          const std::string& baseName, bool threeLayers, const FileSetOptions& options)
{
    try {
        return SaveSet(d, reportLines, savePath, baseName, threeLayers, options);
    } catch (const std::bad_alloc&) {
        // Every writer has abandoned its temporary file on the way out.
        FileSetResult r;
        r.Ok = false;
        r.Error = "Cannot save \"" + savePath + baseName + "\": there is not enough memory";
        return r;
    }
}

namespace {

FileSetResult SaveSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                      const std::string& baseName, bool threeLayers, const FileSetOptions& options)
{
    FileSetResult r;
    const std::string stem = savePath + baseName;
    std::vector<const FileSetEntry*> set;
    for (const FileSetEntry& e : kFileSet)
        if ((threeLayers || !e.ThirdLayerOnly) && options.Writes(e.Kind)) set.push_back(&e);

    // Every name checked before the first file is written.
    const size_t slash = stem.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : stem.substr(0, slash);
    const std::string leaf = stem.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t nameMax = NameMax(folder);
    for (const FileSetEntry* e : set)
        if (leaf.size() + std::strlen(e->Suffix) > nameMax) {
            r.Ok = false;
            r.Error = "Cannot create file \"" + stem + e->Suffix + "\": " + std::strerror(ENAMETOOLONG) +
                      " (nothing of the set was written)";
            return r;
        }
    const std::string tag = TemporaryTag(leaf);
    const SetLock lock(folder, tag);
    RemoveLeftTemporaries(folder, leaf, tag);

    const unsigned layerMask = threeLayers ? 7u : 3u;
    const bool previews = !d.PreviewsSkipped();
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

    // The documents are written (and synced) on threads of their own while
    // the report and the previews are written here, one after another (a
    // full disk then holds at most one of them twice); each file is
    // committed in its turn.
    std::vector<ToolpathSummary> estimates;
    StreamedBatch programs(
        set, [](FileKind k) { return k == FileKind::Gcode; },
        [&](const std::vector<const FileSetEntry*>& entries, SafeFileWriter* const* targets, size_t n) {
            const MachiningSettings& m = options.Machining;
            std::vector<ToolpathSummary> summaries(n);
            std::vector<char> written(n, 0);
            std::vector<std::exception_ptr> failures(n);
            auto program = [&](size_t i) {
                try {
                    const int layer = entries[i]->Layer;
                    const std::vector<std::string> comments = LayerProgramComments(d.Grooves, m, options.Seed, layer);
                    const LayerGeometry geometry = BuildLayerGeometry(d.Grooves, layer, options.Geometry);
                    SafeFileWriter* const target = targets[i];
                    written[i] = WriteLayerGcode(
                        d.Grooves, layer, geometry, m, comments,
                        [target](const std::string& t) { return target->Write(t.data(), t.size()); },
                        &summaries[i]);
                } catch (...) {
                    failures[i] = std::current_exception(); // passed on below, on this batch's thread
                }
            };
            // The layers' programs are independent: one thread each.
            {
                std::vector<std::jthread> layers;
                for (size_t i = 1; i < n; ++i) {
                    if (!options.Threads) break;
                    try {
                        layers.emplace_back(program, i);
                    } catch (const std::system_error&) {
                        break;
                    }
                }
                for (size_t i = layers.size() + 1; i < n; ++i) program(i);
                if (n > 0) program(0);
            }
            for (const std::exception_ptr& e : failures)
                if (e) std::rethrow_exception(e);
            estimates = summaries;
            for (size_t i = 0; i < n; ++i)
                if (!written[i]) {
                    for (size_t k = i; k < n; ++k) targets[k]->Abandon();
                    return i;
                }
            return n;
        });

    // (The workers are declared last, so they are joined before anything
    // they use goes out of scope, also on an early return.)
    StreamedBatch* const batches[3] = {&documents, &vectors, &programs};
    std::jthread workers[3];
    for (int b = 0; b < 3; ++b) {
        if (batches[b]->Empty()) continue;
        StreamedBatch* const batch = batches[b];
        auto prepare = [batch, &stem, &tag, &options] { batch->Prepare(stem, tag, options.Sync); };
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
        // Previews that could not be had are listed, not written.
        if (e.Kind == FileKind::Preview && !previews) {
            r.Skipped.push_back(name);
            continue;
        }
        if (e.Kind == FileKind::Report) {
            ok = SaveReport(reportLines, name, &error, tag, options.Sync);
        } else if (e.Kind == FileKind::Preview) {
            ok = SaveRasterBmp(d.Image[e.Layer], name, &error, tag, options.Sync);
        } else {
            const int b = documents.Holds(e.Kind) ? 0 : vectors.Holds(e.Kind) ? 1 : 2;
            if (workers[b].joinable()) workers[b].join();
            ok = batches[b]->Commit(i, &error);
        }
        if (ok) {
            r.Written.push_back(name);
        } else {
            r.Ok = false;
            r.Error = error;
        }
    }
    for (auto& w : workers)
        if (w.joinable()) w.join();
    r.Estimates = estimates;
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
    if (options.Sync) SyncFolder(folder); // the new names and the removals, durable
    return r;
}

} // namespace
