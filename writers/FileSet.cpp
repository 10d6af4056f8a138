#include "writers/FileSet.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include <cerrno>
#include <cstring>
#include <exception>

#include "base/EachOnItsThread.h"
#include "base/ExtMath.h"
#include "cam/JobSize.h"
#include "writers/LayoutSet.h"
#include "base/Portable.h"
#include "cam/MachineProfile.h"
#include "cam/MachiningWarnings.h"
#include "cam/Roughing.h"
#include "writers/Post.h"
#include "base/SafeFile.h"
#include "base/Text.h"

namespace grovanta {

namespace {

std::vector<FileOfSet> SetFiles(const FormatSet& formats, bool threeLayers, bool panelSet, const ProgramFiles* programs,
                                const std::vector<std::string>& extensions)
{
    std::vector<FileOfSet> set;
    for (const OutputFormat& f : OutputFormats()) {
        if (!formats.Has(f) || (panelSet && !f.PerPanel)) continue;
        bool hasJob = false;
        for (int k = 0; k < f.FileCount; ++k) hasJob = hasJob || f.Files[k].Job;
        for (int k = 0; k < f.FileCount; ++k) {
            const OutputFile& file = f.Files[k];
            if (file.Layer >= (threeLayers ? 3 : 2)) continue;
            if (programs != nullptr && hasJob && file.Job != (programs->Split == ProgramSplit::Job)) continue;
            if (programs != nullptr && file.Rough && (!programs->Rough || (file.Job && programs->ToolChange))) continue;
            if (!f.PostExtension) {
                set.push_back({&f, &file, file.Suffix});
                continue;
            }
            const std::string suffix = file.Suffix;
            for (const std::string& extension : extensions)
                set.push_back({&f, &file, suffix.substr(0, suffix.rfind('.')) + extension});
        }
    }
    std::stable_sort(set.begin(), set.end(), [](const FileOfSet& a, const FileOfSet& b) { return a.File->Turn < b.File->Turn; });
    return set;
}

} // namespace

ProgramFiles ProgramFilesOf(const DocumentSettings& d)
{
    return {d.Machining.Programs, Roughs(d.Machining), !PostOf(d).ToolChange.empty()};
}

std::vector<FileOfSet> FilesOfSet(const FormatSet& formats, bool threeLayers, bool panelSet, const ProgramFiles& programs,
                                  const std::string& programExtension)
{
    return SetFiles(formats, threeLayers, panelSet, &programs, {programExtension});
}

std::vector<FileOfSet> EveryFileOfSet(bool panelSet, const std::string& programExtension)
{
    // The programs under every extension a post may give them.
    std::vector<std::string> extensions(ProgramExtensions().begin(), ProgramExtensions().end());
    extensions.push_back(programExtension);
    std::sort(extensions.begin(), extensions.end());
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    return SetFiles(FormatSet::All(), true, panelSet, nullptr, extensions);
}

namespace {

// What a save's formats share: the options, and the input every writer is
// handed.
struct SaveInput {
    const FileSetOptions& Options;
    WriterInput Writer;
};

// Which batch a format is written in: formats made from the carved panel
// share it (it is made once), the others batch with their writer (the SVG
// and DXF documents share each layer's regions).
const void* BatchOf(const OutputFormat& f)
{
    static constexpr char kRelief = 0;
    return f.FromRelief ? static_cast<const void*>(&kRelief) : reinterpret_cast<const void*>(f.Write);
}

// Files of the set written together on a second thread, each committed in
// its turn: the EPS documents (each groove formatted once for its layer and
// the all-layers document), the vector documents (each layer's geometry
// built and formatted once), the programs (their job's plan made here) and
// the carved panel's files (its relief made here).
class StreamedBatch {
public:
    StreamedBatch(const std::vector<FileOfSet>& set, const SaveInput& input, const void* batch)
        : Set(set), Input(input)
    {
        for (size_t i = 0; i < set.size(); ++i)
            if (BatchOf(*set[i].Format) == batch) Members.push_back(i);
    }

    bool OutOfMemory = false;
    bool Holds(size_t i) const { return std::find(Members.begin(), Members.end(), i) != Members.end(); }
    // The job's plan its formats were printed from (null: they need none).
    const JobPlan* Plan() const { return FPlan ? &*FPlan : nullptr; }

