/*
 * Validates a set of named panel rectangles and cuts one shared pattern into a pattern for each
 * panel. FrontOf gives the bounding rectangle that ties the parts together: PanelPattern measures
 * a panel's place from it, so the pattern passed in must have been drawn over that same rectangle.
 * There each groove goes through a bounding test, a clip at the page's sides and a shift before it
 * is added to the result. The public functions keep no state and return new values, leaving their
 * inputs as they were.
 */
#include "cam/Layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace grovanta {

namespace {

// Beyond this, a layout is a slip (a file of many lines, each a set of files).
constexpr size_t kMostPanels = 100;

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Points of an outline clipped to x >= edge (keep > 0) or x <= edge (keep < 0):
// one pass of polygon clipping against a half-plane. A groove's edges run
// along X, so a groove cut at a vertical line stays one closed outline.
void ClipAt(std::vector<PatternPoint>& points, long double edge, int keep, std::vector<PatternPoint>& scratch)
{
    // scratch must not be the same vector as points, which is still to be read.
    scratch.clear();
    const size_t n = points.size();
    auto inside = [&](const PatternPoint& p) { return keep > 0 ? p.x >= edge : p.x <= edge; };
    for (size_t i = 0; i < n; ++i) {
        // For i = 0 this is the last point, so the closing edge is clipped too; an empty outline
        // never gets here.
        const PatternPoint& a = points[(i + n - 1) % n];
        const PatternPoint& b = points[i];
        const bool ina = inside(a), inb = inside(b);
        if (ina != inb) {
            // The ends lie on different sides, so b.x - a.x cannot be 0. With edge 10, keep 1, a
            // (8, 0) and b (12, 4), t is 0.5: (10, 2) is added, then b itself.
            const long double t = (edge - a.x) / (b.x - a.x);
            scratch.push_back({edge, a.y + (b.y - a.y) * t});
        }
        if (inb) scratch.push_back(b);
    }
    // Hands the result back through points and leaves the old buffer in scratch, so its memory
    // serves the next clip.
    points.swap(scratch);
}

} // namespace

bool SamePanelName(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep negative char values away from tolower, where they are undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Status CheckPanelName(const std::string& name)
{
    if (name.empty()) return Status::Failure("a panel has no name");
    if (name.size() > kLongestPanelName)
        return Status::Failure("the panel name " + Quoted(name.substr(0, kLongestPanelName)) + "... is longer than " +
                               std::to_string(kLongestPanelName) + " characters");
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) && c != '-' && c != '_')
            return Status::Failure("the panel name " + Quoted(name) +
                                   " may hold only letters, digits, '-' and '_' (it is part of the panel's file names)");
    return {};
}

