#pragma once
// Small helpers shared by the test suites.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Random.h"

using namespace grovanta;

namespace testutil {

inline std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A fresh folder under the system's temporary folder, removed at the end.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag = "grovanta")
    {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Prefix() const { return path.string() + "/"; }
};

// How many uniform draws lead from the seed to the state; -1 if none within the limit.
inline int UniformDrawsBetween(uint32_t seed, uint32_t state, int limit = 1000000)
{
    RandomSource r(seed);
    for (int n = 0; n < limit; ++n) {
        if (r.GeneratorState == state) return n;
        r.UniformDraw();
    }
    return -1;
}

} // namespace testutil