    void Prepare(const std::string& stem, const std::string& tag, bool sync)
    {
        Sync = sync;
        try {
            Open(stem, tag);
        } catch (const std::bad_alloc&) {
            Writers.clear(); // abandons the temporary files
            Index.clear();
            FailedAt = Members.front();
            FailError = "Cannot write file \"" + stem + Set[FailedAt].Suffix + "\": not enough memory";
            OutOfMemory = true;
        }
    }

    // Whether the file of set entry i is written (and waits for its name).
    Status Ready(size_t i) const
    {
        if (i >= FailedAt) return Status::Failure(FailError);
        if (WriterOf(i) == nullptr)
            return Status::Failure(std::string("Cannot write file \"") + Set[i].Suffix + "\": not in its batch");
        return {};
    }
    // The file of set entry i takes its name.
    Status Commit(size_t i)
    {
        if (const Status ready = Ready(i); !ready) return ready;
        SafeFileWriter* w = WriterOf(i);
        if (w->Commit()) return {};
        return Status::Failure(w->Error());
    }

private:
    bool Cancelled() const { return Input.Options.Cancel && Input.Options.Cancel->load(); }
    SafeFileWriter* WriterOf(size_t i) const
    {
        for (size_t k = 0; k < Index.size(); ++k)
            if (Index[k] == i) return Writers[k].get();
        return nullptr;
    }

    void Open(const std::string& stem, const std::string& tag)
    {
        std::vector<FileOfSet> files;
        std::vector<SafeFileWriter*> targets;
        for (size_t i : Members) {
            auto w = std::make_unique<SafeFileWriter>();
            w->Sync = Sync;
            if (!w->Open(stem + Set[i].Suffix, tag)) {
                FailedAt = i;
                FailError = w->Error();
                break;
            }
            Index.push_back(i);
            files.push_back(Set[i]);
            targets.push_back(w.get());
            Writers.push_back(std::move(w));
        }
        const ExtendedPrecision full; // on this batch's thread
        const FileSetOptions& o = Input.Options;
        WriterInput input = Input.Writer;
        const Pattern& p = input.Drawn.Grooves;
        // What the formats need made here, beside the main thread's work.
        const OutputFormat& first = *Set[Members.front()].Format;
        if (first.FromPlan && !files.empty()) {
            JobOptions job;
            job.Geometry = o.Geometry;
            job.Threads = o.Threads;
            job.Seed = o.Seed;
            job.PanelNote = o.PanelNote;
            job.Machine = o.Machine;
            job.Arcs = PostOf(o).Arcs;
            job.ToolChange = !PostOf(o).ToolChange.empty();
            FPlan.emplace(PlanJob(p, o.Machining, job, o.Cancel.get()));
            FPlan->Stop = o.Cancel.get();
            if (SaveProgress* const progress = o.Progress.get()) {
                // A thousand for each program, told as it streams.
                progress->Total += 1000 * (long long)files.size();
                progress->Changed();
                FTold.assign(FPlan->Programs.size(), 0);
                FPlan->Progress = [this, progress](size_t k, double fraction) {
                    long long& told = FTold[k];
                    const long long now = std::clamp((long long)std::llround(fraction * 1000), told, 1000LL);
                    progress->Done += now - told;
                    if (now != told) progress->Changed();
                    told = now;
                };
            }
            input.Plan = &*FPlan;
        }
        HeightMap relief;
        if (first.FromRelief && !files.empty()) {
            relief = CarvedRelief(p, o.Machining, o.Geometry, ReliefPixelsPerUnit(p), 7, o.Cancel.get());
            input.Relief = &relief;
        }
        // The files of each writer together (the SVG and DXF documents share
        // one), the writers of a batch on threads of their own beside each
        // other (the relief pictures and the solid read one carved panel).
        std::vector<std::pair<size_t, size_t>> runs; // [first, end) of each writer's files
        for (size_t k = 0; k < files.size(); ++k)
            if (runs.empty() || files[k].Format->Write != files[runs.back().first].Format->Write)
                runs.push_back({k, k + 1});
            else
                runs.back().second = k + 1;
        std::vector<size_t> done(runs.size(), 0);
        if (!Cancelled())
            EachOnItsThread(runs.size(), o.Threads, [&](size_t r) {
                const auto [from, end] = runs[r];
                done[r] = files[from].Format->Write(input, &files[from], &targets[from], end - from);
            });
        // The first failure ends the batch.
        size_t ok = 0;
        for (size_t r = 0; r < runs.size() && ok == runs[r].first; ++r) ok += done[r];
        for (size_t k = ok; k < targets.size(); ++k)
            if (targets[k]->Error().empty()) targets[k]->Abandon();
        // Synced here, beside the main thread's work; the commits then only rename.
        for (size_t k = 0; k < ok; ++k)
            if (!Writers[k]->Finish()) ok = k;
        if (ok < targets.size()) {
            FailedAt = Index[ok];
            FailError = Writers[ok]->Error();
        }
    }

