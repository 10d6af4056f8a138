#include "cli/CliRun.h"

#include "model/ToolLibrary.h"
#include "base/SafeFile.h"
#include "engine/Report.h"
#include "base/Text.h"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>

#include "cli/CliOptions.h"
#include "model/Design.h"
#include "model/Translate.h"
#include "engine/Draw.h"
#include "writers/FileSet.h"
#include "writers/LayoutSet.h"
#include "base/Portable.h"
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

// How far a save's G-code has come, on the terminal: once the save has
// run a second, a line rewritten every half second and cleared at the end.
class TerminalProgress {
public:
    TerminalProgress(std::shared_ptr<const SaveProgress> progress, std::string name)
    {
        Thread = std::jthread([progress, name = std::move(name)](std::stop_token stop) {
            std::mutex m;
            std::condition_variable_any wake;
            std::unique_lock<std::mutex> lock(m);
            if (wake.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; }), stop.stop_requested()) return;
            size_t shown = 0;
            for (;;) {
                const long long total = progress->Total, done = progress->Done;
                if (total > 0) {
                    const std::string line = "grovanta-cli: " + name + ": writing G-code, " +
                                             std::to_string(std::min(100LL, done * 100 / total)) + " %";
                    std::lock_guard<std::mutex> say(gMessages);
                    std::cerr << "\r" << line << std::flush;
                    shown = std::max(shown, line.size());
                }
                wake.wait_for(lock, stop, std::chrono::milliseconds(500), [] { return false; });
                if (stop.stop_requested()) break;
            }
            if (shown > 0) {
                std::lock_guard<std::mutex> say(gMessages);
                std::cerr << "\r" << std::string(shown, ' ') << "\r" << std::flush;
            }
        });
    }

private:
    std::jthread Thread;
};

// What MakeSet gives back when memory ran out and `quietOnMemory` asked it
// to leave the saying to a later try.
// A set that ran short of memory beside others: made again alone (never an exit code).
constexpr int kOutOfMemory = 3;

