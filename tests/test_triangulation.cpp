// Flat areas cut into triangles: every triangle turns the same way with
// some area, they cover the area exactly once (their areas add up to it),
// and each edge is the boundary's own or shared by two triangles in
// opposite turns, points on straight runs included (so a surface beside a
// run meets it without cracks).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "cam/Triangulation.h"

using namespace grovanta;

namespace {

Outline Reversed(Outline o) { return Outline(o.rbegin(), o.rend()); }

// A staircase as a carved grid's edge makes it, a point at every unit of
// its straight sides.
Outline Staircase(int steps)
{
    Outline o;
    for (int x = 0; x < steps; ++x) o.push_back({double(x), 0});
    for (int k = 0; k < steps; ++k) {
        o.push_back({double(steps - k), double(k)});
        o.push_back({double(steps - k), double(k + 1)});
    }
    for (int y = steps; y > 0; --y) o.push_back({0, double(y)});
    return o;
}

Outline Comb(int teeth)
{
    Outline o{{0, 0}, {double(2 * teeth), 0}};
    for (int k = teeth - 1; k >= 0; --k) {
        o.push_back({2.0 * k + 2, 10});
        o.push_back({2.0 * k + 1, 10});
        o.push_back({2.0 * k + 1, 2 + 0.25 * k});
        o.push_back({2.0 * k, 2 + 0.25 * k});
    }
    o.back() = {0, 10};
    return o;
}

Outline Circle(double cx, double cy, double r, int n)
{
    Outline o;
    for (int k = 0; k < n; ++k) o.push_back({cx + r * std::cos(2 * M_PI * k / n), cy + r * std::sin(2 * M_PI * k / n)});
    return o;
}

// Points on every unit of a grid rectangle's edges: straight runs.
Outline GridBox(int x0, int y0, int x1, int y1)
{
    Outline o;
    for (int x = x0; x < x1; ++x) o.push_back({double(x), double(y0)});
    for (int y = y0; y < y1; ++y) o.push_back({double(x1), double(y)});
    for (int x = x1; x > x0; --x) o.push_back({double(x), double(y1)});
    for (int y = y1; y > y0; --y) o.push_back({double(x0), double(y)});
    return o;
}

struct Case {
    const char* name;
    std::vector<Outline> rings;
};

} // namespace

TEST(Triangulation, TrianglesCoverTheAreaOnceAndMeetEdgeToEdge)
{
    Outline arched{{0, 0}, {20, 0}, {20, 25}};
    for (int k = 1; k < 40; ++k) arched.push_back({20 - 20.0 * k / 40, 25 + 5 * std::sin(M_PI * k / 40)});
    arched.push_back({0, 25});
    const Case cases[] = {
        {"triangle", {{{0, 0}, {1, 0}, {0, 1}}}},
        {"square with a square hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, Reversed({{3, 3}, {6, 3}, {6, 6}, {3, 6}})}},
        {"comb", {Comb(30)}},
        {"comb upside down", {[] {
             Outline o = Comb(12);
             for (Point2& q : o) q = {-q.x, -q.y};
             return o;
         }()}},
        {"staircase", {Staircase(20)}},
        {"arch with grid holes", {arched, Reversed(GridBox(2, 2, 9, 20)), Reversed(GridBox(10, 2, 18, 26)),
                                  Reversed(GridBox(4, 21, 8, 24))}},
        {"circle with a circle hole", {Circle(0, 0, 10, 200), Reversed(Circle(1, 0, 4, 90))}},
        {"level points on several rings", {GridBox(0, 0, 30, 12), Reversed(GridBox(2, 2, 6, 10)),
                                           Reversed(GridBox(8, 2, 12, 10)), Reversed(GridBox(14, 4, 28, 6))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point2> points;
        double area = 0;
        for (const Outline& r : c.rings) {
            points.insert(points.end(), r.begin(), r.end());
            area += OutlineArea(r);
        }
        const std::vector<Triangle> triangles = TriangulateRings(c.rings);
        ASSERT_EQ(triangles.size(), points.size() + 2 * (c.rings.size() - 1) - 2) << "n + 2 h - 2 triangles";
        double sum = 0;
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (const Triangle& t : triangles) {
            const Point2 &a = points[t[0]], &b = points[t[1]], &d = points[t[2]];
            const double turn = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            EXPECT_GT(turn, 0) << "counter-clockwise, not flat";
            sum += turn / 2;
            for (int k = 0; k < 3; ++k) ++edges[{t[size_t(k)], t[size_t((k + 1) % 3)]}];
        }
        EXPECT_NEAR(sum, area, 1e-9 * area);
        // The boundary's edges once each, in its own turn; the others twice.
        uint32_t first = 0;
        for (const Outline& r : c.rings) {
            for (uint32_t k = 0; k < r.size(); ++k) {
                const uint32_t a = first + k, b = first + (k + 1) % uint32_t(r.size());
                EXPECT_EQ((edges[{a, b}]), 1) << "boundary edge " << a;
                EXPECT_EQ((edges[{b, a}]), 0) << "boundary edge " << a;
                edges.erase({a, b});
                edges.erase({b, a});
            }
            first += uint32_t(r.size());
        }
        for (const auto& [e, count] : edges) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(edges.count({e.second, e.first}), 1u) << e.first << "-" << e.second << " shared";
        }
    }
}
