// The portability layer on Windows (MinGW-w64): wide-character paths from
// UTF-8, binary files, replacement with MoveFileExW, locks with LockFileEx,
// the console's control events for signals.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <bcrypt.h>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "base/Portable.h"

namespace grovanta {

namespace {

// What a console event that ends the program does first (set once, at the start).
void (*gCleanup)() = nullptr;

// Converts in two calls, the first only to get the length. The length is passed explicitly, so no
// terminator is counted. An empty string returns early because the conversion rejects a length of
// zero; a failed conversion also gives an empty result.
std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

// Lets callers examine errno as on POSIX after a Win32 call. A file held open or locked by another
// process appears as EACCES, and an error not listed becomes EIO.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_WRITE_PROTECT: return EROFS;
    default: return EIO;
    }
}

// Runs the cleanup for every kind of event, as the event type is ignored. It runs on a thread the
// system starts, so the main thread may still be working meanwhile.
BOOL WINAPI OnConsoleEvent(DWORD)
{
    if (gCleanup != nullptr) gCleanup();
    return FALSE; // then the default: the program ends
}

} // namespace

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

size_t LastPathSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// _O_EXCL together with _O_CREAT refuses an existing name with EEXIST. The write permission keeps
// the new file from being marked read-only.
int CreateNewFile(const std::string& path)
{
    int fd = -1;
    // Binary: the bytes as they are; not inherited by programs started.
    const errno_t e = _wsopen_s(&fd, Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                _SH_DENYNO, _S_IREAD | _S_IWRITE);
    // The function returns its error code, which is passed on through errno for callers that
    // expect -1 and errno.
    if (e != 0) {
        errno = e;
        return -1;
    }
    return fd;
}

