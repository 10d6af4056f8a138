#pragma once
// Boxes around the polygon library's integer outlines: which outlines may
// meet is asked of their boxes before any edge is compared.
#include <algorithm>
#include <clipper.hpp>

namespace grovanta {

struct IntegerBox {
    ClipperLib::cInt x0, y0, x1, y1;
    bool Meets(const IntegerBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    bool Holds(const IntegerBox& o) const { return x0 <= o.x0 && o.x1 <= x1 && y0 <= o.y0 && o.y1 <= y1; }
    bool Holds(ClipperLib::IntPoint p) const { return x0 <= p.X && p.X <= x1 && y0 <= p.Y && p.Y <= y1; }
};

// The box of a non-empty outline.
inline IntegerBox BoxOf(const ClipperLib::Path& p)
{
    IntegerBox b{p[0].X, p[0].Y, p[0].X, p[0].Y};
    for (const ClipperLib::IntPoint& q : p) {
        b.x0 = std::min(b.x0, q.X);
        b.x1 = std::max(b.x1, q.X);
        b.y0 = std::min(b.y0, q.Y);
        b.y1 = std::max(b.y1, q.Y);
    }
    return b;
}

} // namespace grovanta