    const std::vector<FileOfSet>& Set;
    const SaveInput& Input;
    std::vector<size_t> Members; // set entries of this batch
    std::vector<size_t> Index;   // set entry of each open writer
    std::vector<std::unique_ptr<SafeFileWriter>> Writers;
    size_t FailedAt = size_t(-1);
    std::string FailError;
    bool Sync = true;
    std::optional<JobPlan> FPlan;
    std::vector<long long> FTold; // of each program's thousand
};

// One file written in its turn on the saving thread, to take its name
// with the rest of the set.
Status WriteInTurn(const WriterInput& input, const FileOfSet& file, const std::string& name, const std::string& tag,
                   bool sync, SafeFileWriter& out)
{
    out.Sync = sync;
    SafeFileWriter* const target = &out;
    const ExtendedPrecision full;
    if (out.Open(name, tag) && file.Format->Write(input, &file, &target, 1) == 1 && out.Finish()) return {};
    return Status::Failure(out.Error());
}

} // namespace

// Two saves of one set wait for each other: an advisory lock on a file
// beside the set, removed when the save ends. A waiter that got the lock
// of a file the holder had already removed tries again with the new one.
SetLock::SetLock(const std::string& folder, const std::string& tag, int waitSeconds,
                 const std::function<void(const std::string&)>& onWait)
    : FPath(folder + "/.grovanta-" + tag + ".lock")
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    bool told = false;
    for (long attempt = 0; attempt < 1000000; ++attempt) {
        {
            // The lock file made, taken and listed for a signal's cleanup
            // in one go: a signal's cleanup in between left it behind (a
            // batch's workers went on making locks after the handler had
            // walked its list).
            const MakingListedFile making;
            if (!making.Ok()) {
                FError = "the program is ending; nothing was written";
                return;
            }
            std::string why;
            FFd = OpenLockFile(FPath, why);
            if (FFd < 0) {
                if (!why.empty())
                    FError = "its lock file \"" + Shortened(FPath) + "\" cannot be used (" + why +
                             "); remove it if no save of this set is running";
                return;
            }
            bool busy = false;
            if (TryLockFile(FFd, busy)) {
                if (StillNamed(FFd, FPath)) {
                    // (Memory short here must not leave the lock held by nobody's object.)
                    try {
                        FListed = std::make_unique<RemovedOnSignal>(FPath);
                    } catch (...) {
                        Release(true);
                        throw;
                    }
                    return;
                }
                Release(false); // the holder removed it as we took it: the new one
                continue;
            }
            const int err = errno;
            Release(false); // (another save's: not ours to remove)
            if (!busy) {
                FError = "its lock file \"" + Shortened(FPath) + "\" cannot be locked: " + std::strerror(err);
                return;
            }
        }
        // Another save of the set holds it: waited for, outside the above.
        if (std::chrono::steady_clock::now() >= until) {
            FError = "another save of the same set held its lock file \"" + Shortened(FPath) + "\" for " +
                     std::to_string(waitSeconds) + " s; nothing was written";
            return;
        }
        if (!told && onWait) onWait("waiting for another save of the same set (lock file \"" + Shortened(FPath) + "\")");
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FError = "its lock file \"" + Shortened(FPath) + "\" could not be taken; nothing was written";
}

SetLock::~SetLock() { Release(true); }

void SetLock::Release(bool unlinkIt)
{
    if (FFd < 0) return;
    // Taken off the list and removed while a signal's cleanup waits: a
    // signal between the two left the lock file behind.
    const MakingListedFile removing;
    FListed.reset(); // (first: a signal must not remove the next save's lock)
    if (unlinkIt) RemoveFile(FPath);
    CloseFile(FFd);
    FFd = -1;
}

StemParts SplitStem(const std::string& stem)
{
    const size_t slash = LastPathSeparator(stem);
    return {slash == std::string::npos ? "." : slash == 0 ? stem.substr(0, 1) : stem.substr(0, slash),
            stem.substr(slash == std::string::npos ? 0 : slash + 1)};
}

Status ReplaceableTargets(const std::string& stem, const std::vector<FileOfSet>& files)
{
    for (const FileOfSet& f : files) {
        const std::string name = stem + f.Suffix;
        const PathKind kind = KindOf(name);
        if (!kind.Exists || kind.Regular) continue;
        return Status::Failure("Cannot replace \"" + Shortened(name) + "\": it is " +
                               (kind.Folder ? "a folder" : kind.Other) + ", not a regular file (nothing of the set was written)");
    }
    return {};
}

const char* JobSizeSubject(ToolPathUse use)
{
    return use == ToolPathUse::Programs ? "the G-code" : "the relief's tool paths";
}

bool Refuse(FileSetResult& r, const Status& why)
{
    if (why) return false;
    r.Fail(why.Error() + "; nothing was written");
    r.Refused = true;
    return true;
}

bool RemoveStaleLock(const std::string& folder, const std::string& tag)
{
    const std::string path = folder + "/.grovanta-" + tag + ".lock";
    if (!KindOf(path, false).Regular) return false;
    std::string why;
    const int fd = OpenLockFile(path, why);
    if (fd < 0) return false;
    bool busy = false;
    const bool mine = TryLockFile(fd, busy) && StillNamed(fd, path);
    if (mine) RemoveFile(path);
    CloseFile(fd);
    return mine;
}

LeftTemporaries::LeftTemporaries(const std::string& folder) : FFolder(folder)
{
    const std::string none = TemporaryPrefix(""), start = none.substr(0, none.size() - 5); // ".grovanta-"
    for (const std::string& name : FolderNames(folder)) {
        // ".grovanta-TAG.tmp-XXXXXX", by its tag.
        if (name.rfind(start, 0) == 0) {
            const size_t end = name.find('.', start.size());
            if (end != std::string::npos) {
                const std::string tag = name.substr(start.size(), end - start.size());
                const std::string prefix = TemporaryPrefix(tag);
                if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 6) FByTag[tag].push_back(name);
            }
            continue;
        }
        // Earlier versions named them after the target: "NAME_L1.EPS.tmp-XXXXXX", by NAME.
        const size_t tmp = name.rfind(".tmp-");
        if (tmp == std::string::npos || name.size() != tmp + 5 + 6) continue;
        const std::string target = name.substr(0, tmp);
        for (const OutputFormat& f : OutputFormats())
            for (int k = 0; k < f.FileCount; ++k) {
                const std::string suffix = f.Files[k].Suffix;
                if (target.size() > suffix.size() &&
                    target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0)
                    FByBase[target.substr(0, target.size() - suffix.size())].push_back(name);
            }
    }
}

