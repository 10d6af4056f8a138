#pragma once
#include <string>
#include <vector>

// Value limited to the range between the two bounds, whichever is smaller.
inline long double ClampOrdered(long double value, long double bound1, long double bound2)
{
    const long double lower = bound2 > bound1 ? bound1 : bound2;
    const long double upper = bound2 >= bound1 ? bound2 : bound1;
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

// The text after the first occurrence of prefix in the first argument that
// contains it (args[0], the program itself, is never examined); empty when no
// argument contains it or the prefix is empty. Without case sensitivity both
// sides are compared in ASCII capitals and the result comes back in capitals.
std::string GetCommandLineValue(const std::vector<std::string>& args,
                                const std::string& prefix, bool caseSensitive);
