#pragma once
#include <string>
#include <vector>

namespace grovanta {

// The text after the first occurrence of prefix in the first argument that
// contains it (args[0], the program itself, is never examined); empty when no
// argument contains it or the prefix is empty. Without case sensitivity both
// sides are compared in ASCII capitals and the result comes back in capitals.
std::string GetCommandLineValue(const std::vector<std::string>& args,
                                const std::string& prefix, bool caseSensitive);

} // namespace grovanta
