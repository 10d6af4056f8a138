/*
 * Measures closed outlines: signed area by the trapezoid sum over their edges, and crossings with
 * a horizontal level.
 */
#include "cam/Outline.h"

#include <cmath>

namespace grovanta {

double OutlineArea(const Outline& o)
{
    double a = 0;
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) a += (o[j].x + o[i].x) * (o[j].y - o[i].y);
    return -a / 2;
}

void AddCrossings(const Outline& o, double y, std::vector<double>& xs)
{
    // Counting a point on the level as below it makes a corner there count consistently, and skips
    // level edges, so the division is never by zero.
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++)
        if ((o[i].y > y) != (o[j].y > y)) xs.push_back(o[j].x + (y - o[j].y) * (o[i].x - o[j].x) / (o[i].y - o[j].y));
}

double LayerGeometry::Area() const
{
    double a = 0;
    for (const Region& r : Regions) {
        a += std::fabs(OutlineArea(r.Outer));
        for (const Outline& h : r.Holes) a -= std::fabs(OutlineArea(h));
    }
    return a;
}

} // namespace grovanta
