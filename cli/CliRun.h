#pragma once
#include <string>
#include <vector>

namespace grovanta {

// The program's exit codes, as its help states them; a batch of seeds
// exits with the worst of its sets'.
enum ExitCode : int {
    kExitSaved = 0,      // every file written
    kExitNotWritten = 1, // a file could not be written (or memory ran out)
    kExitRefused = 2,    // bad arguments, or programs refused: nothing written
};

// One run of the command-line program: parse, draw, save, say so on
// standard output and standard error. Returns the exit code. Standard output is left
// open; the caller checks and closes it. Running out of memory is said and
// is exit code 1, never an exception; in a batch the set it struck is made
// again alone.
int RunCli(const std::vector<std::string>& args, char decimalSeparator);

} // namespace grovanta
