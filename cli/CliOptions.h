#pragma once
#include <string>
#include <vector>

#include "Entries.h"
#include "FileSet.h"

// What one run of the command-line program is asked to do.
struct CliRequest {
    Entries entries;
    std::string outDir = ".";
    std::string baseName = "SaveFile";
    bool printReport = false;
    FileSetOptions files; // formats and machining geometry
    bool help = false;
    bool version = false;
    std::vector<std::string> warnings; // values clamped into their range
};

struct CliParse {
    bool ok = false;
    std::string error; // set when !ok: the run stops with exit code 2
    CliRequest request;
};

// Applies the arguments (args[0] is the program) to the window's start
// state exactly as typing each value into its field and leaving the field
// would. `--mm` applies the metric start-up state first, wherever it stands.
CliParse ParseCli(const std::vector<std::string>& args, char decimalSeparator);

std::string CliHelp(char decimalSeparator);

// The folder prefix of saved files: the folder with a trailing separator.
std::string SavePathOf(const std::string& dir);
