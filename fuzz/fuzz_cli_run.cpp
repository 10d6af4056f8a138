// The command-line program end to end, in process, for any argument vector
// (the output folder its own). Property: either exit code 2 and nothing
// written, or the written set equals a direct draw and save of the entries
// the options committed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/CliOptions.h"
#include "fuzz/FuzzArgs.h"
#include "cli/CliRun.h"
#include "engine/Draw.h"
#include "writers/FileSet.h"
#include "model/Translate.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Files(const fs::path& dir)
{
    std::map<std::string, std::string> m;
    if (!fs::exists(dir)) return m;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        m[fs::relative(e.path(), dir).string()] = ss.str();
    }
    return m;
}

// How the runs ended, appended to a file at exit for the long runs' notes: how many
// were refused, how many drew and compared two sets, how many were skipped.
struct Outcomes {
    long Skipped = 0, Refused = 0, Failed = 0, Compared = 0;
    ~Outcomes()
    {
        // A file, not stderr: long runs close the target's stderr.
        const char* path = std::getenv("GROVANTA_FUZZ_OUTCOMES");
        if (std::FILE* f = path ? std::fopen(path, "a") : nullptr) {
            std::fprintf(f, "skipped %ld refused %ld failed %ld compared %ld\n", Skipped, Refused, Failed, Compared);
            std::fclose(f);
        }
    }
} gOutcomes;

int Skip() { return ++gOutcomes.Skipped, 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return Skip();
    char sep;
    const std::vector<std::string> args = FuzzArgs(data, size, sep);
    if (args.size() > 24) return Skip();
    // Options that reach outside the run's own folder, or run many sets.
    for (const std::string& a : args)
        for (const char* far : {"--out", "--save-design", "--design", "--seeds", "-j", "--jobs"})
            if (a.rfind(far, 0) == 0) return Skip();
    const CliParse parse = ParseCli(args, sep);
    if (parse.Ok()) {
        // Pages that take long to draw are left to the other targets.
        const DesignParameters p = ReadParameters(parse.request.entries);
        const double w = double(p.BorderX * 2 + p.PanelWidth) * double(p.PixelsPerUnit);
        const double h = double(p.BorderY * 2 + p.PanelHeight) * double(p.PixelsPerUnit);
        if (w * h > 4e6) return Skip();
        if (p.GrooveSets > 40 || parse.request.formats.Has("gcode") || parse.request.help || parse.request.version) return Skip();
    }

    static const fs::path base = fs::temp_directory_path() / ("grovanta_fuzz_run_" + std::to_string(::getpid()));
    const fs::path a = base / "cli", b = base / "direct";
    fs::remove_all(base);
    fs::create_directories(base);
    // The folder first: after the arguments a "--" would end the options.
    std::vector<std::string> run = {args[0], "--out", a.string()};
    run.insert(run.end(), args.begin() + 1, args.end());
    const int code = RunCli(run, sep);
    if (!parse.Ok()) {
        if (code != 2 || !Files(a).empty()) std::abort();
        return ++gOutcomes.Refused, 0;
    }
    if (code != 0 && code != 1) std::abort();
    if (code != 0) return ++gOutcomes.Failed, 0; // a file could not be written: the message says which

    // The same set drawn and saved directly from the committed entries.
    const CliRequest& q = parse.request;
    Drawing d;
    const DesignParameters p = DrawDesign(d, q.entries, sep);
    FileSetOptions files = SaveOptionsOf(q.entries, q.formats);
    files.Description = DesignDescription(q.entries, d.Report, q.formats);
    fs::create_directories(b);
    if (!SaveFileSet(d, d.Report, b.string() + "/", q.entries.BaseName, p.ThreeLayers, files).Ok()) std::abort();
    if (Files(a) != Files(b)) std::abort();
    ++gOutcomes.Compared;
    return 0;
}
