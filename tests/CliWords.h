#pragma once
// A command line written as one string of words, parsed as grovanta-cli
// parses its arguments (the tests' designs are written that way).
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace testutil {

inline grovanta::CliParse ParseWords(const std::string& words, std::vector<std::string> args = {"grovanta-cli"})
{
    std::istringstream in(words);
    for (std::string w; in >> w;) args.push_back(w);
    return grovanta::ParseCli(args, '.');
}

} // namespace testutil
