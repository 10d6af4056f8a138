#pragma once
#include <optional>
#include <string>
#include <vector>

#include "cam/PanelOutline.h"
#include "engine/Pattern.h"
#include "base/Status.h"

namespace grovanta {

// One door or drawer front of a cabinet: its name (in its files' names),
// size and the position of its lower-left corner in the cabinet's front, in
// the design's unit; and its own outline's shape (none: the design's),
// sized by the design's outline settings to the panel.
struct LayoutPanel {
    std::string Name;
    double Width = 0, Height = 0;
    double X = 0, Y = 0;
    std::optional<OutlineShape> Outline;
    bool operator==(const LayoutPanel&) const = default;
};

// Panels that share one pattern: it is drawn once over their bounding
// rectangle (the front), and each panel is machined on its own from its
// part of it. No panels: the design is one panel, as drawn.
struct Layout {
    std::vector<LayoutPanel> Panels;
    bool Empty() const { return Panels.empty(); }
    bool operator==(const Layout&) const = default;
};

// A panel's outline: the design's, in the shape the panel's row names.
PanelOutline OutlineOfPanel(const PanelOutline& design, const LayoutPanel& panel);

// The longest name a panel may have.
constexpr size_t kLongestPanelName = 40;

// Whether a name can name a panel's files: 1 to 40 letters, digits, '-' and
// '_' (ASCII: a name is part of file names on every system).
Status CheckPanelName(const std::string& name);

// Whether two names name the same panel's files: alike but for case.
bool SamePanelName(const std::string& a, const std::string& b);

// The front's lower-left corner and size: the panels' bounding rectangle.
struct LayoutFront {
    double X = 0, Y = 0, Width = 0, Height = 0;
};
LayoutFront FrontOf(const Layout& layout);

// Whether the panels make a layout: at least one, each named by
// CheckPanelName and no two alike (whatever their case: Windows does not
// tell such file names apart), sizes above 0, no two overlapping (edges
// that meet, to a thousandth of the unit, are allowed). The errors name the
// panels.
Status CheckLayout(const Layout& layout);

// The panel's part of the front's pattern as a pattern of its own: the
// panel as its material, the front's borders around it as its run-off, and
// the front's grooves that come onto that page cut off at its left and
// right edges, shifted so that the page's lower-left corner is 0, 0. A
// groove keeps its whole height (a groove that reaches past the page's top
// or bottom is carved as on the front; the trim of the regions cuts it off
// there), so every groove crossing the panel is cut as deep as on the front.
// `front`: the pattern drawn over FrontOf(layout) with its borders.
Pattern PanelPattern(const Pattern& front, const LayoutFront& frontBox, const LayoutPanel& panel);

// The layout turned a quarter as MachineFrame turns a pattern drawn for an
// upright texture: where its panels lie on the front drawn turned (the
// front's lower-left corner at 0, 0).
Layout TurnedLayout(const Layout& layout);

} // namespace grovanta
