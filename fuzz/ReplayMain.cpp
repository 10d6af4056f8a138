// A fuzz target without libFuzzer: runs it on every file of its seed corpus
// and on a fixed number of variants of each (bytes flipped, cut, repeated),
// from a fixed seed, so the test builds replay the corpus under their own
// compiler and sanitizers. Usage: target CORPUS_DIR [variants] [stride].
// A stride above 1 takes every stride-th file of a large corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

struct Mutator {
    uint64_t State = 0x9E3779B97F4A7C15u;
    uint64_t Next()
    {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return State;
    }
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }

    std::string Vary(std::string s)
    {
        const int edits = 1 + int(Below(4));
        for (int i = 0; i < edits; ++i) {
            switch (Below(5)) {
            case 0: // flip a bit
                if (!s.empty()) s[Below(s.size())] ^= char(1u << Below(8));
                break;
            case 1: // a byte that parsers care about
                if (!s.empty()) {
                    static const char kBytes[] = "-.,0129e[]{}\":= \n\x7f\xff";
                    s[Below(s.size())] = kBytes[Below(sizeof kBytes - 1)];
                }
                break;
            case 2: // cut the tail
                s.resize(Below(s.size() + 1));
                break;
            case 3: { // repeat a piece
                const size_t from = Below(s.size() + 1);
                const size_t len = std::min<size_t>(Below(64), s.size() - from);
                s.insert(Below(s.size() + 1), s.substr(from, len));
                break;
            }
            default: // drop a piece
                if (!s.empty()) {
                    const size_t from = Below(s.size());
                    s.erase(from, Below(s.size() - from + 1));
                }
            }
        }
        return s;
    }
};

void Run(const std::string& s) { LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [variants] [stride]\n", argv[0]);
        return 2;
    }
    const int variants = argc > 2 ? std::atoi(argv[2]) : 4;
    const size_t stride = argc > 3 ? size_t(std::max(1, std::atoi(argv[3]))) : 1;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(argv[1]))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "%s: no inputs in %s\n", argv[0], argv[1]);
        return 2;
    }
    Mutator m;
    size_t runs = 0;
    for (size_t i = 0; i < files.size(); i += stride) {
        std::ifstream in(files[i], std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Run(input);
        ++runs;
        for (int v = 0; v < variants; ++v, ++runs) Run(m.Vary(input));
    }
    Run(std::string());
    std::printf("%zu inputs from %s\n", runs + 1, argv[1]);
    return 0;
}
