#include "Memory.h"

#include <cstdint>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace grovanta {

size_t AddressSpaceLeft()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    // The address space in use: the first figure of statm, in pages.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return SIZE_MAX;
    unsigned long pages = 0;
    const bool read = std::fscanf(f, "%lu", &pages) == 1;
    std::fclose(f);
    if (!read) return SIZE_MAX;
    const size_t used = size_t(pages) * size_t(::sysconf(_SC_PAGESIZE));
    return used >= limit.rlim_cur ? 0 : size_t(limit.rlim_cur) - used;
}

} // namespace grovanta
