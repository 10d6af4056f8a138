#pragma once
// The operating system's services the program uses, in one place: files as
// bytes, atomic replacement, a folder's lock, signals, random bytes, name
// lengths. Portable.cpp is POSIX (Linux), PortableWindows.cpp Windows.
// Paths are UTF-8 strings everywhere (wide characters underneath on
// Windows); failures set errno.
#include <cstddef>
#include <string>
#include <vector>

namespace grovanta {

// '/' everywhere, and '\' on Windows too.
bool IsPathSeparator(char c);
// The last separator of a path, or std::string::npos.
size_t LastPathSeparator(const std::string& path);

// Files written as bytes: no line-end translation, not inherited by other
// programs started meanwhile.
int CreateNewFile(const std::string& path); // created only if it does not exist; -1 on failure
bool WriteAllBytes(int fd, const char* data, size_t size);
bool SyncFile(int fd); // on the disk
bool CloseFile(int fd);
// `from` takes the name `to` in one step, replacing a file of that name
// (and on the disk before it returns where the platform can say so).
bool MoveIntoPlace(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
// For a signal handler: nothing but the system call.
void RemoveFileInHandler(const char* path);
// The folder's entries on the disk, where the platform has that (Windows
// writes them through with the files).
bool SyncFolder(const std::string& folder);

struct PathKind {
    bool Exists = false, Folder = false, Regular = false;
    unsigned Permissions = 0; // POSIX mode bits; 0 where there are none
    // What it is when it is neither: "a device", "a pipe", "a socket", "a
    // link" (not followed) or "not a regular file".
    const char* Other = "";
};
// What the name is; `followLinks` false: a link is neither folder nor
// regular file.
PathKind KindOf(const std::string& path, bool followLinks = true);
// A new file takes over the permissions of the one it replaces.
bool KeepPermissions(int fd, unsigned permissions);

// The folder's names, without "." and "..".
std::vector<std::string> FolderNames(const std::string& folder);
// The longest name a file of the folder may have.
size_t LongestFileName(const std::string& folder);

// Opens a file to read without blocking on a pipe nobody writes to; says
// what it is once open: "" for a regular file (its size in `size`), else
// "a folder", "a pipe", "a device", "a socket", "not a regular file".
int OpenForReading(const std::string& path);
const char* NotARegularFile(int fd, unsigned long long& size);
long ReadSome(int fd, char* into, size_t most); // -1 on failure (EINTR retried)

bool RandomBytes(unsigned char* out, size_t size);

// Calls `cleanup` when the program is asked to end (Ctrl+C, a terminal
// closed, kill), then ends it as it would have been; a file grown past its
// size limit is an error of the write, not the end of the program.
void OnEndRequest(void (*cleanup)());
// While this lives, the signals that end the program are not handled on
// this thread (another handles them, or they wait): a thread that makes a
// file for the cleanup to remove never runs the cleanup halfway through.
class EndSignalsHeld {
public:
    EndSignalsHeld();
    ~EndSignalsHeld();
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    unsigned char FSaved[256]; // the thread's signal mask before (POSIX)
};

// An advisory lock on an open file: waits for nobody, true when taken.
// `busy`: another process holds it.
bool TryLockFile(int fd, bool& busy);
// Opens (making it) the lock file of a set, never through a link; `why`
// says what is wrong with a name that is not a usable regular file, empty
// when the folder itself refuses (the save says so then).
int OpenLockFile(const std::string& path, std::string& why);
// Whether the open lock file is still the one of that name (another save
// may have removed it meanwhile and made a new one).
bool StillNamed(int fd, const std::string& path);
// Whether two names name one file (links not followed): on a folder that
// does not tell case apart, "Door1" and "door1" do.
bool SameFile(const std::string& a, const std::string& b);

// The address space this process may still take, in bytes (SIZE_MAX: no
// limit known).
size_t AddressSpaceLeft();

// Whether the standard error stream is a terminal.
bool ErrorIsTerminal();
// Whether the standard output stream is a terminal.
bool OutputIsTerminal();

// strtold in the "C" locale: the text always has a point, whatever locale
// the process runs in.
long double ParseLongDouble(const char* text, char** end);

} // namespace grovanta
