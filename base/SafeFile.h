#pragma once
#include "base/Status.h"
#include <cstddef>
#include <string>
#include <utility>

#include "base/Portable.h"

namespace grovanta {

struct LiveTemporary; // a temporary file listed for the cleanup on a signal

// Writes one file through a temporary file in the same folder that is
// renamed over the target only when everything was written and synced to
// the disk, so neither a failure nor a crash of the program or the machine
// leaves a truncated file where a good one stood. Errors name the target
// file and give the system's reason.
//
// The temporary file has a short name of its own (".grovanta-TAG.tmp-XXXXXX",
// TAG naming the set it belongs to), so any target name the folder allows
// can be written. A file that is replaced keeps its permission bits; a new
// one gets those the umask leaves, as any created file.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter(); // abandons an uncommitted file

    // tag: what the temporary file's name carries (TemporaryTag of the set);
    // empty: the tag of the target's own name.
    bool Open(const std::string& path, const std::string& tag = "");
    bool Write(const void* data, size_t size);
    // Writes out what is buffered, syncs it (when Sync) and closes it: the
    // slow half of Commit, which a writer on another thread can do early.
    bool Finish();
    bool Commit();
    void Abandon();
    // Abandons the file for a reason of the caller's (the target keeps what it held).
    void Refuse(std::string why)
    {
        Abandon();
        FError = std::move(why);
    }
    const std::string& Error() const { return FError; }
    // The target's name, as opened.
    const std::string& Path() const { return FPath; }
    // Sync the file to the disk before it takes its name (on by default).
    bool Sync = true;

private:
    bool Flush();
    bool Fail(const char* what, int err);

    std::string FPath, FTemp, FError;
    int FFd = -1;
    bool FFinished = false;
    LiveTemporary* FSlot = nullptr; // in the list of live temporary files
    char* FBuf = nullptr;
    size_t FUsed = 0;
};

// Eight hex digits naming a set (or a file) in its temporary files' names.
std::string TemporaryTag(const std::string& text);
// What the temporary files of a tag start with.
std::string TemporaryPrefix(const std::string& tag);

// Removes the temporary files of every writer still open (and the files
// listed by a RemovedOnSignal). Safe to call from a signal handler.
void RemoveLiveTemporaries();

// Holds off a signal's cleanup while a file that it is to remove is made
// and listed (a save's lock file, with a RemovedOnSignal), so that it never
// walks its list between the two. Once the program is ending, Ok() is
// false: nothing is to be made then.
class MakingListedFile {
public:
    MakingListedFile();
    ~MakingListedFile();
    MakingListedFile(const MakingListedFile&) = delete;
    MakingListedFile& operator=(const MakingListedFile&) = delete;
    bool Ok() const { return FOk; }

private:
    EndSignalsHeld FHeld; // (first: no cleanup on this thread while it is made)
    bool FOk;
};

// Lists a file of the caller's (a save's lock file) for the cleanup on a
// signal, as long as this lives.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const std::string& path);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    LiveTemporary* FSlot = nullptr;
};

// For the programs' entries: SIGINT, SIGTERM, SIGHUP and SIGQUIT (on
// Windows the console's Ctrl+C, Ctrl+Break and close) remove the live
// temporary files before the program ends as it was asked to; SIGXFSZ is
// ignored, so a write beyond the file size limit fails with "File too
// large" like any other write error. (SyncFolder is in Portable.h.)
void InstallTemporaryCleanup();

// A whole text into a file through a SafeFileWriter: written and named, or
// the reason it was not (and the earlier file as it was).
Status WriteWholeFile(const std::string& path, const std::string& text);

} // namespace grovanta