LayoutFront FrontOf(const Layout& layout)
{
    // Without panels there is no first corner to start from, so the front is all zeros.
    if (layout.Panels.empty()) return {};
    double x0 = layout.Panels[0].X, y0 = layout.Panels[0].Y, x1 = x0, y1 = y0;
    for (const LayoutPanel& p : layout.Panels) {
        x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X + p.Width), y1 = std::max(y1, p.Y + p.Height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Status CheckLayout(const Layout& layout)
{
    const std::vector<LayoutPanel>& panels = layout.Panels;
    if (panels.empty()) return Status::Failure("the layout has no panels");
    if (panels.size() > kMostPanels)
        return Status::Failure("the layout has " + std::to_string(panels.size()) + " panels; at most " +
                               std::to_string(kMostPanels) + " are taken");
    for (size_t i = 0; i < panels.size(); ++i) {
        const LayoutPanel& a = panels[i];
        if (const Status s = CheckPanelName(a.Name); !s) return s;
        // Written as a negated "greater than 0", so that a NaN size fails as well.
        if (!(a.Width > 0 && a.Height > 0) || !std::isfinite(a.X) || !std::isfinite(a.Y))
            return Status::Failure("the panel " + Quoted(a.Name) + " has no size");
        // Looking only at earlier panels compares each pair once; the other spelling is added to
        // the message when the names differ in case.
        for (size_t k = 0; k < i; ++k)
            if (SamePanelName(panels[k].Name, a.Name))
                return Status::Failure("two panels are named " + Quoted(a.Name) +
                                       (panels[k].Name == a.Name ? "" : " (and " + Quoted(panels[k].Name) + ")") +
                                       ": each panel's files take its name");
    }
    // Edges that meet are not an overlap, also after each value was rounded
    // to the thousandth its field shows through single precision (as a
    // change of unit does): up to 0.0005 + 0.00013 each at 3000, three
    // values in an edge's test.
    constexpr double slack = 0.002;
    for (size_t i = 0; i < panels.size(); ++i)
        for (size_t k = 0; k < i; ++k) {
            const LayoutPanel &a = panels[k], &b = panels[i];
            // w and h are the sides of the common rectangle, negative across a gap. Panels over 0
            // to 400 and 399.999 to 700 give w = 0.001 and pass; from 399 on, w = 1 fails if h is
            // beyond the slack too.
            const double w = std::min(a.X + a.Width, b.X + b.Width) - std::max(a.X, b.X);
            const double h = std::min(a.Y + a.Height, b.Y + b.Height) - std::max(a.Y, b.Y);
            if (w > slack && h > slack)
                return Status::Failure("the panels " + Quoted(a.Name) + " and " + Quoted(b.Name) + " overlap");
        }
    return {};
}

PanelOutline OutlineOfPanel(const PanelOutline& design, const LayoutPanel& panel)
{
    PanelOutline own = design;
    if (panel.Outline) own.Shape = *panel.Outline;
    return own;
}

Pattern PanelPattern(const Pattern& front, const LayoutFront& box, const LayoutPanel& panel)
{
    Pattern out = front.PageOnly();
    out.PanelWidth = panel.Width;
    out.PanelHeight = panel.Height;

    // The panel's page on the front's page.
    const long double left = static_cast<long double>(panel.X - box.X);
    // The border cancels out: the panel starts at BorderX + (X - box.X) on the front's page, and
    // its own page starts BorderX before that. With X 403, box.X 0, width 300 and border 10, the
    // page runs from 403 to 723.
    const long double bottom = static_cast<long double>(panel.Y - box.Y);
    const long double right = left + static_cast<long double>(panel.Width) + 2 * front.BorderX;
    const long double top = bottom + static_cast<long double>(panel.Height) + 2 * front.BorderY;

    std::vector<PatternPoint> points, scratch;
    front.ForEachGroove([&](int layer, const GrooveSpan& span) {
        const PointStore& store = front.Layers[layer].Points;
        // Reads the first point before the loop, so a span must hold at least one.
        long double x0 = store[span.Begin].x, x1 = x0, y0 = store[span.Begin].y, y1 = y0;
        for (size_t i = span.Begin; i < span.End; ++i) {
            x0 = std::min(x0, store[i].x), x1 = std::max(x1, store[i].x);
            y0 = std::min(y0, store[i].y), y1 = std::max(y1, store[i].y);
        }
        // Grooves that only touch the page's edge are dropped, as they would have no area on it.
        if (x1 <= left || x0 >= right || y1 <= bottom || y0 >= top) return;
        points.clear();
        for (size_t i = span.Begin; i < span.End; ++i) points.push_back(store[i]);
        if (x0 < left) ClipAt(points, left, 1, scratch);
        if (x1 > right) ClipAt(points, right, -1, scratch);
        // Fewer than three points enclose nothing.
        if (points.size() < 3) return;
        for (PatternPoint& p : points) p.x -= left, p.y -= bottom;
        out.AddGroove(layer, points.data(), points.size());
    });
    return out;
}

Layout TurnedLayout(const Layout& layout)
{
    // The front's point (x, y) is the turned front's (y, front width - x).
    const LayoutFront box = FrontOf(layout);
    Layout turned = layout;
    for (LayoutPanel& p : turned.Panels) {
        // Taken before the fields are overwritten. The panel's lower-right corner becomes its
        // lower-left one: on a front 1000 wide, x 600, y 0, 400 x 700 turns into X 0, Y 0, 700 x
        // 400.
        const double x = p.X - box.X, y = p.Y - box.Y, w = p.Width;
        p.X = y;
        p.Y = box.Width - x - w;
        p.Width = p.Height;
        p.Height = w;
    }
    return turned;
}

} // namespace grovanta
