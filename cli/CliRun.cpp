#include "CliRun.h"
#include "JobSize.h"
#include "Text.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "CliOptions.h"
#include "Design.h"
#include "Draw.h"
#include "FileSet.h"
#include "Version.h"

namespace grovanta {

namespace {

// Messages go out whole, one at a time, also from the workers of a batch.
std::mutex gMessages;

void Say(const std::string& text)
{
    std::lock_guard<std::mutex> lock(gMessages);
    std::cerr << "grovanta-cli: " << text << "\n";
}

// What MakeSet gives back when memory ran out and `quietOnMemory` asked it
// to leave the saying to a later try.
constexpr int kOutOfMemory = 3;

// Draws and saves one set; returns its exit code (0 or 1).
int MakeSet(const CliRequest& q, const Entries& entries, char sep, bool printReport, bool threads,
            bool quietOnMemory = false)
{
    const std::string& baseName = entries.BaseName;
    std::unique_ptr<Drawing> drawing;
    DesignParameters p;
    try {
        drawing = std::make_unique<Drawing>();
        p = DrawDesign(*drawing, entries, sep);
    } catch (const std::bad_alloc&) {
        if (quietOnMemory) return kOutOfMemory;
        Say(Printable(Shortened(baseName)) + ": not enough memory for this pattern; nothing written");
        return 1;
    }
    // Among many sets at once, a set short of memory waits for a turn alone.
    if (quietOnMemory && drawing->PreviewsSkipped() && q.formats.Has("bmp")) return kOutOfMemory;
    if (printReport)
        for (const std::string& line : drawing->Report) std::cout << line << "\n";
    for (const std::string& line : drawing->Report)
        if (line.find("PROBABLE PROBLEM") != std::string::npos)
            Say("warning:" + line); // the report's own words, which begin with a space
    if (drawing->PreviewsSkipped()) Say("warning: previews skipped: " + drawing->PreviewError);

    FileSetOptions files = SaveOptionsOf(entries, q.formats);
    // Settings that would cut for weeks are a slip until said otherwise:
    // refused before anything of the set is written.
    if (q.formats.Has("gcode") && !q.force)
        if (const Status size = CheckJobSize(drawing->Grooves, files.Machining, "--force"); !size) {
            Say(Printable(Shortened(baseName)) + ": " + size.Error());
            return 2;
        }
    files.Description = DesignDescription(entries, drawing->Report, q.formats);
    files.Threads = threads;
    files.LockWaitSeconds = q.lockWaitSeconds;
    files.OnWait = [&baseName](const std::string& what) { Say(Printable(Shortened(baseName)) + ": " + what); };
    // (A save reports running out of memory as any other failure.)
    const FileSetResult r = SaveFileSet(*drawing, drawing->Report, SavePathOf(q.outDir), baseName, p.ThreeLayers, files);
    if (!r.Ok() && r.OutOfMemory && quietOnMemory) return kOutOfMemory;
    for (const std::string& name : r.Skipped) Say("warning: not written (no preview): " + Printable(name));
    if (!r.Ok()) {
        Say(Printable(r.Error()));
        return 1;
    }
    for (const std::string& name : r.Removed) Say("removed from an earlier save of this set: " + Printable(name));
    for (const std::string& w : r.MachiningWarnings) Say(Printable(Shortened(baseName)) + ": warning: " + w);
    if (!r.Estimates.empty()) {
        std::lock_guard<std::mutex> lock(gMessages);
        for (const ToolpathSummary& s : r.Estimates)
            std::cout << "G-code " << Printable(Shortened(baseName)) << " " << SummaryLine(s, p.UnitName == "mm") << "\n";
        std::cout << "G-code " << Printable(Shortened(baseName)) << " " << JobSummaryLine(r.Estimates, p.UnitName == "mm") << "\n";
    }
    return 0;
}

} // namespace

int RunCli(const std::vector<std::string>& args, char sep)
{
    CliParse parse = ParseCli(args, sep);
    if (!parse.Ok()) {
        std::cerr << "grovanta-cli: " << parse.Error() << "\n";
        return 2;
    }
    CliRequest& q = parse.request;
    if (q.help) {
        std::cout << CliHelp(sep);
        return 0;
    }
    if (q.version) {
        std::cout << "grovanta-cli " << GROVANTA_VERSION << "\n";
        return 0;
    }
    for (const std::string& w : q.warnings) Say("warning: " + w);

    std::error_code ec;
    std::filesystem::create_directories(q.outDir, ec);
    if (ec && !std::filesystem::is_directory(q.outDir)) {
        Say("cannot make the folder \"" + Printable(Shortened(q.outDir)) + "\": " + ec.message());
        return 1;
    }
    if (!q.saveDesign.empty()) {
        Design d;
        d.Fields = q.entries;
        d.Formats = q.formats;
        if (const Status saved = SaveDesign(d, q.saveDesign); !saved) {
            Say(Printable(saved.Error()));
            return 1;
        }
    }

    if (q.seeds.empty()) return MakeSet(q, q.entries, sep, q.printReport, true);

    // A batch: one set per seed, on all cores.
    const size_t jobs = std::min<size_t>(q.seeds.size(), q.jobs > 0 ? size_t(q.jobs)
                                                                    : std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0}, done{0}, failed{0};
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    // The sets themselves are the parallel work: each saves in turn.
    const bool threads = jobs == 1;
    // Sets that ran out of memory beside the others, made again one at a
    // time once the others are done.
    std::vector<size_t> again;
    std::mutex againLock;
    auto make = [&](size_t i, bool alone) {
        Entries e = q.entries;
        EnterNumber(e.Seed, std::to_string(q.seeds[i]));
        e.BaseName = SeedBaseName(q.entries.BaseName, q.seeds[i]);
        const int code = MakeSet(q, e, sep, false, alone || threads, !alone && jobs > 1);
        if (code == kOutOfMemory) {
            std::lock_guard<std::mutex> lock(againLock);
            again.push_back(i);
            return;
        }
        if (code != 0) ++failed;
        const size_t n = ++done;
        if (progress) {
            std::lock_guard<std::mutex> lock(gMessages);
            std::cerr << "\rgrovanta-cli: " << n << " of " << q.seeds.size() << " sets" << std::flush;
        }
    };
    auto work = [&] {
        for (size_t i; (i = next++) < q.seeds.size();) make(i, false);
    };
    {
        // As many workers as can be had: a thread that cannot start (a
        // limit on threads or on address space) leaves the work to the rest.
        std::vector<std::jthread> workers;
        workers.reserve(jobs);
        for (size_t k = 1; k < jobs; ++k) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
        work();
    }
    std::sort(again.begin(), again.end());
    for (size_t i : again) make(i, true);
    if (progress) std::cerr << "\n";
    Say(std::to_string(q.seeds.size() - failed) + " of " + std::to_string(q.seeds.size()) + " sets written to " +
        Printable(Shortened(SavePathOf(q.outDir))) + (failed ? ", " + std::to_string(failed.load()) + " failed" : ""));
    return failed ? 1 : 0;
}

} // namespace grovanta