// Draws and saves one set; returns its exit code.
int MakeSet(const CliRequest& q, const Entries& entries, char sep, bool printReport, bool threads,
            bool quietOnMemory = false, bool showProgress = false,
            const std::shared_ptr<const LeftTemporaries>& leftovers = nullptr)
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
        return kExitNotWritten;
    }
    // Among many sets at once, a set short of memory waits for a turn alone.
    if (quietOnMemory && drawing->PreviewsSkipped() && WritesPreviews(q.formats)) return kOutOfMemory;
    if (printReport)
        for (const std::string& line : drawing->Report) std::cout << line << "\n";
    for (const std::string& line : GrooveHeightWarnings(p))
        Say("warning:" + line); // the report's own words, which begin with a space
    // (Said of the set, and only when a format made from them was asked for.)
    if (drawing->PreviewsSkipped() && WritesPreviews(q.formats))
        Say(Printable(Shortened(baseName)) + ": warning: previews skipped: " + drawing->PreviewError);

    FileSetOptions files = SaveOptionsOf(entries, q.formats);
    files.OwnPost = q.post;
    files.Machine = q.machine;
    files.Material = q.material;
    files.AllowLongJob = q.force;
    files.Description = DesignDescription(entries, drawing->Report, q.formats);
    files.Threads = threads;
    files.Leftovers = leftovers;
    files.LockWaitSeconds = q.lockWaitSeconds;
    files.OnWait = [&baseName](const std::string& what) { Say(Printable(Shortened(baseName)) + ": " + what); };
    std::optional<TerminalProgress> shown;
    const bool programs = ToolPathsOf(q.formats) == ToolPathUse::Programs;
    if (showProgress && programs) {
        files.Progress = std::make_shared<SaveProgress>();
        shown.emplace(files.Progress, Printable(Shortened(baseName)));
    }
    // (A save reports running out of memory as any other failure.)
    const bool layout = !entries.PanelLayout.Empty();
    const LayoutSetResult r = SaveDesignFiles(*drawing, drawing->Report, SavePathOf(q.outDir), baseName, p.ThreeLayers,
                                              files, entries.PanelLayout);
    shown.reset();
    if (!r.Ok() && r.OutOfMemory && quietOnMemory) return kOutOfMemory;
    if (r.Unconfirmed || r.Refused) {
        Say(Printable(Shortened(baseName)) + ": " + r.Error());
        return kExitRefused;
    }
    for (const std::string& name : r.Skipped) Say("warning: not written (no preview): " + Printable(name));
    if (!r.Ok()) {
        Say(Printable(r.Error()));
        return kExitNotWritten;
    }
    for (const std::string& name : r.Removed) Say("removed from an earlier save of this set: " + Printable(name));
    const Unit mm = p.Units;
    auto tell = [&](const std::string& name, const std::vector<std::string>& warnings,
                    const std::vector<ToolpathSummary>& estimates) {
        for (const std::string& w : warnings) Say(Printable(Shortened(name)) + ": warning: " + w);
        if (estimates.empty() || !programs) return;
        std::lock_guard<std::mutex> lock(gMessages);
        for (const ToolpathSummary& s : estimates)
            std::cout << "G-code " << Printable(Shortened(name)) << " " << SummaryLine(s, mm) << "\n";
        std::cout << "G-code " << Printable(Shortened(name)) << " " << JobSummaryLine(estimates, mm) << "\n";
        std::cout << "G-code " << Printable(Shortened(name)) << " " << ChipLoadLine(files.Machining, mm) << "\n";
    };
    if (!layout) tell(baseName, r.MachiningWarnings, r.Estimates);
    for (const PanelFiles& panel : r.Panels)
        tell(PanelBaseName(baseName, panel.Name), panel.MachiningWarnings, panel.Estimates);
    if (layout) {
        std::lock_guard<std::mutex> lock(gMessages);
        std::cout << "Layout " << Printable(Shortened(baseName)) << ": " << r.Panels.size()
                  << (r.Panels.size() == 1 ? " panel" : " panels") << ", the cut list in " << Printable(Shortened(baseName)) << kCutListSuffix << "\n";
    }
    return kExitSaved;
}

} // namespace

