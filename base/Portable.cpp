// The portability layer on POSIX systems (Linux).
#include "base/Portable.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace grovanta {

namespace {

// What a signal that ends the program does first (set once, at the start).
void (*gCleanup)() = nullptr;

void OnSignal(int sig)
{
    const int saved = errno;
    if (gCleanup != nullptr) gCleanup();
    // The signal stays blocked while its handler runs, so the raise below is pending until this
    // returns; the restored default action then ends the process with a status that names the
    // signal.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    errno = saved;
}

} // namespace

bool IsPathSeparator(char c) { return c == '/'; }

size_t LastPathSeparator(const std::string& path) { return path.rfind('/'); }

int CreateNewFile(const std::string& path)
{
    // The usual mode: the umask applies as to any new file.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool WriteAllBytes(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take less than asked: if 4096 of 10000 bytes go out, the next round starts
        // at p + 4096 with 5904 left.
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool SyncFile(int fd) { return ::fsync(fd) == 0; }

// Not retried on EINTR: Linux has released the descriptor by then, and a second close could hit
// one another thread has just opened.
bool CloseFile(int fd) { return ::close(fd) == 0; }

// The replacement is atomic but works only within one file system (EXDEV otherwise). SyncFolder is
// what puts the new name on the disk.
bool MoveIntoPlace(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

void RemoveFileInHandler(const char* path) { ::unlink(path); }

bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
    ::close(fd);
    return ok;
}

PathKind KindOf(const std::string& path, bool followLinks)
{
    PathKind k;
    struct stat st;
    // Any failure leaves Exists false: a missing name, a folder that denies the search, or, with
    // links followed, a link whose target is gone.
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return k;
    k.Exists = true;
    k.Folder = S_ISDIR(st.st_mode);
    k.Regular = S_ISREG(st.st_mode);
    k.Permissions = st.st_mode & 07777;
    if (!k.Folder && !k.Regular)
        k.Other = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                  : S_ISFIFO(st.st_mode)                       ? "a pipe"
                  : S_ISSOCK(st.st_mode)                       ? "a socket"
                  : S_ISLNK(st.st_mode)                        ? "a link"
                                                               : "not a regular file";
    return k;
}

// Unlike the mode given to open, this one is not cut down by the umask.
bool KeepPermissions(int fd, unsigned permissions) { return ::fchmod(fd, permissions) == 0; }

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    // (Closed however this ends: running out of memory on a long listing too.)
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    // A folder that cannot be opened gives the same empty list as one without entries.
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

size_t LongestFileName(const std::string& folder)
{
    // pathconf gives -1 both on failure and where there is no fixed limit; 255 is used for either.
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? size_t(n) : 255;
}

int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

// Null means that fstat failed, so test for it before looking at the text. The size is written
// only when the result is "".
const char* NotARegularFile(int fd, unsigned long long& size)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return nullptr;
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    size = static_cast<unsigned long long>(st.st_size);
    return "";
}

long ReadSome(int fd, char* into, size_t most)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, most);
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

// A short count is a failure. Requests of up to 256 bytes are not cut short by signals once the
// system's generator is ready.
bool RandomBytes(unsigned char* out, size_t size) { return ::getrandom(out, size, 0) == ssize_t(size); }

void OnEndRequest(void (*cleanup)())
{
    // Set before the handlers are installed, so that the first signal already finds it.
    gCleanup = cleanup;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    // With the signal ignored, the write fails with EFBIG and WriteAllBytes returns false.
    std::signal(SIGXFSZ, SIG_IGN);
}

EndSignalsHeld::EndSignalsHeld()
{
    static_assert(sizeof(sigset_t) <= sizeof FSaved, "room for a signal mask");
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
    // SIG_BLOCK adds to the mask in force and the earlier mask is saved, so holders may nest if
    // they end in reverse order, each on the thread that made it.
    pthread_sigmask(SIG_BLOCK, &ending, reinterpret_cast<sigset_t*>(FSaved));
}

EndSignalsHeld::~EndSignalsHeld() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(FSaved), nullptr); }

// flock ties the lock to the open file, not the process: it lasts until the last descriptor of
// that open is closed, and a second open of the same file here finds it busy too.
bool TryLockFile(int fd, bool& busy)
{
    busy = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        busy = errno == EWOULDBLOCK;
        return false;
    }
    return true;
}

int OpenLockFile(const std::string& path, std::string& why)
{
    why.clear();
    // Never through a link: in a shared folder another user could point the
    // name at a file of ours.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        // A folder we cannot write to: the save itself will say so.
        if (::lstat(path.c_str(), &st) != 0 && err != ELOOP) return -1;
        why = err == ELOOP ? std::string("it is a symbolic link") : std::string(std::strerror(err));
        // The calls since the open may have changed errno; the caller gets the open's own.
        errno = err;
        return -1;
    }
    struct stat held;
    // O_NOFOLLOW refuses links only. A device or a pipe can still be opened, so the type is
    // checked on the descriptor, which no later renaming can change.
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        ::close(fd);
        why = "it is not a regular file";
        return -1;
    }
    return fd;
}

// Meant for after the lock is taken: a lock on a file whose name has been removed keeps nobody
// out, since others would make and lock a new one. Inode numbers are unique only within a device,
// hence both comparisons.
bool StillNamed(int fd, const std::string& path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

// Two hard links to one file count as the same; a name that cannot be examined matches nothing.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat x, y;
    return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_ino == y.st_ino && x.st_dev == y.st_dev;
}

size_t AddressSpaceLeft()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    // The address space in use: the first figure of statm, in pages.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return SIZE_MAX;
    unsigned long pages = 0;
    const bool read = std::fscanf(f, "%lu", &pages) == 1;
    std::fclose(f);
    if (!read) return SIZE_MAX;
    const size_t used = size_t(pages) * size_t(::sysconf(_SC_PAGESIZE));
    // With a limit of 1073741824 bytes and 25600 pages of 4096 in use (104857600), 968884224 are
    // left. The comparison comes first because the unsigned difference would wrap to a huge value.
    return used >= limit.rlim_cur ? 0 : size_t(limit.rlim_cur) - used;
}

bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }
bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

long double ParseLongDouble(const char* text, char** end)
{
    // (A locale of its own each time: entries are read now and then.)
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Without a "C" locale to be had, the process's own decides the decimal separator.
    if (c == static_cast<locale_t>(nullptr)) return std::strtold(text, end);
    const long double v = strtold_l(text, end, c);
    freelocale(c);
    return v;
}

} // namespace grovanta