bool WriteAllBytes(int fd, const char* p, size_t n)
{
    while (n > 0) {
        // _write takes an unsigned count and returns an int, so a piece is at most 2^30 bytes and
        // its result always fits. 2.5 GiB go out as pieces of 1, 1 and 0.5 GiB.
        const unsigned chunk = unsigned(n > (1u << 30) ? (1u << 30) : n);
        const int w = _write(fd, p, chunk);
        if (w < 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool SyncFile(int fd) { return _commit(fd) == 0; }

bool CloseFile(int fd) { return _close(fd) == 0; }

// Write-through makes the call wait until the move is on the disk, which is why SyncFolder has
// nothing left to do. Copying is not allowed by the flags, so a move to another volume fails.
bool MoveIntoPlace(const std::string& from, const std::string& to)
{
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    errno = ErrnoOf(GetLastError());
    return false;
}

bool RemoveFile(const std::string& path) { return _wunlink(Wide(path).c_str()) == 0; }

void RemoveFileInHandler(const char* path)
{
    // The console's events come on a thread of their own: any call will do.
    RemoveFile(path);
}

bool SyncFolder(const std::string&) { return true; } // (the replacement is written through)

// Permissions stays 0, as these attributes hold no POSIX mode bits. Any failure to read the
// attributes counts as not existing.
PathKind KindOf(const std::string& path, bool followLinks)
{
    PathKind k;
    const DWORD a = GetFileAttributesW(Wide(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return k;
    k.Exists = true;
    // Tested before the folder bit, since a link to a folder carries both attributes and must not
    // be taken for a folder here.
    if (!followLinks && (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        k.Other = "a link";
        return k;
    }
    k.Folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    k.Regular = !k.Folder && (a & FILE_ATTRIBUTE_DEVICE) == 0;
    if (!k.Folder && !k.Regular) k.Other = "a device";
    return k;
}

// KindOf gives no mode bits on this platform, so there is nothing to carry over, and true lets the
// caller go on.
bool KeepPermissions(int, unsigned) { return true; }

// As on POSIX, a folder that cannot be listed gives an empty list, and the order is that of the
// file system.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW d;
    const HANDLE h = FindFirstFileW(Wide(folder + "\\*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    // (Closed however this ends: running out of memory on a long listing too.)
    struct Closer {
        HANDLE H;
        ~Closer() { FindClose(H); }
    } const closer{h};
    // The search call has already delivered the first entry, so the body runs before the next one
    // is fetched.
    do {
        const std::wstring w = d.cFileName;
        // The same two-step conversion as in Wide, in the other direction: first the length, then
        // the bytes, without a terminator.
        const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
        std::string name(size_t(n > 0 ? n : 0), '\0');
        if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), name.data(), n, nullptr, nullptr);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(h, &d));
    return names;
}

size_t LongestFileName(const std::string&) { return 255; }

// _SH_DENYNO lets other programs keep the file open for reading or writing meanwhile. Without
// _O_BINARY line ends would be translated and the count would differ from the size in
// NotARegularFile.
int OpenForReading(const std::string& path)
{
    int fd = -1;
    const errno_t e = _wsopen_s(&fd, Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return fd;
}

// Works on the open descriptor, with the results of the POSIX version: nullptr when the query
// fails, "" for a regular file, otherwise a description. size is set only in the regular case.
const char* NotARegularFile(int fd, unsigned long long& size)
{
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0) return nullptr;
    if (st.st_mode & _S_IFDIR) return "a folder";
    if ((st.st_mode & _S_IFMT) == _S_IFIFO) return "a pipe";
    if ((st.st_mode & _S_IFMT) == _S_IFCHR) return "a device";
    if ((st.st_mode & _S_IFMT) != _S_IFREG) return "not a regular file";
    size = static_cast<unsigned long long>(st.st_size);
    return "";
}

long ReadSome(int fd, char* into, size_t most)
{
    // Capped for the same reason as in WriteAllBytes, so a larger request returns less than asked
    // and the caller reads on until 0.
    return long(_read(fd, into, unsigned(most > (1u << 30) ? (1u << 30) : most)));
}

bool RandomBytes(unsigned char* out, size_t size)
{
    // The null algorithm handle is valid only together with this flag, which selects the system's
    // generator. Zero is the success status.
    return BCryptGenRandom(nullptr, out, ULONG(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

void OnEndRequest(void (*cleanup)())
{
    // Set before the handler is registered, because an event may arrive on its thread immediately
    // afterwards.
    gCleanup = cleanup;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// (The console's events are handled on a thread of their own.)
EndSignalsHeld::EndSignalsHeld() {}
EndSignalsHeld::~EndSignalsHeld() {}

// Locks a single byte at offset 0, given by the zeroed OVERLAPPED. A range past the end of a file
// may be locked, so an empty lock file will do. Processes exclude one another only if they lock
// the same byte.
bool TryLockFile(int fd, bool& busy)
{
    busy = false;
    OVERLAPPED at{};
    const HANDLE h = HANDLE(_get_osfhandle(fd));
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
    const DWORD e = GetLastError();
    // Both codes mean that another holder has the byte; any other error leaves busy false.
    busy = e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING;
    errno = ErrnoOf(e);
    return false;
}

// Looks at the attributes first, since CreateFileW would follow a link to its target. A name that
// does not exist yet has no attributes and goes on to be created.
int OpenLockFile(const std::string& path, std::string& why)
{
    why.clear();
    const std::wstring w = Wide(path);
    const DWORD a = GetFileAttributesW(w.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        why = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? "it is a symbolic link" : "it is not a regular file";
        return -1;
    }
    // Shared for deletion: the holder removes it at the end while a waiter
    // may have it open (which then sees a different file by that name).
    const HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return -1; // the folder refuses: the save says so
    }
    // On success the descriptor owns the handle, and CloseFile closes both. On failure the handle
    // is still ours and has to be closed here.
    const int fd = _open_osfhandle(intptr_t(h), _O_RDWR | _O_BINARY);
    if (fd < 0) CloseHandle(h);
    return fd;
}

// Compares volume serial number and file index, which together identify a file as device and inode
// do on POSIX. A name that cannot be opened counts as no longer ours.
bool StillNamed(int fd, const std::string& path)
{
    BY_HANDLE_FILE_INFORMATION held, named;
    if (!GetFileInformationByHandle(HANDLE(_get_osfhandle(fd)), &held)) return false;
    // Access 0 asks only for information about the file, and sharing everything keeps this short
    // opening from blocking other processes.
    const HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool same = GetFileInformationByHandle(h, &named) &&
                      held.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                      held.nFileIndexHigh == named.nFileIndexHigh && held.nFileIndexLow == named.nFileIndexLow;
    CloseHandle(h);
    return same;
}

bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string* names[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        const HANDLE h = CreateFileW(Wide(*names[k]).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool read = GetFileInformationByHandle(h, &info[k]);
        CloseHandle(h);
        if (!read) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

size_t AddressSpaceLeft()
{
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    if (!GlobalMemoryStatusEx(&m)) return SIZE_MAX;
    // A running process always has some address space left: none is no
    // reading (Wine gives it now and then while threads allocate), and a
    // save failed as out of memory for it.
    if (m.ullAvailVirtual == 0) return SIZE_MAX;
    return size_t(m.ullAvailVirtual);
}

bool OutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }
bool ErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

long double ParseLongDouble(const char* text, char** end)
{
    // The runtime's strtold follows the locale's decimal point: the point
    // is put in as the locale has it.
    const char* point = std::localeconv()->decimal_point;
    if (point == nullptr || std::strcmp(point, ".") == 0) return std::strtold(text, end);
    std::string local;
    std::vector<size_t> at; // where a character of the text became more
    for (const char* p = text; *p != 0; ++p) {
        at.push_back(local.size());
        local += *p == '.' ? std::string(point) : std::string(1, *p);
    }
    // One entry more for the end of the text, so that a number reaching the last character can be
    // mapped back.
    at.push_back(local.size());
    char* stop = nullptr;
    const long double v = std::strtold(local.c_str(), &stop);
    if (end != nullptr) {
        // stop points into local, which is gone after the return, so its offset is turned into a
        // position in text. With a comma as the point, "3.5x" becomes "3,5x", used is 3 and *end
        // points to the x. If nothing was read, used is 0 and *end is text itself.
        const size_t used = size_t(stop - local.c_str());
        size_t k = 0;
        while (k + 1 < at.size() && at[k + 1] <= used) ++k;
        *end = const_cast<char*>(text) + k;
    }
    return v;
}

} // namespace grovanta
