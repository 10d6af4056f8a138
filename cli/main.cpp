// grovanta-cli: draws a pattern from options and saves its file set.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/CliRun.h"
#include "base/Portable.h"
#include "base/SafeFile.h"

using namespace grovanta;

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

// Standard output is where the report and the help go: a failed write
// (a full disk, a closed pipe) is an error, not a silent loss.
// (Standard output is held in a large buffer, so that it is written here,
// where the system's reason for a failure is still at hand.)
int FinishStdout(int code)
{
    errno = 0;
    std::cout.flush(); // (the stream's flush writes the buffer out)
    int err = std::cout ? 0 : errno;
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed && err == 0) err = errno;
    const bool failed = !flushed || !std::cout || std::ferror(stdout);
    if (std::fclose(stdout) != 0 && err == 0) err = errno;
    if (failed || err != 0) {
        std::cerr << "grovanta-cli: cannot write to standard output" << (err != 0 ? ": " : "")
                  << (err != 0 ? std::strerror(err) : "") << "\n";
        return code == kExitSaved ? kExitNotWritten : code;
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    std::cerr.tie(nullptr); // (a warning must not write out the held output)
    InstallTemporaryCleanup();
    // Into a file or a pipe, the output is held (a megabyte at a time) so
    // that a failure is seen where its reason is known; on a terminal it
    // shows as it comes.
    static char out[1 << 20];
    if (!OutputIsTerminal()) std::setvbuf(stdout, out, _IOFBF, sizeof out);
    const char sep = LocaleDecimalSeparator();
    return FinishStdout(RunCli(std::vector<std::string>(argv, argv + argc), sep));
}
