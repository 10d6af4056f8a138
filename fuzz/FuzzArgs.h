#pragma once
// An argument vector from fuzzer bytes: the first byte picks the decimal
// separator, the rest are arguments split at zero bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace grovanta;

inline std::vector<std::string> FuzzArgs(const uint8_t* data, size_t size, char& sep)
{
    sep = (data[0] & 1) ? ',' : '.';
    std::vector<std::string> args{"grovanta-cli", ""};
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    return args;
}
