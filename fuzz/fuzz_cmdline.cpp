// The command-line value lookup for any argument vector, prefix and case
// mode. Property: the result is empty or a suffix of an argument (in
// capitals when the lookup ignores case) that follows the prefix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/CommandLineValue.h"

using namespace grovanta;

namespace {
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const bool caseSensitive = data[0] & 1;
    // Fields separated by 0 bytes: prefix, then the arguments.
    std::vector<std::string> fields(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += char(data[i]);
    }
    const std::string prefix = fields[0];
    std::vector<std::string> args(fields.begin(), fields.end()); // args[0] stands for the program
    const std::string r = GetCommandLineValue(args, prefix, caseSensitive);
    if (r.empty()) return 0;
    const std::string key = caseSensitive ? prefix.substr(0, 50) : Upper(prefix.substr(0, 50));
    if (key.empty()) std::abort();
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string a = caseSensitive ? args[i] : Upper(args[i]);
        if (a.size() >= r.size() + key.size() && a.compare(a.size() - r.size(), r.size(), r) == 0 &&
            a.compare(a.size() - r.size() - key.size(), key.size(), key) == 0)
            return 0;
    }
    std::abort(); // not a suffix after the prefix of any argument
}
