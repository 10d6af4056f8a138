// The file set's error paths: a system call of the save (open, write,
// fsync, close, rename) fails at a point and with a reason the input
// chooses. Properties: the save either succeeds, or fails naming a file of
// the set; no temporary file is left; every file of the set is whole, the
// earlier version or the new one, never a mix or a truncated one.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Draw.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "writers/FileSet.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

// The injected failure: the Nth call of the chosen kind fails with errno.
int gKind = -1, gCountdown = 0, gErrno = 0;
bool Fails(int kind)
{
    if (kind != gKind) return false;
    if (gCountdown-- != 0) return false;
    errno = gErrno;
    return true;
}

template <class F> F Real(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        m[e.path().filename().string()] = ss.str();
    }
    return m;
}

struct Fixture {
    Drawing Old, New;
    DesignParameters OldP, NewP;
    fs::path Dir, RefOld, RefNew;
    std::map<std::string, std::string> OldFiles, NewFiles;
    Fixture()
    {
        Entries e = InitialEntries();
        e.PanelWidth.SetValue(3);
        e.PanelHeight.SetValue(3);
        e.GrooveSets.SetValue(3);
        OldP = DrawDesign(Old, e, '.');
        e.Seed.SetValue(4711);
        NewP = DrawDesign(New, e, '.');
        const fs::path base = fs::temp_directory_path() / ("grovanta_fuzz_save_" + std::to_string(::getpid()));
        Dir = base / "set";
        RefOld = base / "old";
        RefNew = base / "new";
        for (const fs::path& p : {Dir, RefOld, RefNew}) fs::create_directories(p);
        FileSetOptions all;
        for (const char* key : {"svg", "dxf", "gcode"}) all.Formats.Set(key, true);
        SaveFileSet(Old, Old.Report, RefOld.string() + "/", "S", true, all);
        SaveFileSet(New, New.Report, RefNew.string() + "/", "S", true, all);
        OldFiles = Snapshot(RefOld);
        NewFiles = Snapshot(RefNew);
    }
};

} // namespace

extern "C" {
ssize_t write(int fd, const void* buf, size_t n)
{
    static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd > 2 && Fails(0)) return -1;
    return real(fd, buf, n);
}
int fsync(int fd)
{
    static auto real = Real<int (*)(int)>("fsync");
    if (Fails(1)) return -1;
    return real(fd);
}
int rename(const char* a, const char* b)
{
    static auto real = Real<int (*)(const char*, const char*)>("rename");
    if (Fails(2)) return -1;
    return real(a, b);
}
int close(int fd)
{
    static auto real = Real<int (*)(int)>("close");
    const int r = real(fd);
    if (fd > 2 && Fails(3)) return -1; // closed all the same, as close(2) does
    return r;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture f;
    if (size < 3) return 0;
    const int errnos[] = {ENOSPC, EIO, EDQUOT, EFBIG, EROFS, EACCES};
    // Start from the old set in place, then save the new one with a fault.
    fs::remove_all(f.Dir);
    fs::create_directories(f.Dir);
    for (const auto& [name, bytes] : f.OldFiles) std::ofstream(f.Dir / name, std::ios::binary) << bytes;
    FileSetOptions all;
    for (const char* key : {"svg", "dxf", "gcode"}) all.Formats.Set(key, true);
    all.Threads = (data[2] & 1) != 0;
    gKind = data[0] % 4;
    all.Sync = gKind == 1; // syncing only where its failure is the point: it is slow
    gCountdown = data[1];
    gErrno = errnos[(data[2] >> 1) % 6];
    const FileSetResult r = SaveFileSet(f.New, f.New.Report, f.Dir.string() + "/", "S", true, all);
    gKind = -1;
    if (!r.Ok() && r.Error().find(f.Dir.string() + "/S") == std::string::npos) std::abort();
    const auto now = Snapshot(f.Dir);
    for (const auto& [name, bytes] : now) {
        if (name.find(".tmp-") != std::string::npos) std::abort(); // a temporary file left
        const auto o = f.OldFiles.find(name), n = f.NewFiles.find(name);
        const bool whole = (o != f.OldFiles.end() && o->second == bytes) || (n != f.NewFiles.end() && n->second == bytes);
        if (!whole && name.rfind(".grovanta-", 0) != 0) std::abort();
    }
    if (r.Ok() && now != f.NewFiles) std::abort();
    return 0;
}
