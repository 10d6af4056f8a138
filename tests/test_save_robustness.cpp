// Saving that survives hostile conditions: memory running out, signals,
// long names, replaced files' modes, two saves of one set at once, bytes
// that would move the terminal's cursor. Each case runs the command-line
// program as a user would.
#include <gtest/gtest.h>

#include <cstring>
#include <poll.h>
#include <sys/inotify.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <sstream>
#include <spawn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/SafeFile.h"
#include "tests/TestUtil.h"

using namespace grovanta;

namespace fs = std::filesystem;
using testutil::TempDir;

extern char** environ;

namespace {

const char* const kLarge = "--mm --panel-width 3000 --panel-height 3000 --border-x 1000 --border-y 1000 --groove-sets 200";

struct Outcome {
    int code; // exit code, or 128 + signal
    std::string err;
};

Outcome Shell(const std::string& cmd, const fs::path& cwd)
{
    const testutil::ProcessResult r = testutil::RunCommand(cmd, cwd);
    return {r.code, r.err};
}

std::string Cli() { return std::string("'") + GROVANTA_CLI_PATH + "'"; }

std::vector<std::string> Temporaries(const fs::path& dir)
{
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) v.push_back(e.path().filename().string());
    return v;
}

std::map<std::string, std::string> Files(const fs::path& dir) { return testutil::FolderFiles(dir); }

// Starts the program with `args` and comes back once the folder `dir` has
// seen `wanted` events of `mask` on names that `match` takes (caught by the
// folder's own events, never by the clock; the limit only gives up on a
// program that never comes to them): Pid 0 when it could not be started.
struct Caught {
    pid_t Pid = 0;
    bool Reached = false;
};
Caught SpawnUntil(std::vector<std::string> args, const fs::path& dir, uint32_t mask, int wanted,
                  const std::function<bool(const char* name)>& match)
{
    Caught c;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(), mask) < 0) return c;
    if (posix_spawn(&c.Pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ::close(watch);
        c.Pid = 0;
        return c;
    }
    int seen = 0;
    alignas(inotify_event) char events[4096];
    pollfd ready{watch, POLLIN, 0};
    while (seen < wanted && ::poll(&ready, 1, 600000) == 1) {
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && match(e->name)) ++seen;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    ::close(watch);
    c.Reached = seen >= wanted;
    return c;
}

bool IsTemporary(const char* name) { return std::strstr(name, ".tmp-") != nullptr; }

} // namespace

TEST(SaveRobustness, MemoryRunningOutIsReportedNeverAnAbort)
{
    if (testutil::kUnderAsan) GTEST_SKIP() << "address space limits do not mix with the address sanitizer";
    // Limits from below the draw's need to above the save's: every run saves
    // or says that memory ran out, and leaves no temporary file. The tool
    // paths are made on threads of their own, one per layer.
    const struct {
        std::string args;
        std::vector<int> kb;
    } cases[] = {
        {std::string(kLarge) + " --formats eps,bmp,svg,dxf", {60000, 120000, 180000, 240000, 300000, 360000, 480000, 720000}},
        // (The program and its libraries take some 25 MB of address space
        // before it runs: the lowest limit is above that.)
        // (Each thread of the save may get a memory arena of its own, whose
        // reserved address space counts against the limit: the top limit
        // leaves room for them.)
        {"--mm --panel-width 600 --panel-height 600 --border-x 100 --border-y 100 --groove-sets 40 --formats gcode",
         {30000, 40000, 50000, 60000, 120000, 240000, 480000}},
    };
    // Each limit three times: where the polygon library or a thread might
    // run out at one moment or another, every run must end well.
    for (const auto& c : cases) {
        int saved = 0, refused = 0;
        for (int kb : c.kb)
            for (int run = 0; run < 3; ++run) {
                TempDir dir("grovanta_oom");
                const Outcome r = Shell("ulimit -v " + std::to_string(kb) + " && " + Cli() + " " + c.args, dir.path);
                EXPECT_TRUE(r.code == 0 || r.code == 1) << kb << " KB: exit " << r.code << "\n" << r.err;
                EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << kb << " KB\n" << r.err;
                if (r.code == 1) {
                    ++refused;
                    EXPECT_NE(r.err.find("memory"), std::string::npos) << kb << " KB\n" << r.err;
                } else {
                    ++saved;
                }
                EXPECT_TRUE(Temporaries(dir.path).empty()) << kb << " KB";
            }
        EXPECT_GT(refused, 0) << c.args;
        EXPECT_GT(saved, 0) << c.args;
    }
}

