/*
 * Spreads indexed calls over worker threads and the calling one, parks each call's exception in
 * its own slot, and after the joins rethrows the one of the lowest index.
 */
#include "base/EachOnItsThread.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ExtMath.h"

namespace grovanta {

void EachOnItsThread(size_t n, bool threads, const std::function<void(size_t)>& f)
{
    std::vector<std::exception_ptr> failures(n);
    auto run = [&](size_t i) {
        const ExtendedPrecision full; // on whatever thread this is
        try {
            f(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        for (size_t i = 1; i < n && threads; ++i) {
            try {
                workers.emplace_back(run, i);
            } catch (const std::system_error&) {
                break;
            }
        }
        // With n = 5 and the third start refused, workers holds 1 and 2, so 3 and 4 run here.
        for (size_t i = workers.size() + 1; i < n; ++i) run(i);
        if (n > 0) run(0);
    }
    for (const std::exception_ptr& e : failures)
        if (e) std::rethrow_exception(e);
}

} // namespace grovanta
