// grovanta-cli: draws a pattern from options and saves its file set.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <new>

#include "CliOptions.h"
#include "Draw.h"
#include "FileSet.h"

namespace {

char LocaleDecimalSeparator()
{
    std::setlocale(LC_NUMERIC, "");
    const lconv* lc = std::localeconv();
    const char sep = (lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] != 0 &&
                      lc->decimal_point[1] == 0)
                         ? lc->decimal_point[0]
                         : '.';
    std::setlocale(LC_NUMERIC, "C");
    return sep;
}

} // namespace

int main(int argc, char** argv)
{
    const char sep = LocaleDecimalSeparator();
    const std::vector<std::string> args(argv, argv + argc);
    CliParse parse = ParseCli(args, sep);
    if (!parse.ok) {
        std::cerr << "grovanta-cli: " << parse.error << "\n";
        return 2;
    }
    CliRequest& q = parse.request;
    if (q.help) {
        std::cout << CliHelp(sep);
        return 0;
    }
    if (q.version) {
        std::cout << "grovanta-cli " << GROVANTA_VERSION << "\n";
        return 0;
    }
    for (const std::string& w : q.warnings) std::cerr << "grovanta-cli: warning: " << w << "\n";

    static Drawing drawing; // about 50 KB of cycle storage: not on the stack
    DesignParameters p;
    try {
        p = WaveGen(drawing, q.entries, sep);
    } catch (const std::bad_alloc&) {
        std::cerr << "grovanta-cli: not enough memory for this pattern; nothing written\n";
        return 1;
    }
    if (q.printReport)
        for (const std::string& line : drawing.Report) std::cout << line << "\n";
    if (drawing.PreviewsSkipped())
        std::cerr << "grovanta-cli: warning: previews skipped: " << drawing.PreviewError << "\n";

    if (q.files.Svg || q.files.Dxf) q.files.Description = DesignDescription(q.entries, drawing.Report, q.files);
    const FileSetResult r =
        SaveFileSet(drawing, drawing.Report, SavePathOf(q.outDir), q.baseName, p.ThreeLayers, q.files);
    for (const std::string& name : r.Skipped)
        std::cerr << "grovanta-cli: warning: not written (no preview): " << name << "\n";
    if (!r.Ok) {
        std::cerr << "grovanta-cli: " << r.Error << "\n";
        return 1;
    }
    for (const std::string& name : r.Removed)
        std::cerr << "grovanta-cli: removed from an earlier save of this set: " << name << "\n";
    return 0;
}
