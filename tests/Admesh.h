#pragma once
// What admesh (Debian's STL checker) says of a solid.
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestUtil.h"

namespace testutil {

struct Admesh {
    int parts = -1, degenerate = -1, disconnected = -1, backwards = -1;
    long facets = -1;
    double volume = -1;
};

inline Admesh RunAdmesh(const std::filesystem::path& stl)
{
    const testutil::ProcessResult r = testutil::RunCommand("admesh '" + stl.string() + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    Admesh a;
    auto number = [&](const char* pattern) {
        std::smatch m;
        return std::regex_search(r.out, m, std::regex(pattern)) ? m[1].str() : std::string("-1");
    };
    a.parts = std::stoi(number(R"(Number of parts\s*:\s*(\d+))"));
    a.volume = std::stod(number(R"(Volume\s*:\s*([-0-9.]+))"));
    a.degenerate = std::stoi(number(R"(Degenerate facets\s*:\s*(\d+))"));
    a.disconnected = std::stoi(number(R"(Total disconnected facets\s*:\s*(\d+))"));
    a.backwards = std::stoi(number(R"(Backwards edges\s*:\s*(\d+))"));
    a.facets = std::stol(number(R"(Number of facets\s*:\s*(\d+))"));
    return a;
}

} // namespace testutil
