// The post reader for any text, and a program written with what it takes.
// Properties: either a refusal that names what is wrong, or a post whose
// start and end lines hold no motion, and a program of a tiny pattern
// printed with it whole (in its language's line ends).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "writers/GcodeWriter.h"
#include "writers/Post.h"

using namespace grovanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Result<Post> p = ParsePost(text);
    if (!p) {
        if (p.Error().empty()) std::abort();
        return 0;
    }
    const Post& post = p.Value();
    if (post.Name.empty() || post.End.empty()) std::abort();
    for (const Unit unit : {Unit::Inch, Unit::Millimetre}) {
        std::string out;
        GcodePrinter printer({unit, post, 0.001, {}, {}}, {"a comment (with parentheses)"},
                             [&out](const std::string& t) { return out += t, true; });
        const Move moves[] = {{MoveKind::Rapid, 0, 0, 0.2, 0},    {MoveKind::SpindleOn, 0, 0, 0, 12000},
                              {MoveKind::Dwell, 0, 0, 0, 2},       {MoveKind::Feed, 1, 0, -0.1, 100},
                              {MoveKind::Feed, 1, 1, -0.1, 250},   {MoveKind::Rapid, 1, 1, 0.2, 0},
                              {MoveKind::SpindleOff, 0, 0, 0, 0}};
        if (!printer.Print(moves, std::size(moves)) || !printer.Finish()) std::abort();
        const std::string eol = post.CrLf ? "\r\n" : "\n";
        if (out.size() < eol.size() || out.compare(out.size() - eol.size(), eol.size(), eol) != 0) std::abort();
    }
    return 0;
}