namespace {

int Run(const std::vector<std::string>& args, char sep)
{
    CliParse parse = ParseCli(args, sep);
    if (!parse.Ok()) {
        // (What was taken otherwise than given may be why: a spindle of 0.4 is 0.)
        for (const std::string& w : parse.request.warnings) Say("warning: " + w);
        std::cerr << "grovanta-cli: " << parse.Error() << "\n";
        return kExitRefused;
    }
    CliRequest& q = parse.request;
    if (q.help) {
        std::cout << CliHelp(sep);
        return kExitSaved;
    }
    if (q.version) {
        std::cout << "grovanta-cli " << GROVANTA_VERSION << "\n";
        return kExitSaved;
    }
    for (const std::string& w : q.warnings) Say("warning: " + w);
    if (!q.exportTools.empty()) {
        // The library in another program's form, and nothing else.
        const ToolLibrary lib = q.library != nullptr ? *q.library : StarterLibrary();
        const std::string& to = q.exportTools;
        Status written;
        if (to.size() > 4 && to.compare(to.size() - 4, 4, ".tbl") == 0) {
            written = WriteWholeFile(to, LinuxCncToolTable(lib));
        } else {
            written = WriteFreeCadTools(lib, to, "grovanta");
        }
        if (!written) {
            Say(Printable(written.Error()));
            return kExitNotWritten;
        }
        std::cout << "Tools: " << lib.Tools.size() << " written to " << Printable(to) << "\n";
        return kExitSaved;
    }

    // (Never an exception: a name too long, a loop of links or a folder we
    // may not look into is a message.)
    std::error_code ec, isFolder;
    std::filesystem::create_directories(q.outDir, ec);
    if (ec && !std::filesystem::is_directory(q.outDir, isFolder)) {
        Say("cannot make the folder \"" + Printable(Shortened(q.outDir)) + "\": " + ec.message());
        return kExitNotWritten;
    }
    // The design file after the sets: a run refused writes nothing, the
    // design file neither (it replaced the file before the refusal).
    auto keepDesign = [&q](int code) {
        if (q.saveDesign.empty() || code == kExitRefused) return code;
        Design d;
        d.Settings = q.entries;
        d.Formats = q.formats;
        d.OwnPost = q.postText;
        if (const Status saved = SaveDesign(d, q.saveDesign); !saved) {
            Say(Printable(saved.Error()));
            return std::max<int>(code, kExitNotWritten);
        }
        return code;
    };

    if (q.seeds.empty()) return keepDesign(MakeSet(q, q.entries, sep, q.printReport, true, false, ErrorIsTerminal()));

    // A batch: one set per seed, on all cores.
    const size_t jobs = std::min<size_t>(q.seeds.size(), q.jobs > 0 ? size_t(q.jobs)
                                                                    : std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0}, done{0}, failed{0};
    std::atomic<int> worst{kExitSaved}; // the batch's exit code: the worst of the sets'
    const bool progress = ErrorIsTerminal();
    // The sets themselves are the parallel work: each saves in turn.
    const bool threads = jobs == 1;
    // Sets that ran out of memory beside the others, made again one at a
    // time once the others are done.
    // (Room for every set up front: listing one never needs memory.)
    std::vector<size_t> again;
    again.reserve(q.seeds.size());
    std::mutex againLock;
    // The folder's temporary files listed once for all the sets (each listed
    // the whole folder, which a batch fills).
    std::shared_ptr<const LeftTemporaries> leftovers;
    try {
        leftovers = std::make_shared<const LeftTemporaries>(SplitStem(SavePathOf(q.outDir) + "x").Folder);
    } catch (const std::bad_alloc&) {
        // (each set lists the folder then)
    }
    // A set is made with all its memory inside this: a worker's exception
    // would end the program.
    auto attempt = [&](size_t i, bool alone) -> int {
        try {
            Entries e = q.entries;
            EnterNumber(e.Seed, std::to_string(q.seeds[i]));
            e.BaseName = SeedBaseName(q.entries.BaseName, q.seeds[i]);
            return MakeSet(q, e, sep, false, alone || threads, !alone && jobs > 1, false, leftovers);
        } catch (const std::bad_alloc&) {
            if (!alone) return kOutOfMemory;
            try {
                Say(Printable(Shortened(SeedBaseName(q.entries.BaseName, q.seeds[i]))) +
                    ": not enough memory for this set; nothing more written");
            } catch (const std::bad_alloc&) {
            }
            return kExitNotWritten;
        }
    };
    auto make = [&](size_t i, bool alone) {
        const int code = attempt(i, alone);
        if (code == kOutOfMemory) {
            std::lock_guard<std::mutex> lock(againLock);
            again.push_back(i);
            return;
        }
        if (code != kExitSaved) ++failed;
        for (int seen = worst; code > seen && !worst.compare_exchange_weak(seen, code);) {
        }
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
        for (size_t k = 1; k < jobs; ++k) {
            try {
                workers.reserve(jobs);
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        work();
    }
    std::sort(again.begin(), again.end());
    for (size_t i : again) make(i, true);
    if (progress) std::cerr << "\n";
    try {
        Say(std::to_string(q.seeds.size() - failed) + " of " + std::to_string(q.seeds.size()) + " sets written to " +
            Printable(Shortened(SavePathOf(q.outDir))) + (failed ? ", " + std::to_string(failed.load()) + " failed" : ""));
    } catch (const std::bad_alloc&) {
        // (The sets are written; only the summary is lost.)
    }
    return keepDesign(worst);
}

} // namespace

int RunCli(const std::vector<std::string>& args, char sep)
{
    try {
        return Run(args, sep);
    } catch (const std::bad_alloc&) {
        // (Every file of a set goes through a temporary one: what was
        // written is whole.)
        std::fputs("grovanta-cli: not enough memory; the run stopped\n", stderr);
        return kExitNotWritten;
    }
}

} // namespace grovanta
