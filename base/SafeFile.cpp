#include "SafeFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBufSize = 1 << 16;

// write(2) until everything is out; false with errno set on failure.
bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

SafeFileWriter::~SafeFileWriter()
{
    Abandon();
    delete[] FBuf;
}

bool SafeFileWriter::Fail(const char* what, int err)
{
    FError = std::string(what) + " \"" + FPath + "\": " + std::strerror(err);
    Abandon();
    return false;
}

bool SafeFileWriter::Open(const std::string& path)
{
    Abandon();
    FPath = path;
    FError.clear();
    if (path.empty()) return Fail("Cannot create file", ENOENT);
    // A directory in the way is reported up front: the rename would fail with
    // a less telling reason after all the writing.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail("Cannot create file", EISDIR);
    std::string tmpl = path + ".tmp-XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return Fail("Cannot create file", errno);
    FFd = fd;
    FTemp = tmpl;
    // mkstemp makes the file private; give it the mode a plain creation would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    if (FBuf == nullptr) FBuf = new char[kBufSize];
    FUsed = 0;
    return true;
}

bool SafeFileWriter::Flush()
{
    if (!WriteAll(FFd, FBuf, FUsed)) return Fail("Cannot write file", errno);
    FUsed = 0;
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size)
{
    if (FFd < 0) return false;
    const char* p = static_cast<const char*>(data);
    if (FUsed + size > kBufSize) {
        if (!Flush()) return false;
        if (size >= kBufSize) { // large blocks go straight through
            if (!WriteAll(FFd, p, size)) return Fail("Cannot write file", errno);
            return true;
        }
    }
    std::memcpy(FBuf + FUsed, p, size);
    FUsed += size;
    return true;
}

bool SafeFileWriter::Commit()
{
    if (FFd < 0) return false;
    if (!Flush()) return false;
    if (::close(FFd) != 0) {
        FFd = -1;
        return Fail("Cannot write file", errno);
    }
    FFd = -1;
    if (::rename(FTemp.c_str(), FPath.c_str()) != 0) return Fail("Cannot replace file", errno);
    FTemp.clear();
    return true;
}

void SafeFileWriter::Abandon()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTemp.empty()) {
        ::unlink(FTemp.c_str());
        FTemp.clear();
    }
}