TEST(SaveRobustness, ABatchGoesOnWithTheThreadsItCanHave)
{
    if (testutil::kUnderAsan) GTEST_SKIP() << "address space limits do not mix with the address sanitizer";
    // 256 workers do not fit into a gigabyte of address space: the batch
    // goes on with those that start, and sets short of memory beside the
    // others are made again alone.
    TempDir dir("grovanta_threads");
    const Outcome r = Shell("ulimit -v 1000000 && " + Cli() + " --seeds 100-163 -j 256 --formats svg --out sets", dir.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("64 of 64 sets written"), std::string::npos) << r.err;
    size_t files = 0, leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir.path / "sets"))
        ++(e.path().filename().string()[0] == '.' ? leftovers : files);
    EXPECT_EQ(files, 64u * 5); // report and four SVG documents each
    EXPECT_EQ(leftovers, 0u);
}

// The set's lock file: never followed through a link, never skipped when
// it cannot be used, and never waited on forever.
TEST(SaveRobustness, TheLockFileIsOursOrTheSaveStops)
{
    const std::string lock = ".grovanta-" + TemporaryTag("Set") + ".lock";
    auto setFiles = [](const fs::path& dir) {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("Set", 0) == 0;
        return n;
    };
    {
        // Another user's link to a file elsewhere.
        TempDir dir("grovanta_lock");
        fs::create_symlink(dir.path / "victim", dir.path / lock);
        const Outcome r = Shell(Cli() + " --basename Set --formats svg", dir.path);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("is a symbolic link"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path / "victim"));
        EXPECT_EQ(setFiles(dir.path), 0u);
    }
    {
        // Another user's lock file, mode 600, in a folder open to all.
        TempDir dir("grovanta_lock");
        fs::permissions(dir.path, fs::perms::all);
        testutil::WriteFile(dir.path / lock, "");
        fs::permissions(dir.path / lock, fs::perms::owner_read | fs::perms::owner_write);
        // As root, the run is made as another user; otherwise the file is made unreadable.
        const bool root = ::geteuid() == 0;
        if (!root) fs::permissions(dir.path / lock, fs::perms::none);
        const Outcome r = Shell(std::string(root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") + Cli() +
                                    " --basename Set --formats svg",
                                dir.path);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
        EXPECT_EQ(setFiles(dir.path), 0u);
    }
    {
        // A lock held by another save: it says that it waits, then gives up.
        TempDir dir("grovanta_lock");
        const int fd = ::open((dir.path / lock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        const Outcome r = Shell(Cli() + " --basename Set --formats svg --lock-wait 1", dir.path);
        ::close(fd);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("waiting for another save of the same set"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("for 1 s; nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(setFiles(dir.path), 0u);
    }
}

TEST(SaveRobustness, SignalsDuringASaveLeaveNoTemporaryFile)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        TempDir dir("grovanta_signal");
        // A save that takes long enough to be caught in the act.
        std::vector<std::string> args = {GROVANTA_CLI_PATH, "--out", dir.path.string(), "--formats", "eps,bmp,svg,dxf"};
        std::istringstream words(kLarge);
        for (std::string w; words >> w;) args.push_back(w);
        // Caught once the first temporary file is made (the set's lock comes before).
        const Caught run = SpawnUntil(args, dir.path, IN_CREATE, 1, IsTemporary);
        ASSERT_NE(run.Pid, 0);
        const pid_t pid = run.Pid;
        ASSERT_TRUE(run.Reached) << "no temporary file appeared";
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ": ended by itself";
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(Temporaries(dir.path).empty()) << "signal " << sig;
        EXPECT_FALSE(fs::exists(dir.path / (".grovanta-" + TemporaryTag("SaveFile") + ".lock"))) << "signal " << sig;
    }
    // Beyond the file size limit: a write error like any other.
    TempDir dir("grovanta_signal");
    const Outcome r = Shell("ulimit -f 200 && " + Cli(), dir.path);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_TRUE(Temporaries(dir.path).empty());
}

// A batch of many sets at once ended by a signal leaves neither lock files
// nor temporary files (its workers went on making locks after the cleanup
// had walked its list: 1 to 36 were left in 9 of 10 runs). Each run is
// ended once the first lock file appears, as the workers start their sets.
TEST(SaveRobustness, SignalsDuringABatchLeaveNoLockFile)
{
    for (int sig : {SIGINT, SIGTERM, SIGINT, SIGTERM, SIGINT, SIGTERM}) {
        TempDir dir("grovanta_batch_signal");
        std::vector<std::string> args = {GROVANTA_CLI_PATH, "--out", dir.path.string(), "--seeds", "100-400", "-j", "64",
                                         "--formats", "svg,gcode,stl", "--groove-sets", "6"};
        const Caught run =
            SpawnUntil(args, dir.path, IN_CREATE, 8, [](const char* name) { return std::strstr(name, ".lock") != nullptr; });
        ASSERT_NE(run.Pid, 0);
        const pid_t pid = run.Pid;
        ASSERT_TRUE(run.Reached) << "the batch made no locks";
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ": ended by itself";
        std::vector<std::string> left = Temporaries(dir.path);
        for (const auto& e : fs::directory_iterator(dir.path))
            if (e.path().extension() == ".lock") left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << "signal " << sig << ": " << left.size() << " left, " << left.front();
    }
}

// A save that cannot be made leaves the earlier set as it was: a target
// that cannot be replaced (a pipe) is known before the first file is
// written, and a save stopped by a signal while it writes has replaced
// nothing (the new seed's report stood beside the old programs and solid).
TEST(SaveRobustness, AFailedOrInterruptedSaveLeavesTheEarlierSetWhole)
{
    TempDir dir("grovanta_whole");
    ASSERT_EQ(Shell(Cli() + " --formats gcode,stl --basename M", dir.path).code, 0);
    const std::string report = testutil::ReadFile(dir.path / "M.txt"), program = testutil::ReadFile(dir.path / "M_L1.nc");
    fs::remove(dir.path / "M.stl");
    ASSERT_EQ(::mkfifo((dir.path / "M.stl").c_str(), 0600), 0);
    const Outcome piped = Shell(Cli() + " --seed 999 --formats gcode,stl --basename M", dir.path);
    EXPECT_EQ(piped.code, 1) << piped.err;
    EXPECT_NE(piped.err.find("M.stl\": it is a pipe"), std::string::npos) << piped.err;
    EXPECT_EQ(testutil::ReadFile(dir.path / "M.txt"), report);
    EXPECT_EQ(testutil::ReadFile(dir.path / "M_L1.nc"), program);
    fs::remove(dir.path / "M.stl");

    // A large solid's save, stopped by a signal once its first file is
    // written whole (the report's, which took its name at once).
    ASSERT_EQ(Shell(Cli() + " --formats gcode,stl --basename M", dir.path).code, 0);
    const std::string stl = testutil::ReadFile(dir.path / "M.stl");
    std::vector<std::string> args = {GROVANTA_CLI_PATH, "--out", dir.path.string(), "--basename", "M", "--seed", "999",
                                     "--formats", "gcode,stl", "--mm", "--panel-width", "1500", "--panel-height", "1500",
                                     "--groove-sets", "60"};
    const Caught run = SpawnUntil(args, dir.path, IN_CLOSE_WRITE, 1, IsTemporary);
    ASSERT_NE(run.Pid, 0);
    const pid_t pid = run.Pid;
    ASSERT_TRUE(run.Reached);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended by itself";
    EXPECT_EQ(testutil::ReadFile(dir.path / "M.txt"), report);
    EXPECT_EQ(testutil::ReadFile(dir.path / "M_L1.nc"), program);
    EXPECT_TRUE(testutil::ReadFile(dir.path / "M.stl") == stl);
    EXPECT_TRUE(Temporaries(dir.path).empty());
}

// A layout's save killed (SIGKILL: no cleanup) while it writes panels the
// earlier cut list does not name leaves a record of them: the next save of
// the set, here without a layout, removes their files, their temporary
// files and their locks (they stayed for good).
TEST(SaveRobustness, AKilledLayoutSaveLeavesNothingTheNextSaveKeeps)
{
    TempDir dir("grovanta_killed_layout");
    testutil::WriteFile(dir.path / "old.csv", "name,width,height,x,y\nA,200,200,0,0\nB,200,200,203,0\n");
    std::string csv = "name,width,height,x,y\nA,200,200,0,0\n";
    for (int k = 0; k < 12; ++k) csv += "P" + std::to_string(k) + ",200,200," + std::to_string(203 * (k + 1)) + ",0\n";
    testutil::WriteFile(dir.path / "new.csv", csv);
    ASSERT_EQ(Shell(Cli() + " --mm --groove-sets 4 --layout old.csv --formats svg --basename S", dir.path).code, 0);
    std::vector<std::string> args = {GROVANTA_CLI_PATH, "--out", dir.path.string(), "--mm", "--groove-sets", "4",
                                     "--layout", (dir.path / "new.csv").string(), "--formats", "svg,gcode", "--basename", "S"};
    // Killed once the first new panel's programs have their names.
    const Caught run =
        SpawnUntil(args, dir.path, IN_MOVED_TO, 1, [](const char* name) { return std::string(name) == "S_P0_L1.nc"; });
    ASSERT_NE(run.Pid, 0);
    const pid_t pid = run.Pid;
    ASSERT_TRUE(run.Reached);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended by itself";
    ASSERT_TRUE(fs::exists(dir.path / "S_P0_L1.nc"));
    const Outcome again = Shell(Cli() + " --mm --groove-sets 4 --formats svg --basename S", dir.path);
    ASSERT_EQ(again.code, 0) << again.err;
    for (const auto& e : fs::directory_iterator(dir.path)) {
        const std::string name = e.path().filename().string();
        const bool panel = name.rfind("S_A_", 0) == 0 || name.rfind("S_B_", 0) == 0 || name.rfind("S_P", 0) == 0 ||
                           name.rfind("S_Layout", 0) == 0;
        EXPECT_TRUE(!panel && name.find(".tmp-") == std::string::npos && e.path().extension() != ".lock")
            << name << " was left";
    }
}

TEST(SaveRobustness, LeftoversOfAKilledSaveAreRemovedByTheNext)
{
    TempDir dir("grovanta_left");
    // What killed saves left: temporary files of set "P" (today's name and
    // an earlier version's), and one of another set.
    const std::string mine = TemporaryPrefix(TemporaryTag("P")) + "AbC123";
    testutil::WriteFile(dir.path / mine, "half");
    testutil::WriteFile(dir.path / "P_All.EPS.tmp-AbC123", "half");
    testutil::WriteFile(dir.path / (TemporaryPrefix(TemporaryTag("Q")) + "AbC123"), "other set");
    ASSERT_EQ(Shell(Cli() + " --formats eps --basename P", dir.path).code, 0);
    EXPECT_FALSE(fs::exists(dir.path / mine));
    EXPECT_FALSE(fs::exists(dir.path / "P_All.EPS.tmp-AbC123"));
    EXPECT_TRUE(fs::exists(dir.path / (TemporaryPrefix(TemporaryTag("Q")) + "AbC123")));
}

TEST(SaveRobustness, LongBaseNames)
{
    TempDir dir("grovanta_long");
    // The longest names the folder allows are written; one byte more and
    // nothing of the set is written.
    for (size_t n : {237u, 240u, 247u}) {
        const std::string base(n, 'b');
        const Outcome r = Shell(Cli() + " --formats eps,bmp --basename " + base, dir.path);
        EXPECT_EQ(r.code, 0) << n << ": " << r.err;
        EXPECT_TRUE(fs::exists(dir.path / (base + "_All.EPS"))) << n;
    }
    TempDir empty("grovanta_long");
    const Outcome r = Shell(Cli() + " --basename " + std::string(248, 'c'), empty.path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("File name too long"), std::string::npos) << r.err;
    EXPECT_TRUE(Files(empty.path).empty());
    EXPECT_TRUE(Temporaries(empty.path).empty());
}

TEST(SaveRobustness, ReplacedFilesKeepTheirModeNewOnesFollowTheUmask)
{
    TempDir dir("grovanta_mode");
    ASSERT_EQ(Shell(Cli() + " --formats eps", dir.path).code, 0);
    fs::permissions(dir.path / "SaveFile.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir.path / "SaveFile_L1.EPS", fs::perms(0640));
    ASSERT_EQ(Shell("umask 077 && " + Cli() + " --formats eps --seed 300", dir.path).code, 0);
    auto mode = [&](const char* n) { return int(fs::status(dir.path / n).permissions()) & 0777; };
    EXPECT_EQ(mode("SaveFile.txt"), 0600);
    EXPECT_EQ(mode("SaveFile_L1.EPS"), 0640);
    EXPECT_EQ(mode("SaveFile_L2.EPS"), 0644); // replaced: as it was
    ASSERT_EQ(Shell("umask 027 && " + Cli() + " --formats eps --basename New", dir.path).code, 0);
    EXPECT_EQ(mode("New.txt"), 0640);
    EXPECT_EQ(mode("New_All.EPS"), 0640);
}

TEST(SaveRobustness, TwoSavesOfOneSetAtOnceNeverMix)
{
    const std::string design = " --formats eps,bmp,svg --panel-width 30 --panel-height 30 --groove-sets 60";
    TempDir ref200("grovanta_race"), ref4711("grovanta_race");
    ASSERT_EQ(Shell(Cli() + design + " --seed 200", ref200.path).code, 0);
    ASSERT_EQ(Shell(Cli() + design + " --seed 4711", ref4711.path).code, 0);
    const auto a = Files(ref200.path), b = Files(ref4711.path);
    TempDir dir("grovanta_race");
    for (int round = 0; round < 6; ++round) {
        const Outcome r = Shell("(" + Cli() + design + " --seed 200 & " + Cli() + design + " --seed 4711 & wait)", dir.path);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto got = Files(dir.path);
        EXPECT_TRUE(got == a || got == b) << "round " << round << ": the set mixes two saves";
        EXPECT_TRUE(Temporaries(dir.path).empty());
    }
}

TEST(SaveRobustness, MessagesShowControlCharactersEscaped)
{
    TempDir dir("grovanta_bytes");
    const Outcome r = Shell(Cli() + " --seed \"$(printf '\\033[2J\\001x')\"", dir.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("\\x1B[2J\\x01x"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    const Outcome b = Shell(Cli() + " --basename \"$(printf 'a\\tb')\"", dir.path);
    EXPECT_EQ(b.code, 2);
    EXPECT_NE(b.err.find("control character"), std::string::npos) << b.err;
    // Bytes above 127: UTF-8 passes, a C1 control (CSI as one byte, or as
    // U+009B) and stray bytes are escaped.
    const Outcome c = Shell(Cli() + " --seed \"$(printf 'x\\233[2J \\302\\233 \\377 \\303\\251')\"", dir.path);
    EXPECT_EQ(c.code, 2);
    EXPECT_NE(c.err.find("x\\x9B[2J \\xC2\\x9B \\xFF \xC3\xA9"), std::string::npos) << c.err;
    EXPECT_TRUE(Files(dir.path).empty());
}

// What goes wrong is said in the program's words, with the right reason.
TEST(SaveRobustness, FailuresAreSaidWithTheirReason)
{
    TempDir dir("grovanta_said");
    // Standard output on a full disk.
    const Outcome full = Shell("{ " + Cli() + " --report --formats svg >/dev/full; }", dir.path);
    EXPECT_EQ(full.code, 1);
    EXPECT_NE(full.err.find("cannot write to standard output: No space left on device"), std::string::npos)
        << full.err;
    // A picture on a disk that fills: the file's error, not libpng's line.
    const Outcome png = Shell("ulimit -f 20 && " + Cli() + " --formats relief --basename R", dir.path);
    EXPECT_EQ(png.code, 1);
    EXPECT_NE(png.err.find("File too large"), std::string::npos) << png.err;
    EXPECT_EQ(png.err.find("libpng"), std::string::npos) << png.err;
}

// The output folder is checked without an exception escaping: a name too
// long, a path longer than the system takes, a loop of links.
TEST(SaveRobustness, AnOutputFolderThatCannotBeMadeIsAMessage)
{
    TempDir dir("grovanta_outdir");
    fs::create_symlink("l2", dir.path / "l1");
    fs::create_symlink("l1", dir.path / "l2");
    std::string deep;
    for (int i = 0; i < 2100; ++i) deep += "d/";
    for (const std::string& out : {std::string(300, 'x'), deep, std::string("l1/x")}) {
        const Outcome r = Shell(Cli() + " --mm --formats svg --out '" + out + "'", dir.path);
        EXPECT_EQ(r.code, 1) << out.substr(0, 20) << ": " << r.err;
        EXPECT_NE(r.err.find("cannot make the folder"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    }
}

// A device, a pipe or a socket of a file's name is never replaced by the
// file: the save says what it is and stops.
TEST(SaveRobustness, DevicesAndPipesAreNeverReplaced)
{
    TempDir dir("grovanta_nodes");
    ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir.path / "S.txt").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir.path / "null");
    struct Case {
        std::string args, says;
        fs::path node;
    } cases[] = {
        {"--save-design pipe", "it is a pipe, not a regular file", dir.path / "pipe"},
        {"--save-design null", "it is a device, not a regular file", dir.path / "null"},
        {"--basename S --formats svg", "Cannot replace \"./S.txt\": it is a pipe", dir.path / "S.txt"},
    };
    for (const Case& c : cases) {
        const Outcome r = Shell(Cli() + " " + c.args, dir.path);
        EXPECT_EQ(r.code, 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::is_regular_file(c.node)) << c.node << " was replaced";
    }
    EXPECT_TRUE(fs::is_fifo(dir.path / "pipe"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "null"));
    EXPECT_TRUE(Temporaries(dir.path).empty());
}

// The cleanup on a signal knows every temporary file open, however many:
// a child forked with 300 writers open removes them all as a handler would.
TEST(SaveRobustness, ASignalRemovesEveryTemporaryFileHoweverMany)
{
    TempDir dir("grovanta_many");
    std::vector<std::unique_ptr<SafeFileWriter>> open;
    for (int i = 0; i < 300; ++i) {
        open.push_back(std::make_unique<SafeFileWriter>());
        ASSERT_TRUE(open.back()->Open((dir.path / ("F" + std::to_string(i))).string(), "tag")) << open.back()->Error();
    }
    ASSERT_EQ(Temporaries(dir.path).size(), 300u);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RemoveLiveTemporaries(); // what the handler does
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Temporaries(dir.path).size(), 0u);
    for (auto& w : open) w->Abandon();
}

namespace {

// Holds a set's lock file as a save would (flock on ".grovanta-TAG.lock").
struct HeldLock {
    int fd = -1;
    HeldLock(const fs::path& folder, const std::string& leaf)
    {
        fd = ::open((folder / (".grovanta-" + TemporaryTag(leaf) + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) ::close(fd), fd = -1;
    }
    void Release()
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~HeldLock() { Release(); }
};

const char* const kTwoPanels = "name,width,height,x,y\nA,6,6,0,0\nB,6,6,6.5,0\n";

} // namespace

// A layout's save holds its set's lock from before its first file to after
// its last: a second save of the set started while the first waits in the
// middle of it (on panel B's lock, held here) writes nothing, and the first
// finishes with its own design throughout.
TEST(SaveRobustness, ALayoutsSaveHoldsItsLockThroughout)
{
    TempDir dir("grovanta_layout_lock");
    testutil::WriteFile(dir.path / "two.csv", kTwoPanels);
    HeldLock panelB(dir.path, "S_B");
    ASSERT_GE(panelB.fd, 0);
    const std::string first = "cd '" + dir.path.string() + "' && " + Cli() +
                              " --layout two.csv --seed 300 --formats svg,gcode --basename S 2>&1";
    FILE* run = ::popen(first.c_str(), "r");
    ASSERT_NE(run, nullptr);
    // The first save is in the middle: the front and panel A written, waiting for B.
    std::string said;
    char line[4096];
    while (said.find("waiting for another save") == std::string::npos && std::fgets(line, sizeof line, run) != nullptr)
        said += line;
    ASSERT_NE(said.find("waiting for another save"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(dir.path / "S_A_L1.nc"));
    const std::string report = testutil::ReadFile(dir.path / "S.txt");
    const Outcome second =
        Shell(Cli() + " --layout two.csv --seed 400 --formats svg,gcode --basename S --lock-wait 0", dir.path);
    EXPECT_EQ(second.code, 1) << second.err;
    EXPECT_NE(second.err.find("another save of the same set held its lock"), std::string::npos) << second.err;
    EXPECT_EQ(testutil::ReadFile(dir.path / "S.txt"), report) << "the second save replaced the first's report";
    panelB.Release();
    while (std::fgets(line, sizeof line, run) != nullptr) said += line;
    EXPECT_EQ(::pclose(run), 0) << said;
    for (const char* f : {"S_A_L1.nc", "S_B_L1.nc", "S_Layout.txt"})
        EXPECT_NE(testutil::ReadFile(dir.path / f).find("seed 300"), std::string::npos) << f;
    EXPECT_TRUE(Temporaries(dir.path).empty());
}

// A save removes what its own set's earlier layout left and nothing of
// another design's: panels dropped from the layout (with what a killed save
// of theirs left), the overview when the layout is gone; a design named
// like a panel (S_A) keeps the layout's panel files.
TEST(SaveRobustness, ASaveRemovesOnlyWhatItsOwnDesignLeft)
{
    TempDir dir("grovanta_own_files");
    testutil::WriteFile(dir.path / "two.csv", kTwoPanels);
    testutil::WriteFile(dir.path / "one.csv", "name,width,height,x,y\nA,6,6,0,0\n");
    ASSERT_EQ(Shell(Cli() + " --layout two.csv --formats svg,gcode --basename S", dir.path).code, 0);
    // A design whose name is a panel's set keeps the layout's panel files.
    Outcome r = Shell(Cli() + " --basename S_A", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "S_A_L1.svg"));
    EXPECT_TRUE(fs::exists(dir.path / "S_A_L1.nc"));
    EXPECT_EQ(r.err.find("removed"), std::string::npos) << r.err;
    // Panel B dropped, and what a killed save of B left.
    const std::string tagB = TemporaryTag("S_B");
    testutil::WriteFile(dir.path / (".grovanta-" + tagB + ".tmp-abcdef"), "left");
    testutil::WriteFile(dir.path / (".grovanta-" + tagB + ".lock"), "");
    r = Shell(Cli() + " --layout one.csv --formats svg,gcode --basename S", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("removed from an earlier save of this set: ./S_B_L1.nc"), std::string::npos) << r.err;
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find("S_B"), std::string::npos) << e.path();
    EXPECT_FALSE(fs::exists(dir.path / (".grovanta-" + tagB + ".tmp-abcdef")));
    EXPECT_FALSE(fs::exists(dir.path / (".grovanta-" + tagB + ".lock")));
    EXPECT_TRUE(fs::exists(dir.path / "S_A_L1.nc"));
    // No layout: the overview and the panels go.
    r = Shell(Cli() + " --formats svg --basename S", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* gone : {"S_Layout.txt", "S_Layout.png", "S_A_L1.nc", "S_A_L1.svg"}) {
        EXPECT_FALSE(fs::exists(dir.path / gone)) << gone;
        EXPECT_NE(r.err.find(std::string("./") + gone), std::string::npos) << gone << ": " << r.err;
    }
    EXPECT_TRUE(fs::exists(dir.path / "S_L1.svg"));
    EXPECT_TRUE(fs::exists(dir.path / "S_A.txt")) << "another design's files";
}
