#include "base/CommandLineValue.h"

namespace grovanta {

namespace {

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

std::string GetCommandLineValue(const std::vector<std::string>& args,
                                const std::string& prefix, bool caseSensitive)
{
    // The prefix is held in at most 50 characters; arguments are examined
    // whole, however long they are.
    std::string key = prefix.substr(0, 50);
    if (!caseSensitive) key = UpperAscii(key);
    if (key.empty()) return {};
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string arg = caseSensitive ? args[i] : UpperAscii(args[i]);
        const size_t at = arg.find(key);
        if (at != std::string::npos) return arg.substr(at + key.size());
    }
    return {};
}

} // namespace grovanta
