// Saving under faults: a read-only folder and a full disk, on small tmpfs
// mounts where the machine allows them. Every case must name the file and
// the reason, keep the earlier files of the set intact and complete, leave
// no temporary file behind, and let the next save work.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

#include "engine/Draw.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "base/Portable.h"
#include "writers/FileSet.h"
#include "tests/TestUtil.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

using testutil::ReadFile;

std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir)) m[e.path().filename().string()] = ReadFile(e.path());
    return m;
}

// A tmpfs of the given size, unmounted at the end; empty path if the
// machine does not let us mount.
struct SmallDisk {
    fs::path path;
    std::string why;
    explicit SmallDisk(const std::string& options)
    {
        static int n = 0;
        fs::path p = fs::temp_directory_path() / ("grovanta_disk_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::create_directories(p);
        if (::mount("tmpfs", p.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            fs::remove(p);
            return;
        }
        path = p;
    }
    bool ReadOnly()
    {
        return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~SmallDisk()
    {
        if (path.empty()) return;
        ::umount2(path.c_str(), MNT_DETACH);
        fs::remove(path);
    }
};

Entries SmallPattern()
{
    Entries e = InitialEntries();
    e.PanelWidth.SetValue(2);
    e.PanelHeight.SetValue(2);
    e.BorderX.SetValue(0.5f);
    e.BorderY.SetValue(0.5f);
    e.GrooveSets.SetValue(2);
    e.MinCycleWidth.SetValue(1);
    e.MaxCycleWidth.SetValue(1);
    return e;
}

void ExpectNoTemporaries(const fs::path& dir)
{
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

} // namespace

TEST(SaveFaults, FullDisk)
{
    SmallDisk disk("size=640k"); // (two small sets: a set takes its names once it is whole)
    if (disk.path.empty()) GTEST_SKIP() << disk.why;
    static Drawing d;
    const std::string prefix = disk.path.string() + "/";

    // A small pattern fits; its files are the earlier versions.
    DesignParameters p = DrawDesign(d, SmallPattern(), '.');
    ASSERT_TRUE(SaveFileSet(d, d.Report, prefix, "P", p.ThreeLayers).Ok());
    const auto before = Snapshot(disk.path);
    ASSERT_EQ(before.size(), 8u);

    // The default pattern's previews do not fit: the save stops at the first
    // of them with the disk's reason, and the earlier set stays whole, its
    // report too (the new report had replaced it).
    p = DrawDesign(d, InitialEntries(), '.');
    const FileSetResult r = SaveFileSet(d, d.Report, prefix, "P", p.ThreeLayers);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.Error().find(prefix + "P_L1.BMP"), std::string::npos) << r.Error();
    EXPECT_NE(r.Error().find("No space left on device"), std::string::npos) << r.Error();
    ASSERT_EQ(r.Written.size(), 0u);
    const auto after = Snapshot(disk.path);
    EXPECT_EQ(after.size(), 8u);
    for (const char* name : {"P.txt", "P_L1.BMP", "P_L2.BMP", "P_All.EPS", "P_L1.EPS", "P_L3.EPS"})
        EXPECT_EQ(after.at(name), before.at(name)) << name;
    ExpectNoTemporaries(disk.path);

    // The program goes on: the small pattern saves again.
    p = DrawDesign(d, SmallPattern(), '.');
    const FileSetResult again = SaveFileSet(d, d.Report, prefix, "P", p.ThreeLayers);
    EXPECT_TRUE(again.Ok()) << again.Error();
}

TEST(SaveFaults, ReadOnlyFolder)
{
    static Drawing d;
    const DesignParameters p = DrawDesign(d, SmallPattern(), '.');
    if (::geteuid() == 0) {
        // Permissions do not stop root: a read-only mount does.
        SmallDisk disk("size=2m");
        if (disk.path.empty()) GTEST_SKIP() << disk.why;
        const std::string prefix = disk.path.string() + "/";
        ASSERT_TRUE(SaveFileSet(d, d.Report, prefix, "R", p.ThreeLayers).Ok());
        const auto before = Snapshot(disk.path);
        if (!disk.ReadOnly()) GTEST_SKIP() << "cannot remount read-only";
        const FileSetResult r = SaveFileSet(d, d.Report, prefix, "R", p.ThreeLayers);
        ASSERT_FALSE(r.Ok());
        EXPECT_NE(r.Error().find(prefix + "R.txt"), std::string::npos) << r.Error();
        EXPECT_NE(r.Error().find("Read-only file system"), std::string::npos) << r.Error();
        EXPECT_EQ(Snapshot(disk.path), before);
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("grovanta_ro_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string prefix = dir.string() + "/";
    ASSERT_TRUE(SaveFileSet(d, d.Report, prefix, "R", p.ThreeLayers).Ok());
    const auto before = Snapshot(dir);
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const FileSetResult r = SaveFileSet(d, d.Report, prefix, "R", p.ThreeLayers);
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.Error().find("Permission denied"), std::string::npos) << r.Error();
    EXPECT_EQ(Snapshot(dir), before);
    fs::remove_all(dir);
}

// Two names of one file are one file (a folder that does not tell case
// apart names a panel's renamed files so); links are not followed.
TEST(SaveFaults, SameFileTellsNamesOfOneFile)
{
    testutil::TempDir dir("grovanta_same");
    testutil::WriteFile(dir.path / "a", "one");
    testutil::WriteFile(dir.path / "b", "one");
    std::filesystem::create_hard_link(dir.path / "a", dir.path / "a2");
    std::filesystem::create_symlink("a", dir.path / "link");
    EXPECT_TRUE(grovanta::SameFile((dir.path / "a").string(), (dir.path / "a2").string()));
    EXPECT_FALSE(grovanta::SameFile((dir.path / "a").string(), (dir.path / "b").string()));
    EXPECT_FALSE(grovanta::SameFile((dir.path / "a").string(), (dir.path / "link").string()));
    EXPECT_FALSE(grovanta::SameFile((dir.path / "a").string(), (dir.path / "missing").string()));
}
