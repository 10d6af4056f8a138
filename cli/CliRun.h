#pragma once
#include <string>
#include <vector>

namespace grovanta {

// One run of the command-line program: parse, draw, save, say so on
// standard output and standard error. Returns the exit code (0 saved, 1 a
// file could not be written, 2 bad arguments). Standard output is left
// open; the caller checks and closes it. Running out of memory is said and
// is exit code 1, never an exception; in a batch the set it struck is made
// again alone.
int RunCli(const std::vector<std::string>& args, char decimalSeparator);

} // namespace grovanta
