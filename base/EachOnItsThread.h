#pragma once
#include <cstddef>
#include <functional>

namespace grovanta {

// Calls f(i) for i in [0, n), on threads of their own when allowed and to
// be had (the first on this thread), each in full extended precision; an
// exception of any is passed on here once all have ended.
void EachOnItsThread(size_t n, bool threads, const std::function<void(size_t)>& f);

} // namespace grovanta