std::vector<std::string> LeftTemporaries::Of(const std::string& baseName, const std::string& tag) const
{
    std::vector<std::string> names;
    if (const auto at = FByTag.find(tag); at != FByTag.end()) names = at->second;
    if (const auto at = FByBase.find(baseName); at != FByBase.end())
        names.insert(names.end(), at->second.begin(), at->second.end());
    return names;
}

void LeftTemporaries::RemoveOf(const std::string& baseName, const std::string& tag) const
{
    for (const std::string& name : Of(baseName, tag)) RemoveFile(FFolder + "/" + name);
}

// Temporary files of this set that a save killed before its end left.
void RemoveLeftTemporaries(const std::string& folder, const std::string& baseName, const std::string& tag)
{
    LeftTemporaries(folder).RemoveOf(baseName, tag);
}

namespace {

// The longest name a file of the folder may have.
size_t NameMax(const std::string& folder) { return LongestFileName(folder); }

FileSetResult SaveSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                      const std::string& baseName, bool threeLayers, const FileSetOptions& options);

} // namespace

FileSetResult SaveFileSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                          const std::string& baseName, bool threeLayers, const FileSetOptions& options)
{
    const ExtendedPrecision full; // the files written on this thread (each batch's thread sets its own)
    try {
        return SaveSet(d, reportLines, savePath, baseName, threeLayers, options);
    } catch (const std::bad_alloc&) {
        // Every writer has abandoned its temporary file on the way out.
        FileSetResult r;
        r.Fail("Cannot save \"" + Shortened(savePath + baseName) + "\": there is not enough memory");
        r.OutOfMemory = true;
        return r;
    }
}

