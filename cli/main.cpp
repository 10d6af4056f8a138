// grovanta-cli: draws a pattern from options and saves its file set.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "CliRun.h"
#include "SafeFile.h"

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
int FinishStdout(int code)
{
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::fclose(stdout) != 0) {
        const int err = errno;
        std::cerr << "grovanta-cli: cannot write to standard output: " << std::strerror(err) << "\n";
        return code == 0 ? 1 : code;
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    InstallTemporaryCleanup();
    const char sep = LocaleDecimalSeparator();
    return FinishStdout(RunCli(std::vector<std::string>(argv, argv + argc), sep));
}
