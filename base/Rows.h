#pragma once
// Tables with a row per value of an enum.
#include <cstddef>

namespace grovanta {

// Whether each row's Id is its index: the rows stand in the order of their enum.
template <class Row, size_t N> constexpr bool InEnumOrder(const Row (&rows)[N])
{
    for (size_t k = 0; k < N; ++k)
        if (size_t(rows[k].Id) != k) return false;
    return true;
}

} // namespace grovanta