namespace {

FileSetResult SaveSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                      const std::string& baseName, bool threeLayers, const FileSetOptions& options)
{
    FileSetResult r;
    const std::string stem = savePath + baseName;
    const std::vector<FileOfSet> set =
        FilesOfSet(options.Formats, threeLayers, options.PanelSet, ProgramFilesOf(options), PostOf(options).Extension);
    // Settings that would cut for weeks are a slip until said otherwise:
    // refused before anything of the set is written.
    // (The relief is planned as the programs are: it is refused where they
    // would be, and a job of weeks is asked for first.)
    const ToolPathUse use = ToolPathsOf(options.Formats);
    if (Refuse(r, ToolPathRefusal(options.Machining, d.Grooves.Units, use))) return r;
    if (use != ToolPathUse::None && !options.AllowLongJob)
        if (const Status size = CheckJobSize(d.Grooves, options.Machining, options.ForceOption, JobSizeSubject(use));
            !size) {
            r.Fail(size.Error());
            r.Unconfirmed = true;
            return r;
        }
    // Programs of sizes that look typed in the other unit run a machine at
    // 25.4 times the size or the feed: refused until confirmed.
    if (use == ToolPathUse::Programs && !options.AllowLongJob)
        if (const std::vector<std::string> slips =
                UnitSlips(d.Grooves.Units, d.Grooves.PanelWidth, d.Grooves.PanelHeight, options.Machining);
            !slips.empty()) {
            std::string said;
            for (const std::string& s : slips) said += (said.empty() ? "" : "; ") + s;
            r.Fail("the sizes look typed in the other unit (" + said + "): nothing was written" +
                   (options.ForceOption != nullptr ? std::string(" (") + options.ForceOption + " writes them all the same)"
                                                   : std::string()));
            r.Unconfirmed = true;
            return r;
        }
    // Programs that cannot be run as they are, and a solid cut through.
    if (Refuse(r, JobRefusal(d.Grooves, options.Machining, use))) return r;
    // Nor programs the machine cannot reach across.
    if (use == ToolPathUse::Programs && options.Machine != nullptr &&
        Refuse(r, CheckTravel(JobExtents(d.Grooves, options.Machining, options.Geometry),
                              options.Machining.ToolDiameter / 2, d.Grooves.Units, *options.Machine)))
        return r;

    // Every name checked before the first file is written.
    const auto [folder, leaf] = SplitStem(stem);
    const size_t nameMax = NameMax(folder);
    for (const FileOfSet& f : set)
        if (leaf.size() + f.Suffix.size() > nameMax) {
            r.Fail("Cannot create file \"" + Shortened(stem + f.Suffix) + "\": " + std::strerror(ENAMETOOLONG) +
                   " (nothing of the set was written)");
            return r;
        }
    if (const Status replaceable = ReplaceableTargets(stem, set); !replaceable) {
        r.Fail(replaceable.Error());
        return r;
    }
    const std::string tag = TemporaryTag(leaf);
    // (A layout's save holds its front's lock for the whole save already.)
    std::optional<SetLock> lock;
    if (!options.HoldsLock) lock.emplace(folder, tag, options.LockWaitSeconds, options.OnWait);
    if (lock && !lock->Error().empty()) {
        r.Fail("Cannot save \"" + Shortened(stem) + "\": " + lock->Error());
        return r;
    }
    // (A batch lists the folder once for all its sets.)
    if (options.Leftovers && options.Leftovers->Folder() == folder)
        options.Leftovers->RemoveOf(leaf, tag);
    else
        RemoveLeftTemporaries(folder, leaf, tag);

    const bool previews = !d.PreviewsSkipped();
    auto written = [&](const FileOfSet& f) { return previews || !f.Format->FromPreviews; };
    const SaveInput input{options, {d, reportLines, options, threeLayers ? 3 : 2}};

    // The formats written on threads of their own, one batch per writer
    // (the documents are written and synced there while the report and the
    // previews are written here, one after another: a full disk then holds
    // at most one of them twice); each file is committed in its turn.
    std::vector<std::unique_ptr<StreamedBatch>> batches;
    for (const FileOfSet& f : set) {
        if (!f.Format->OwnThread) continue;
        bool known = false;
        for (const auto& b : batches) known = known || b->Holds(size_t(&f - set.data()));
        if (!known) batches.push_back(std::make_unique<StreamedBatch>(set, input, BatchOf(*f.Format)));
    }
    // (The workers are declared last, so they are joined before anything
    // they use goes out of scope, also on an early return.)
    std::vector<std::jthread> workers(batches.size());
    for (size_t b = 0; b < batches.size(); ++b) {
        StreamedBatch* const batch = batches[b].get();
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
    // Every file written first; then they take their names, in their turns:
    // a set that fails or is stopped on the way (a full disk, a signal, a
    // target that cannot be replaced) leaves the earlier set as it was.
    std::vector<std::unique_ptr<SafeFileWriter>> inTurn(set.size());
    auto batchOf = [&](size_t i) {
        size_t b = 0;
        while (!batches[b]->Holds(i)) ++b;
        return b;
    };
    for (size_t i = 0; i < set.size() && r.Ok(); ++i) {
        const FileOfSet& f = set[i];
        const std::string name = stem + f.Suffix;
        Status saved;
        // Previews that could not be had are listed, not written.
        if (!written(f)) {
            r.Skipped.push_back(name);
            continue;
        }
        if (!f.Format->OwnThread) {
            inTurn[i] = std::make_unique<SafeFileWriter>();
            saved = WriteInTurn(input.Writer, f, name, tag, options.Sync, *inTurn[i]);
        } else {
            const size_t b = batchOf(i);
            if (workers[b].joinable()) workers[b].join();
            saved = batches[b]->Ready(i);
            if (!saved && batches[b]->OutOfMemory) r.OutOfMemory = true;
        }
        if (!saved) r.Fail(saved.Error());
    }
    for (auto& w : workers)
        if (w.joinable()) w.join();
    for (size_t i = 0; i < set.size() && r.Ok(); ++i) {
        if (!written(set[i])) continue;
        const Status saved = inTurn[i] ? (inTurn[i]->Commit() ? Status() : Status::Failure(inTurn[i]->Error()))
                                       : batches[batchOf(i)]->Commit(i);
        if (saved) r.Written.push_back(stem + set[i].Suffix);
        else r.Fail(saved.Error());
    }
    for (const auto& b : batches)
        if (const JobPlan* plan = b->Plan()) {
            r.Estimates = plan->Estimates();
            r.MachiningWarnings = plan->Warnings;
        }
    if (!r.Ok() && options.Cancel && options.Cancel->load()) {
        r.Cancelled = true;
        r.Fail("The save of \"" + Shortened(stem) + "\" was cancelled: nothing of the set was replaced");
    }
    if (!r.Ok()) return r;
    // Files of the same base name that this set holds in other settings;
    // but a layout's panel of this name (OWNER_PANEL) keeps its files of
    // the formats written per panel: they are the layout's, not this design's.
    const bool panelOfALayout = !options.PanelSet && IsLayoutPanelSet(folder, leaf);
    for (const FileOfSet& other : EveryFileOfSet(options.PanelSet, PostOf(options).Extension)) {
        const bool kept =
            std::any_of(set.begin(), set.end(), [&](const FileOfSet& f) { return f.Suffix == other.Suffix && written(f); });
        if (kept || (panelOfALayout && other.Format->PerPanel)) continue;
        const std::string name = stem + other.Suffix;
        // (A link of that name is not ours to remove.)
        if (KindOf(name, false).Regular && RemoveFile(name)) r.Removed.push_back(name);
    }
    if (options.Sync) SyncFolder(folder); // the new names and the removals, durable
    return r;
}

} // namespace

} // namespace grovanta
