#pragma once
#include <memory>
#include <string>
#include <vector>

#include "model/Design.h"
#include "model/Entries.h"
#include "model/Seeds.h"
#include "writers/FileSet.h"

namespace grovanta {

// What one run of the command-line program is asked to do.
struct Post;
struct ToolLibrary;
struct MachineProfile;

struct CliRequest {
    Entries entries; // every setting, the base name of the files included
    std::string outDir = ".";
    bool printReport = false;
    bool force = false; // --force: G-code however long it would cut
    FormatSet formats;
    std::string saveDesign;  // --save-design: where to keep the design
    std::vector<int> seeds;  // --seeds: one set per seed; empty: one set
    int jobs = 0;            // -j: sets drawn at once (0: one per core)
    int lockWaitSeconds = 600; // --lock-wait: how long a save waits for another save of its set
    bool help = false;
    bool version = false;
    std::vector<std::string> warnings; // values clamped or rounded, unknown design keys
    std::shared_ptr<const Post> post;  // --post (or the design's own): the programs' post (null: --dialect's)
    std::string postText;              // its text, which a saved design keeps
    std::shared_ptr<const ToolLibrary> library; // --tool-library (null: the starter library)
    std::shared_ptr<const MachineProfile> machine; // --machine (null: none said)
    std::string material;              // --material with --tool: whose feeds were taken (empty: none named)
    std::string exportTools;           // --export-tools: where the library goes (then nothing else is done)
};

// A failure stops the run with exit code 2.
struct CliParse : Status {
    CliRequest request;
};

// Applies the arguments (args[0] is the program) to the window's start
// state exactly as typing each value into its field and leaving the field
// would. `--design` loads its design first and `--mm` sets the metric
// start-up state first, wherever they stand; the other options apply in
// order. A value taken by an option is never read as an option; "--" ends
// the options.
CliParse ParseCli(const std::vector<std::string>& args, char decimalSeparator);

std::string CliHelp(char decimalSeparator);

// The folder prefix of saved files: the folder with a trailing separator.
std::string SavePathOf(const std::string& dir);

// The base name of one seed's set in a batch: BASENAME_S0042.
std::string SeedBaseName(const std::string& baseName, int seed);

} // namespace grovanta
