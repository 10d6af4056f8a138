#pragma once
// Small helpers shared by the test suites.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/Random.h"

using namespace grovanta;

namespace testutil {

// Built with the address sanitizer (and so is the program a test runs),
// which reserves more address space than any limit a test sets.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif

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
#ifdef _WIN32
               (tag + "_" + std::to_string(::_getpid()) + "_" + std::to_string(n++));
#else
               (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
#endif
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

// The first line of a document's text that holds a comma outside a
// comment ("%" lines); empty when none does. Documents take a decimal
// point whatever the locale.
inline std::string FirstLineWithComma(const std::string& text)
{
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '%' && line.find(',') != std::string::npos) return line;
        start = end + 1;
    }
    return "";
}

// What a command run by the shell did: its exit code (128 + the signal that
// ended it), its standard output and its standard error.
struct ProcessResult {
    int code = -1;
    std::string out, err;
};

// Runs a shell command, in `cwd` when one is given. A command that sends
// its output elsewhere itself does so inside braces: "{ cmd >/dev/full; }".
inline ProcessResult RunCommand(const std::string& command, const std::filesystem::path& cwd = {})
{
    const TempDir logs("grovanta_run");
    const std::filesystem::path out = logs.path / "out", err = logs.path / "err";
    std::string full = cwd.empty() ? "" : "cd '" + cwd.string() + "' && ";
    full += "{ " + command + "\n} >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(full.c_str());
    ProcessResult r;
#ifdef _WIN32
    r.code = status; // (the Windows tests run no commands)
#else
    r.code = status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

#ifdef GROVANTA_CLI_PATH
// Runs the command-line program with the arguments (a shell's words), in
// `cwd`; `env` goes before the program ("LC_ALL=de_DE.UTF-8").
inline ProcessResult RunCli(const std::string& args, const std::filesystem::path& cwd = {}, const std::string& env = "")
{
    return RunCommand(env + " '" GROVANTA_CLI_PATH "' " + args, cwd);
}
#endif

// The names of a folder's entries, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder's files by name, with their bytes; hidden ones left out.
inline std::map<std::string, std::string> FolderFiles(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string()[0] != '.') files[e.path().filename().string()] = ReadFile(e.path());
    return files;
}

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
