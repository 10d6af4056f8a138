#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "writers/OutputFormats.h"
#include "base/SafeFile.h"
#include "base/Status.h"

namespace grovanta {

// The files of one save, in the order they are written.
// (Error(): the first failure, its file's name and the reason.)
struct FileSetResult : Status {
    std::vector<std::string> Written;  // full names
    std::vector<std::string> Skipped;  // previews not written (PreviewError says why)
    std::vector<std::string> Removed;  // stale files of the set from earlier saves
    std::vector<ToolpathSummary> Estimates; // of the G-code programs, per layer
    std::vector<std::string> MachiningWarnings; // of the G-code programs (also at their top)
    bool OutOfMemory = false; // failed for lack of memory (a later try with more may succeed)
    bool JobTooLong = false;  // refused before writing: the G-code would cut beyond kLongestJobMinutes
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
std::vector<FileOfSet> FilesOfSet(const FormatSet& formats, bool threeLayers, bool panelSet = false,
                                  ProgramSplit programs = ProgramSplit::Layers);
// Every file a save of the kind could write in any settings (both ways of
// splitting the programs): what a save may remove as its own.
std::vector<FileOfSet> EveryFileOfSet(bool panelSet);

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
    bool Take(int waitSeconds, const std::function<void(const std::string&)>& onWait);
    bool Wait(int waitSeconds, const std::function<void(const std::string&)>& onWait);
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

FileSetResult SaveFileSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                          const std::string& baseName, bool threeLayers, const FileSetOptions& options = {});

} // namespace grovanta
