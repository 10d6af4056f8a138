#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "writers/OutputFormats.h"
#include "base/SafeFile.h"
#include "base/Status.h"

namespace grovanta {

class LeftTemporaries;

// How far a save's G-code programs have come, read by another thread for a
// progress display: Done of Total, a thousand for each program (Total 0: the
// save writes none, or has not come to them yet).
struct SaveProgress {
    std::atomic<long long> Done{0}, Total{0};
    // Told (on the save's threads) after Done or Total changed; set before
    // the save starts, optional.
    std::function<void(long long done, long long total)> OnChange;
    void Changed() const
    {
        if (OnChange) OnChange(Done.load(), Total.load());
    }
};

// What a save writes (the report always), what its documents say, and how
// it is saved.
struct FileSetOptions : DocumentSettings {
    FormatSet Formats;
    // Write the documents on threads of their own beside the previews. A
    // batch that saves several sets at once turns it off.
    bool Threads = true;
    // Each file on the disk before it takes its name, the folder at the end.
    bool Sync = true;
    // How long a save waits for another save of the same set, and whom it
    // tells that it waits.
    int LockWaitSeconds = 600;
    std::function<void(const std::string&)> OnWait;
    // The caller holds the set's lock already (a layout's save, for all of it).
    bool HoldsLock = false;
    // G-code estimated to cut beyond kLongestJobMinutes, and programs of
    // sizes that look typed in the other unit, are refused before anything
    // is written (FileSetResult.Unconfirmed), saying that `ForceOption`
    // writes them (nullptr: saying nothing of it); true writes them.
    bool AllowLongJob = false;
    const char* ForceOption = "--force";
    std::shared_ptr<SaveProgress> Progress; // optional
    // Set by another thread: the save stops where it plans or carves (the
    // programs, the relief, a layout's cut list and overview) and says it
    // was cancelled.
    std::shared_ptr<const std::atomic<bool>> Cancel;
    // The set of one panel of a layout: only the formats written per panel,
    // no report (PanelNote says which panel).
    bool PanelSet = false;
    // The folder's temporary files as a batch listed them before its first
    // set (null: the save lists the folder).
    std::shared_ptr<const LeftTemporaries> Leftovers;
};

// The files of one save, in the order they are written.
// (Error(): the first failure, its file's name and the reason.)
struct FileSetResult : Status {
    std::vector<std::string> Written;  // full names
    std::vector<std::string> Skipped;  // previews not written (PreviewError says why)
    std::vector<std::string> Removed;  // stale files of the set from earlier saves
    std::vector<ToolpathSummary> Estimates; // of the G-code programs, per layer
    std::vector<std::string> MachiningWarnings; // of the G-code programs (also at their top)
    bool OutOfMemory = false; // failed for lack of memory (a later try with more may succeed)
    // Refused before writing until confirmed: the G-code would cut beyond
    // kLongestJobMinutes, or its sizes look typed in the other unit.
    bool Unconfirmed = false;
    bool Cancelled = false;   // stopped by FileSetOptions::Cancel
    bool Refused = false;     // refused before writing: the programs cannot be run as they are (the stock, the spindle)
};

// Report, layer previews and documents under savePath + baseName (joined as
// plain text). Each file goes through a temporary file renamed over the
// target, so a failure leaves earlier versions intact; the save stops at the
// first failing file. Every name of the set is checked before the first
// file is written. Two saves of one set wait for each other (a lock file
// beside the set), and a save removes temporary files of its set that a
// killed save left. Each file is on the disk before it takes its name, and
// the folder is synced at the end. A saved set is one design: once every file is in
// place, files of the same base name that the set holds in other settings
// (the other layer count, formats not chosen, previews that were skipped)
// are removed, so no layer of an earlier design is left beside it. A save
// that fails removes nothing.
// The files a save of the given formats writes, in the order of writing
// (`panelSet`: those written for a panel of a layout).
// (The programs' files end in `programExtension`, the post's.)
// Which programs a save writes: per layer or the job's, with the roughing
// end mill's programs (the job's roughing its own program only where the
// post changes no tools).
struct ProgramFiles {
    ProgramSplit Split = ProgramSplit::Layers;
    bool Rough = false;
    bool ToolChange = false;
};
ProgramFiles ProgramFilesOf(const DocumentSettings& d);
std::vector<FileOfSet> FilesOfSet(const FormatSet& formats, bool threeLayers, bool panelSet = false,
                                  const ProgramFiles& programs = {}, const std::string& programExtension = ".nc");
// Every file a save of the kind could write in any settings (both ways of
// splitting the programs, every controller's extension and
// `programExtension`): what a save may remove as its own.
std::vector<FileOfSet> EveryFileOfSet(bool panelSet, const std::string& programExtension = ".nc");

// Two saves of one set wait for each other: an advisory lock on a file
// beside the set (".grovanta-TAG.lock", never followed through a link),
// removed when the save ends. Waits at most `waitSeconds`, telling `onWait`
// once that it waits; Error(): why the set could not be locked.
class SetLock {
public:
    SetLock(const std::string& folder, const std::string& tag, int waitSeconds,
            const std::function<void(const std::string&)>& onWait);
    ~SetLock();
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;
    const std::string& Error() const { return FError; }

private:
    void Release(bool unlinkIt);
    std::string FPath, FError;
    int FFd = -1;
    std::unique_ptr<RemovedOnSignal> FListed;
};

// The folder of a set's path with its base name ("dir/S": "dir" and "S";
// "S": "." and "S").
struct StemParts {
    std::string Folder, Leaf;
};
StemParts SplitStem(const std::string& stem);

// Whether every target of the files can be replaced by a file: none is a
// folder, a pipe or a device (checked before the first file is written).
Status ReplaceableTargets(const std::string& stem, const std::vector<FileOfSet>& files);

// What a save's job-size refusal says would cut: "the G-code", or "the
// relief's tool paths".
const char* JobSizeSubject(ToolPathUse use);
// Marks `r` refused for `why` (when it is a failure); true then.
bool Refuse(FileSetResult& r, const Status& why);

// A set's lock file that no save holds, removed; false when there is none
// or a save holds it.
bool RemoveStaleLock(const std::string& folder, const std::string& tag);

// Temporary files of a set (its tag, and earlier versions' names after
// `baseName`) that a save killed before its end left.
void RemoveLeftTemporaries(const std::string& folder, const std::string& baseName, const std::string& tag);

// The temporary files a folder holds, listed once, by set: a batch's many
// sets then find their own without each listing the whole folder (its cost
// per set grew with the sets the folder held).
class LeftTemporaries {
public:
    explicit LeftTemporaries(const std::string& folder);
    const std::string& Folder() const { return FFolder; }
    std::vector<std::string> Of(const std::string& baseName, const std::string& tag) const;
    void RemoveOf(const std::string& baseName, const std::string& tag) const;

private:
    std::string FFolder;
    std::map<std::string, std::vector<std::string>> FByTag, FByBase;
};

FileSetResult SaveFileSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                          const std::string& baseName, bool threeLayers, const FileSetOptions& options = {});

} // namespace grovanta
